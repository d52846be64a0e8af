// The two 16×16 icons of the schedule table's icon column: a folder for year rows and a sheet of
// paper for payment rows. Each is drawn from a table of 256 palette indices, one per pixel, row by
// row; index kTransparentPixel lets the row's background show through.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>

namespace amortiva {

inline constexpr int kIconSide = 16;
inline constexpr std::uint8_t kTransparentPixel = 255;
using IconPixels = std::array<std::uint8_t, kIconSide * kIconSide>;

extern const IconPixels kFolderPixels;
extern const IconPixels kPaperPixels;

// The image of a pixel table, ARGB32 premultiplied. Indices the palette lacks are transparent.
QImage iconImage(const IconPixels& pixels);

} // namespace amortiva

// The shared icons, each built on first use and kept for the life of the program.
const QImage& Folder_MICN();
const QImage& Paper_MICN();
