// A minimal GIF89a encoder: one image, a global palette of up to 256 colours, LZW-compressed.
// Qt reads GIF but writes none; the about picture tool stores its drawing with this.
#pragma once

#include <QtCore/QByteArray>
#include <QtGui/QImage>

namespace amortiva::gif {

// The GIF file of an 8-bit indexed image (QImage::Format_Indexed8) with a colour table of 1 to
// 256 entries, alpha ignored. Empty for a null image, another format, a table of more than 256
// colours or a side longer than 65535 pixels.
QByteArray encode(const QImage& indexed);

// `image` in QImage::Format_Indexed8. With at most 256 distinct colours (alpha ignored) the
// palette holds exactly those, in ascending RGB order; with more, it holds the 256 most frequent
// (ties to the lower RGB value) and every other pixel takes the nearest of them by squared RGB
// distance. The result depends on the pixels alone.
QImage toIndexed(const QImage& image);

} // namespace amortiva::gif
