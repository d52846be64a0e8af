// Fast fixed-point cell formatting with std::to_chars; the output matches printf's "%15.3f".
#include "table/CellFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace amortiva {

namespace {

// Room for the larger of length and width plus the terminator must be there in `out`. Text longer
// than the width is copied whole with no padding, which is why formatFixed limits both figures to
// its buffer first.
std::size_t padLeft(char* out, const char* text, std::size_t length, std::size_t width) {
    std::size_t pad = length < width ? width - length : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text, length);
    out[pad + length] = '\0';
    return pad + length;
}

} // namespace

std::size_t formatFixed(char* out, std::size_t size, double value, int width, int decimals) {
    char text[400];
    std::size_t length;
    if (std::isnan(value)) {
        std::strcpy(text, std::signbit(value) ? "-nan" : "nan");
        length = std::strlen(text);
    } else if (std::isinf(value)) {
        std::strcpy(text, value < 0 ? "-inf" : "inf");
        length = std::strlen(text);
    } else {
        // std::to_chars writes no terminator, so the length comes from the end pointer.
        auto result =
            std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
        length = std::size_t(result.ptr - text);
        // A number too long for the buffer switches to scientific notation instead of losing
        // digits at its end: with size 20 and three decimals, 1e15 takes 20 characters, leaves no
        // room for the terminator and becomes 1.00000000e+15.
        if (length + 1 > size) {
            result =
                std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8);
            length = std::size_t(result.ptr - text);
        }
    }
    if (length + 1 > size)
        length = size - 1;
    std::size_t w = std::size_t(width) + 1 > size ? size - 1 : std::size_t(width);
    return padLeft(out, text, length, w);
}

std::size_t formatAmount(char* out, double value) {
    return formatFixed(out, 20, value, 15, 3);
}

} // namespace amortiva
