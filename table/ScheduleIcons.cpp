// Pixel tables, palette and image building of the schedule table's two row icons.
#include "table/ScheduleIcons.h"

#include <QColor>
#include <QList>

namespace amortiva {

namespace {

// Palette indices, and the letters the drawings below use for them.
enum : std::uint8_t { kOutline, kFolderLight, kFolderDark, kSheet, kFold, kInk, kCount };

constexpr QRgb kPalette[kCount] = {
    qRgb(40, 40, 40),    // outline
    qRgb(255, 214, 92),  // folder front
    qRgb(222, 168, 40),  // folder back and tab
    qRgb(255, 255, 255), // paper
    qRgb(190, 190, 190), // folded corner
    qRgb(96, 110, 200),  // lines of writing
};

consteval std::uint8_t indexOf(char letter) {
    switch (letter) {
    case 'k':
        return kOutline;
    case 'y':
        return kFolderLight;
    case 'Y':
        return kFolderDark;
    case 'w':
        return kSheet;
    case 'g':
        return kFold;
    case 'b':
        return kInk;
    default:
        return kTransparentPixel;
    }
}

// A drawing of 16 rows of 16 letters becomes its pixel table at compile time.
consteval IconPixels draw(const char (&rows)[kIconSide][kIconSide + 1]) {
    IconPixels pixels{};
    for (int y = 0; y < kIconSide; ++y)
        for (int x = 0; x < kIconSide; ++x) {
            if (rows[y][x] == '\0')
                throw "every row of a drawing has 16 letters";
            pixels[std::size_t(y * kIconSide + x)] = indexOf(rows[y][x]);
        }
    return pixels;
}

// One string per pixel row.
// clang-format off
constexpr char kFolderDrawing[kIconSide][kIconSide + 1] = {
    "................",
    "................",
    "..kkkkk.........",
    ".kYYYYYk........",
    "kYYYYYYYkkkkkkk.",
    "kYYYYYYYYYYYYYYk",
    "kYkkkkkkkkkkkkkk",
    "kYkyyyyyyyyyyyyk",
    "kYkyyyyyyyyyyyyk",
    "kkyyyyyyyyyyyyyk",
    "kkyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kyyyyyyyyyyyyyyk",
    "kkkkkkkkkkkkkkkk",
    "................",
};

constexpr char kPaperDrawing[kIconSide][kIconSide + 1] = {
    "................",
    "..kkkkkkkkk.....",
    "..kwwwwwwwkk....",
    "..kwwwwwwwkgk...",
    "..kwbbbbwwkggk..",
    "..kwwwwwwwkkkkk.",
    "..kwbbbbbbbbwwk.",
    "..kwwwwwwwwwwwk.",
    "..kwbbbbbbbbbwk.",
    "..kwwwwwwwwwwwk.",
    "..kwbbbbbbbbbwk.",
    "..kwwwwwwwwwwwk.",
    "..kwbbbbbbwwwwk.",
    "..kwwwwwwwwwwwk.",
    "..kkkkkkkkkkkkk.",
    "................",
};
// clang-format on

} // namespace

constexpr IconPixels kFolderPixels = draw(kFolderDrawing);
constexpr IconPixels kPaperPixels = draw(kPaperDrawing);

QImage iconImage(const IconPixels& pixels) {
    QList<QRgb> colours(256, qRgba(0, 0, 0, 0));
    for (int i = 0; i < kCount; ++i)
        colours[i] = kPalette[i];
    QImage indexed(pixels.data(), kIconSide, kIconSide, kIconSide, QImage::Format_Indexed8);
    indexed.setColorTable(colours);
    // The conversion copies, so the image does not point into the table.
    return indexed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace amortiva

const QImage& Folder_MICN() {
    static const QImage icon = amortiva::iconImage(amortiva::kFolderPixels);
    return icon;
}

const QImage& Paper_MICN() {
    static const QImage icon = amortiva::iconImage(amortiva::kPaperPixels);
    return icon;
}
