// The about picture tool's GIF encoder: what it writes decodes, through Qt's own GIF reader, to
// the pixels it was given, for flat, noisy and odd-sized images; the palette reduction keeps
// every colour of a small image and the most frequent of a large one.
#include <QtCore/QBuffer>
#include <QtCore/QRandomGenerator>
#include <QtGui/QImageReader>
#include <QtTest/QtTest>

#include "tools/aboutbox/GifWriter.h"

namespace {

// An indexed image whose pixel (x, y) is pick(x, y) over a palette of `colours` entries.
template <class Pick> QImage indexed(int w, int h, int colours, Pick pick) {
    QImage image(w, h, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << qRgb(i * 37 % 256, 255 - i, i * 101 % 256);
    image.setColorTable(table);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, uint(pick(x, y)));
    return image;
}

QImage decode(const QByteArray& gif, QByteArray* format = nullptr) {
    QBuffer buffer;
    buffer.setData(gif);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    if (format)
        *format = reader.format();
    return reader.read();
}

void compareRgb(const QImage& got, const QImage& expected) {
    QCOMPARE(got.size(), expected.size());
    const QImage a = got.convertToFormat(QImage::Format_RGB32);
    const QImage b = expected.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) differs").arg(x).arg(y)));
}

// Walks the code stream of a one-image GIF as a strict decoder does, widening codes one entry
// behind the encoder, and tells whether every code is one the table holds and the stream stops
// at the end code with nothing after it but the padding of the last byte.
bool codeStreamEndsCleanly(const QByteArray& gif) {
    const int header = 13 + 768 + 10; // screen descriptor, global table, image descriptor
    if (gif.size() < header + 1 || gif[header] != 8)
        return false;
    QByteArray data;
    int pos = header + 1;
    while (pos < gif.size() && gif[pos] != 0) {
        const int n = uchar(gif[pos]);
        data.append(gif.mid(pos + 1, n));
        pos += n + 1;
    }
    long bit = 0;
    const long bits = long(data.size()) * 8;
    auto read = [&](int width) {
        int code = 0;
        for (int k = 0; k < width; ++k, ++bit)
            if (bit < bits && (uchar(data[int(bit / 8)]) >> (bit % 8) & 1))
                code |= 1 << k;
        return code;
    };
    int width = 9, next = 258;
    bool first = true;
    while (bit + width <= bits) {
        const int code = read(width);
        if (code == 256) {
            width = 9;
            next = 258;
            first = true;
        } else if (code == 257) {
            return bits - bit < 8;
        } else {
            if (code > next || (first && code > 255))
                return false;
            if (!first && next < 4096 && ++next >= (1 << width) && width < 12)
                ++width;
            first = false;
        }
    }
    return false;
}

} // namespace

class GifWriterTest : public QObject {
    Q_OBJECT

private slots:
    void roundTrip_data() {
        QTest::addColumn<QImage>("image");
        QRandomGenerator noise(8);
        QTest::newRow("one pixel") << indexed(1, 1, 1, [](int, int) { return 0; });
        QTest::newRow("flat 500 x 400") << indexed(500, 400, 2, [](int, int) { return 1; });
        QTest::newRow("two colours, odd size")
            << indexed(17, 3, 2, [](int x, int y) { return (x * y + x) % 2; });
        QTest::newRow("gradient") << indexed(256, 256, 256,
                                             [](int x, int y) { return (x + y) % 256; });
        // Noise fills the code table many times over: every clear and width change is crossed.
        QTest::newRow("noise 380 x 265")
            << indexed(380, 265, 256, [&noise](int, int) { return noise.bounded(256); });
        QTest::newRow("noise, few colours")
            << indexed(300, 200, 5, [&noise](int, int) { return noise.bounded(5); });
        QTest::newRow("one column") << indexed(1, 1000, 16, [](int, int y) { return y / 7 % 16; });
    }
    void roundTrip() {
        QFETCH(QImage, image);
        const QByteArray gif = amortiva::gif::encode(image);
        QVERIFY(gif.startsWith("GIF89a"));
        QVERIFY(gif.endsWith(';'));
        QByteArray format;
        compareRgb(decode(gif, &format), image);
        QCOMPARE(format, QByteArray("gif"));
    }

    // Streams of every length up to past the 10-bit width change, so the last code and the end
    // code meet each width boundary.
    void everyStreamLength() {
        QRandomGenerator noise(78);
        for (int n = 1; n <= 1100; ++n) {
            const QImage image =
                indexed(n, 1, 256, [&noise](int, int) { return noise.bounded(256); });
            const QByteArray gif = amortiva::gif::encode(image);
            if (!codeStreamEndsCleanly(gif))
                QFAIL(qPrintable(QStringLiteral("%1 pixels: broken code stream").arg(n)));
            const QImage back = decode(gif);
            if (back.isNull())
                QFAIL(qPrintable(QStringLiteral("%1 pixels do not decode").arg(n)));
            compareRgb(back, image);
        }
    }

    void refuses_data() {
        QTest::addColumn<QImage>("image");
        QTest::newRow("null") << QImage();
        QTest::newRow("not indexed") << QImage(4, 4, QImage::Format_RGB32);
        QImage noTable(4, 4, QImage::Format_Indexed8);
        noTable.setColorTable({});
        QTest::newRow("no colour table") << noTable;
        QImage outside = indexed(4, 4, 2, [](int x, int) { return x % 2; });
        outside.scanLine(3)[3] = 7; // setPixel refuses an index beyond the table
        QTest::newRow("index beyond the table") << outside;
    }
    void refuses() {
        QFETCH(QImage, image);
        QVERIFY(amortiva::gif::encode(image).isEmpty());
    }

    void fewColoursKeptExactly() {
        QImage rgb(30, 20, QImage::Format_RGB32);
        rgb.fill(qRgb(10, 20, 30));
        rgb.setPixel(5, 5, qRgb(250, 0, 0));
        rgb.setPixel(6, 5, qRgb(0, 0, 250));
        const QImage out = amortiva::gif::toIndexed(rgb);
        QCOMPARE(out.format(), QImage::Format_Indexed8);
        QCOMPARE(out.colorTable(),
                 QList<QRgb>({qRgb(0, 0, 250), qRgb(10, 20, 30), qRgb(250, 0, 0)}));
        compareRgb(out, rgb);
    }

    void manyColoursKeepTheMostFrequent() {
        // 300 colours: 256 on two pixels each, 44 on one pixel each next to a frequent one.
        QImage rgb(600, 1, QImage::Format_RGB32);
        int x = 0;
        for (int i = 0; i < 256; ++i) {
            rgb.setPixel(x++, 0, qRgb(i, 0, 0));
            rgb.setPixel(x++, 0, qRgb(i, 0, 0));
        }
        for (int i = 0; i < 44; ++i)
            rgb.setPixel(x++, 0, qRgb(i * 5, 3, 0));
        const QImage out = amortiva::gif::toIndexed(rgb.copy(0, 0, x, 1));
        QCOMPARE(out.colorCount(), 256);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(out.color(out.pixelIndex(2 * i, 0)), qRgb(i, 0, 0));
        for (int i = 0; i < 44; ++i)
            QCOMPARE(out.color(out.pixelIndex(512 + i, 0)), qRgb(i * 5, 0, 0));
    }
};

QTEST_MAIN(GifWriterTest)
#include "test_GifWriter.moc"
