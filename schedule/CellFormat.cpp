// Fast fixed-point formatting with std::to_chars; the output matches printf's "%15.3f" in the C
// locale, except that a value rounding to zero carries no minus sign.
#include "schedule/CellFormat.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace amortiva {

namespace {

std::size_t padLeft(char* out, const char* text, std::size_t length, std::size_t width) {
    std::size_t pad = length < width ? width - length : 0;
    std::memset(out, ' ', pad);
    std::memcpy(out + pad, text, length);
    out[pad + length] = '\0';
    return pad + length;
}

// Writes `value` with `decimals` decimals into `text` (400 bytes); returns the length.
std::size_t unpadded(char* text, double value, int decimals) {
    if (std::isnan(value)) {
        std::strcpy(text, std::signbit(value) ? "-nan" : "nan");
        return std::strlen(text);
    }
    if (std::isinf(value)) {
        std::strcpy(text, value < 0 ? "-inf" : "inf");
        return std::strlen(text);
    }
    const auto result = std::to_chars(text, text + 400, value, std::chars_format::fixed, decimals);
    std::size_t length = std::size_t(result.ptr - text);
    // "-0.000": a negative value too small to show keeps no sign.
    if (text[0] == '-' && value > -1) {
        bool zero = true;
        for (std::size_t k = 1; k < length && zero; ++k)
            zero = text[k] == '0' || text[k] == '.';
        if (zero) {
            std::memmove(text, text + 1, length - 1);
            --length;
        }
    }
    return length;
}

} // namespace

std::size_t formatFixed(char* out, std::size_t size, double value, int width, int decimals) {
    char text[400];
    std::size_t length = unpadded(text, value, decimals);
    if (length + 1 > size && std::isfinite(value)) {
        const auto result =
            std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8);
        length = std::size_t(result.ptr - text);
    }
    if (length + 1 > size)
        length = size - 1;
    std::size_t w = std::size_t(width) + 1 > size ? size - 1 : std::size_t(width);
    return padLeft(out, text, length, w);
}

std::size_t formatAmount(char* out, double value) {
    return formatFixed(out, 20, value, 15, 3);
}

std::string fixedText(double value, int decimals) {
    char text[400];
    return std::string(text, unpadded(text, value, decimals));
}

std::string leftFixedText(double value, int width, int decimals) {
    std::string s = fixedText(value, decimals);
    // Beyond what a cell shows in fixed form, the cell's short scientific form: the summary
    // and the report then agree with the table and keep their columns.
    if (s.size() > 19 && std::isfinite(value)) {
        char text[64];
        const auto result =
            std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8);
        s.assign(text, result.ptr);
    }
    if (s.size() < std::size_t(width))
        s.append(std::size_t(width) - s.size(), ' ');
    return s;
}

} // namespace amortiva
