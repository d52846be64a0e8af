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

bool showsNonZero(double value, int decimals) {
    const std::string text = fixedText(value, decimals);
    return text.find_first_not_of("0.") != std::string::npos;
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

std::string groupedAmount(std::string_view cell) {
    const std::size_t begin = cell.find_first_not_of(' ');
    if (begin == std::string_view::npos)
        return std::string(cell);
    const std::string_view text = cell.substr(begin);
    std::size_t digits = text[0] == '-' ? 1 : 0;
    const std::size_t wholeBegin = digits;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    const std::size_t wholeLength = digits - wholeBegin;
    // Only digits, an optional sign and an optional fraction of digits.
    std::size_t end = digits;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
    }
    if (wholeLength == 0 || end != text.size())
        return std::string(cell);

    const std::size_t commas = (wholeLength - 1) / 3;
    std::string out(begin > commas ? begin - commas : 0, ' ');
    out.append(text.substr(0, wholeBegin));
    for (std::size_t k = 0; k < wholeLength; ++k) {
        if (k > 0 && (wholeLength - k) % 3 == 0)
            out.push_back(',');
        out.push_back(text[wholeBegin + k]);
    }
    out.append(text.substr(digits));
    return out;
}

} // namespace amortiva
