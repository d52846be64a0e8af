// The GIF89a encoder of the about picture tool: palette reduction and variable-width LZW.
#include "tools/aboutbox/GifWriter.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>
#include <vector>

namespace amortiva::gif {

namespace {

constexpr int kMinCodeSize = 8; // every file carries a 256-entry table
constexpr int kClearCode = 1 << kMinCodeSize;
constexpr int kEndCode = kClearCode + 1;
constexpr int kMaxCode = 4095; // 12-bit codes

// Packs codes least significant bit first and cuts the bytes into sub-blocks of at most 255.
class CodeWriter {
public:
    explicit CodeWriter(QByteArray& out) : out_(out) {}

    void put(int code, int width) {
        bits_ |= std::uint32_t(code) << count_;
        count_ += width;
        while (count_ >= 8) {
            byte(char(bits_ & 0xFF));
            bits_ >>= 8;
            count_ -= 8;
        }
    }
    void finish() {
        if (count_ > 0)
            byte(char(bits_ & 0xFF));
        flushBlock();
        out_.append('\0');
    }

private:
    void byte(char b) {
        block_.append(b);
        if (block_.size() == 255)
            flushBlock();
    }
    void flushBlock() {
        if (block_.isEmpty())
            return;
        out_.append(char(block_.size()));
        out_.append(block_);
        block_.clear();
    }

    QByteArray& out_;
    QByteArray block_;
    std::uint32_t bits_ = 0;
    int count_ = 0;
};

void appendWord(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char(value >> 8 & 0xFF));
}

// LZW over the pixel indices in row order. The code width grows one bit as soon as a code of
// the current width has been assigned, which is the moment a decoder (one entry behind) reads
// the next code at the wider width; a full table is cleared and started again.
void compress(const QImage& image, CodeWriter& writer) {
    std::vector<std::int16_t> table(std::size_t(kMaxCode + 1) * 256, -1);
    int width = kMinCodeSize + 1;
    int next = kEndCode + 1;
    writer.put(kClearCode, width);

    int prefix = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            const int k = row[x];
            if (prefix < 0) {
                prefix = k;
                continue;
            }
            std::int16_t& entry = table[std::size_t(prefix) * 256 + std::size_t(k)];
            if (entry >= 0) {
                prefix = entry;
                continue;
            }
            writer.put(prefix, width);
            entry = std::int16_t(next);
            if (next >= (1 << width))
                ++width;
            if (next == kMaxCode) {
                writer.put(kClearCode, width);
                std::fill(table.begin(), table.end(), std::int16_t(-1));
                width = kMinCodeSize + 1;
                next = kEndCode + 1;
            } else {
                ++next;
            }
            prefix = k;
        }
    }
    if (prefix >= 0) {
        writer.put(prefix, width);
        // The decoder adds an entry on reading this last code and may widen before the end code.
        if (next >= (1 << width) && width < 12)
            ++width;
    }
    writer.put(kEndCode, width);
    writer.finish();
}

int distance(QRgb a, QRgb b) {
    const int dr = qRed(a) - qRed(b), dg = qGreen(a) - qGreen(b), db = qBlue(a) - qBlue(b);
    return dr * dr + dg * dg + db * db;
}

} // namespace

QByteArray encode(const QImage& indexed) {
    if (indexed.isNull() || indexed.format() != QImage::Format_Indexed8)
        return {};
    const QList<QRgb> colours = indexed.colorTable();
    if (colours.isEmpty() || colours.size() > 256 || indexed.width() > 65535 ||
        indexed.height() > 65535)
        return {};
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* row = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x)
            if (row[x] >= colours.size())
                return {};
    }

    QByteArray out("GIF89a");
    appendWord(out, indexed.width());
    appendWord(out, indexed.height());
    out.append(char(0xF7)); // global table of 256 entries, 8 bits per primary
    out.append('\0');       // background colour index
    out.append('\0');       // square pixels
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < colours.size() ? colours[i] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append(char(0x2C)); // image descriptor
    appendWord(out, 0);
    appendWord(out, 0);
    appendWord(out, indexed.width());
    appendWord(out, indexed.height());
    out.append('\0'); // no local table, not interlaced
    out.append(char(kMinCodeSize));
    CodeWriter writer(out);
    compress(indexed, writer);
    out.append(char(0x3B));
    return out;
}

QImage toIndexed(const QImage& image) {
    if (image.isNull())
        return {};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, long> counts;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            ++counts[row[x] | 0xFF000000u];
    }

    std::vector<std::pair<QRgb, long>> byFrequency(counts.begin(), counts.end());
    if (byFrequency.size() > 256) {
        std::stable_sort(byFrequency.begin(), byFrequency.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        byFrequency.resize(256);
        std::sort(byFrequency.begin(), byFrequency.end());
    }
    QList<QRgb> palette;
    std::unordered_map<QRgb, uchar> index;
    for (const auto& [colour, count] : byFrequency) {
        index.emplace(colour, uchar(palette.size()));
        palette.append(colour);
    }

    QImage out(rgb.size(), QImage::Format_Indexed8);
    out.setColorTable(palette);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb c = row[x] | 0xFF000000u;
            auto it = index.find(c);
            if (it == index.end()) {
                int best = 0;
                for (int i = 1; i < palette.size(); ++i)
                    if (distance(c, palette[i]) < distance(c, palette[best]))
                        best = i;
                it = index.emplace(c, uchar(best)).first;
            }
            dst[x] = it->second;
        }
    }
    return out;
}

} // namespace amortiva::gif
