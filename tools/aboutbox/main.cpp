// amortiva-aboutbox: draws the about picture (380 by 265, with the program's name, version and
// what it does) and writes it as a GIF, the file app/aboutbox.gif that the program carries as
// its "aboutbox.jpg" resource. Usage: amortiva-aboutbox [OUTPUT.gif]
#include <QtCore/QFile>
#include <QtGui/QFontDatabase>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>
#include <cstdio>

#include "tools/aboutbox/GifWriter.h"

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 265;

// Text is filled as glyph outlines rather than drawn through the font engine, so the pixels do
// not depend on hinting or on the rasteriser of the font library: the same font file gives the
// same picture.
void drawText(QPainter& p, const QString& text, const QFont& font, QPointF baseline,
              QColor colour) {
    QPainterPath path;
    path.addText(baseline, font, text);
    p.fillPath(path, colour);
}

QFont font(const QString& family, int pixels, bool bold) {
    QFont f(family);
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(true);
    return f;
}

QImage draw(const QString& family) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);

    // Background: a dark blue to teal fall in bands of 5 pixels.
    for (int y = 0; y < kHeight; y += 5) {
        const double t = double(y) / kHeight;
        p.fillRect(0, y, kWidth, 5, QColor(int(20 - 8 * t), int(40 + 52 * t), int(78 + 32 * t)));
    }
    p.setRenderHint(QPainter::Antialiasing, true);

    drawText(p, QStringLiteral("Amortiva"), font(family, 46, true), {24, 70},
             QColor(255, 255, 255));
    drawText(p, QStringLiteral("Version 0.7.0"), font(family, 15, true), {27, 95},
             QColor(250, 196, 84));
    drawText(p, QStringLiteral("Loan calculator and amortization schedules"),
             font(family, 13, false), {27, 117}, QColor(206, 226, 236));

    // The picture of an amortized loan: 24 level payments, each split into the interest (amber,
    // on top) and the principal it repays, with the balance falling across them.
    const QRectF chart(24, 136, 332, 88);
    const int n = 24;
    const double i = 0.08;
    const double slot = chart.width() / n;
    QPolygonF balance;
    for (int k = 0; k < n; ++k) {
        const double interestShare = 1.0 - std::pow(1.0 + i, -(n - k));
        const double left = chart.left() + k * slot + 2;
        const double w = slot - 4;
        const double interestHeight = chart.height() * interestShare;
        p.fillRect(QRectF(left, chart.top(), w, interestHeight), QColor(232, 150, 52));
        p.fillRect(QRectF(left, chart.top() + interestHeight, w, chart.height() - interestHeight),
                   QColor(92, 196, 188));
        const double owed = (1.0 - std::pow(1.0 + i, -(n - k))) / (1.0 - std::pow(1.0 + i, -n));
        balance << QPointF(chart.left() + k * slot, chart.bottom() - chart.height() * owed);
    }
    balance << QPointF(chart.right(), chart.bottom());
    p.setPen(QPen(QColor(255, 255, 255), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(balance);
    p.setPen(QPen(QColor(206, 226, 236), 1));
    p.drawLine(QPointF(chart.left(), chart.bottom() + 0.5),
               QPointF(chart.right(), chart.bottom() + 0.5));

    // Legend.
    const QFont small = font(family, 11, false);
    const double y = 247;
    p.fillRect(QRectF(24, y - 9, 10, 10), QColor(232, 150, 52));
    drawText(p, QStringLiteral("Interest"), small, {39, y}, QColor(206, 226, 236));
    p.fillRect(QRectF(104, y - 9, 10, 10), QColor(92, 196, 188));
    drawText(p, QStringLiteral("Principal"), small, {119, y}, QColor(206, 226, 236));
    p.setPen(QPen(QColor(255, 255, 255), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(190, y - 4), QPointF(204, y - 4));
    drawText(p, QStringLiteral("Balance"), small, {210, y}, QColor(206, 226, 236));
    drawText(p, QStringLiteral("Click to close"), small, {283, y}, QColor(150, 180, 196));

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(120, 164, 190));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, kWidth - 1, kHeight - 1);
    return image;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString output =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("aboutbox.gif");

    // DejaVu Sans (Debian's fonts-dejavu-core) is read from its files when they are there, so
    // the picture does not follow the desktop's font settings.
    QString family = QStringLiteral("DejaVu Sans");
    for (const char* file : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id < 0)
            std::fprintf(stderr, "amortiva-aboutbox: %s not found; the picture will differ\n",
                         file);
    }

    const QByteArray gif = amortiva::gif::encode(amortiva::gif::toIndexed(draw(family)));
    QFile file(output);
    if (gif.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(gif) != gif.size() || !file.flush()) {
        std::fprintf(stderr, "amortiva-aboutbox: cannot write %s: %s\n", qPrintable(output),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
