// The report's print job and its page frame.
#include "print/LoanPrintJob.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPagedPaintDevice>

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <algorithm>

#include "print/PrintDestination.h"

namespace amortiva {

void TextView::appendLine(const QString& line, bool bold) {
    if (bold) {
        boldLines.resize(std::size_t(text.count(u'\n')), false);
        boldLines.push_back(true);
    }
    text += line;
    text += u'\n';
}

void TextView::clear() {
    text.clear();
    boldLines.clear();
}

// ---------------------------------------------------------------------------------------------
// BorderView

namespace {

constexpr double kBand = 20;
constexpr double kPenSize = 3;
constexpr double kTextSize = 12;
const QColor kBandColour(200, 200, 200, 255);

// Drops the last character, never half of a surrogate pair.
void chopCharacter(QString& text) {
    const qsizetype n = text.size();
    if (n >= 2 && text.at(n - 1).isLowSurrogate() && text.at(n - 2).isHighSurrogate())
        text.chop(2);
    else
        text.chop(1);
}

} // namespace

LoanPrintJob::BorderView::BorderView(const QRectF& printableArea, const QString& name,
                                     std::time_t now)
    : area_(printableArea), title_(name),
      date_(QLocale().toString(QDateTime::fromSecsSinceEpoch(std::int64_t(now)),
                               QLocale::ShortFormat)) {}

QRectF LoanPrintJob::BorderView::ApplicationUsableArea() const {
    const QPointF o = Offset();
    return QRectF(QPointF(area_.left() + o.x(), area_.top() + o.y()),
                  QPointF(area_.right() - o.x(), area_.bottom() - o.y()));
}

void LoanPrintJob::BorderView::Draw(QPainter& painter, double scale, const QFont& font) {
    const double w = area_.width(), h = area_.height();
    auto px = [scale](double v) { return v * scale; };
    auto rect = [&](double x, double y, double rw, double rh) {
        return QRectF(px(x), px(y), px(rw), px(rh));
    };

    const QRectF top = rect(0, 0, w, kBand);
    const QRectF bottom = rect(0, h - kBand, w, kBand);
    painter.fillRect(top, kBandColour);
    painter.fillRect(bottom, kBandColour);

    painter.setPen(QPen(Qt::black, px(kPenSize)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(top);
    painter.drawRect(bottom);
    painter.drawLine(QPointF(0, px(kBand)), QPointF(0, px(h - kBand)));
    painter.drawLine(QPointF(px(w), px(kBand)), QPointF(px(w), px(h - kBand)));

    QFont textFont(font);
    textFont.setPointSizeF(kTextSize);
    painter.setFont(textFont);
    const QFontMetricsF metrics(painter.font(), painter.device());
    auto width = [&](const QString& s) { return metrics.horizontalAdvance(s) / scale; };

    while (!title_.isEmpty() && width(title_) > w - 20)
        chopCharacter(title_);
    painter.drawText(QPointF(px((w - width(title_)) / 2), px(14)), title_);
    painter.drawText(QPointF(px(10), px(h - 6)), date_);
    const QString page = QString::asprintf("Page: %d", int(page_));
    painter.drawText(QPointF(px(w - width(page) - 10), px(h - 6)), page);
}

// ---------------------------------------------------------------------------------------------
// LoanPrintJob

LoanPrintJob::LoanPrintJob(const QString& name, PrintDestination& destination)
    : destination_(destination), name_(name), border_(QRectF(), name, std::time(nullptr)) {
    CreateBorderView();
}

LoanPrintJob::~LoanPrintJob() {
    if (painter_.isActive())
        CancelJob();
}

namespace {

QRectF printableArea(const QPageLayout& layout) {
    return QRectF(QPointF(0, 0), layout.paintRect(QPageLayout::Point).size());
}

} // namespace

QRectF LoanPrintJob::contentArea(const QPageLayout& layout) {
    return BorderView(printableArea(layout), QString(), 0).ApplicationUsableArea();
}

void LoanPrintJob::CreateBorderView() {
    QRectF area;
    if (QPagedPaintDevice* device = destination_.device())
        area = printableArea(device->pageLayout());
    border_ = BorderView(area, name_, std::time(nullptr));
}

QRectF LoanPrintJob::PrintableRect() {
    CreateBorderView();
    return border_.ApplicationUsableArea();
}

bool LoanPrintJob::BeginJob() {
    device_ = destination_.device();
    if (!device_ || !painter_.begin(device_)) {
        failed_ = true;
        return false;
    }
    scale_ = device_->logicalDpiX() / 72.0;
    return true;
}

bool LoanPrintJob::CanContinue() const {
    return !failed_ && painter_.isActive() && destination_.canContinue();
}

void LoanPrintJob::startPage() {
    if (started_ && !device_->newPage())
        failed_ = true;
    started_ = true;
    newPage_ = false;
    border_.PageNum(firstPage_ + pages_);
    painter_.save();
    border_.Draw(painter_, scale_, font_);
    painter_.restore();
}

void LoanPrintJob::DrawView(const TextView& view, const QFont& font, QPointF where) {
    if (!painter_.isActive())
        return;
    if (newPage_)
        startPage();
    const QPointF at = where + BorderView::Offset();
    const double width = view.frame.width() * scale_, pitch = TextView::kLinePitch * scale_;
    painter_.setPen(Qt::black);
    QFont bold(font);
    bold.setBold(true);
    const QStringList lines = view.text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const bool isBold = std::size_t(i) < view.boldLines.size() && view.boldLines[std::size_t(i)];
        const QFont& drawn = isBold ? bold : font;
        painter_.setFont(drawn);
        const QRectF target(at.x() * scale_, at.y() * scale_ + double(i) * pitch, width, pitch);
        drawLine(lines[i], target, view.alignment);
    }
}

void LoanPrintJob::drawLine(const QString& line, const QRectF& target, Qt::Alignment alignment) {
    // A line wider than its view (the largest amounts in a schedule column) is narrowed instead
    // of losing its first digits at the edge; the letters' height, and so the lines' spacing
    // beside the other columns, stays.
    // The cells' padding has no part in the alignment.
    const QString text = line.trimmed();
    const QFontMetricsF metrics(painter_.font(), painter_.device());
    const double wide = metrics.horizontalAdvance(text);
    const int flags = int(alignment | Qt::AlignTop | Qt::TextDontClip);
    if (wide > target.width() && target.width() > 0) {
        painter_.save();
        painter_.translate(target.topLeft());
        painter_.scale(target.width() / wide, 1);
        painter_.drawText(QRectF(0, 0, wide, target.height()), flags, text);
        painter_.restore();
    } else {
        painter_.drawText(target, flags, text);
    }
}

void LoanPrintJob::DrawPicture(
    const QRectF& frame, const std::function<void(QPainter& painter, const QRectF& target)>& draw) {
    if (!painter_.isActive())
        return;
    if (newPage_)
        startPage();
    const QPointF at = frame.topLeft() + BorderView::Offset();
    painter_.save();
    draw(painter_, QRectF(at.x() * scale_, at.y() * scale_, frame.width() * scale_,
                          frame.height() * scale_));
    painter_.restore();
}

void LoanPrintJob::SpoolPage() {
    newPage_ = true;
    ++pages_;
}

bool LoanPrintJob::CommitJob() {
    if (failed_ || !destination_.canContinue()) {
        CancelJob();
        return false;
    }
    if (painter_.isActive() && !painter_.end()) {
        destination_.abandon();
        return false;
    }
    return destination_.commit();
}

void LoanPrintJob::CancelJob() {
    destination_.abandon();
    if (painter_.isActive())
        painter_.end();
}

} // namespace amortiva
