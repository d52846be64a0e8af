// Fixed-point formatting of cells; the output matches printf's "%15.3f" in the C locale, except
// that a value rounding to zero carries no minus sign. The fixed texts of every cell-sized figure
// are written from whole numbers (fixedDigits); what does not fit that form (nan, inf, 2^52 and
// beyond, more than 18 decimals) goes through std::to_chars.
#include "schedule/CellFormat.h"

#include "calendar/CDate.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace amortiva {

namespace {

constexpr std::uint64_t kPowersOf10[] = {1ULL,
                                         10ULL,
                                         100ULL,
                                         1000ULL,
                                         10000ULL,
                                         100000ULL,
                                         1000000ULL,
                                         10000000ULL,
                                         100000000ULL,
                                         1000000000ULL,
                                         10000000000ULL,
                                         100000000000ULL,
                                         1000000000000ULL,
                                         10000000000000ULL,
                                         100000000000000ULL,
                                         1000000000000000ULL,
                                         10000000000000000ULL,
                                         100000000000000000ULL,
                                         1000000000000000000ULL};
constexpr int kMostDecimals = 18;

// "00" to "99", two characters each.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233"
                               "34353637383940414243444546474849505152535455565758596061626364656667"
                               "6869707172737475767778798081828384858687888990919293949596979899";

// The magnitude of `value` in units of 10^-decimals, rounded as printf rounds the exact binary
// value (to nearest, a tie to even), into `units`. False where the value is no finite number below
// 2^52 or `decimals` is above 18: the caller takes the general path then. A double is m * 2^-s
// with m below 2^53, so m * 10^decimals (below 2^113) is exact in 128 bits and the rounding is
// decided on the bits shifted out.
inline bool roundedUnits(double value, int decimals, std::uint64_t& units) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    const int biased = int((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    if (biased >= 1075 || decimals < 0 || decimals > kMostDecimals)
        return false;
    const std::uint64_t mantissa = biased == 0 ? fraction : fraction | (std::uint64_t(1) << 52);
    const int shift = biased == 0 ? 1074 : 1075 - biased;
    // Below half a unit whatever the mantissa: the product stays under 2^113.
    if (shift > 113) {
        units = 0;
        return true;
    }
    using Wide = unsigned __int128;
    const Wide product = Wide(mantissa) * kPowersOf10[decimals];
    Wide quotient = product >> shift;
    const Wide rest = product - (quotient << shift);
    const Wide half = Wide(1) << (shift - 1);
    if (rest > half || (rest == half && (quotient & 1) != 0))
        ++quotient;
    if (quotient > Wide(UINT64_MAX))
        return false;
    units = std::uint64_t(quotient);
    return true;
}

// Writes the `count` last decimal digits of `number` backwards, ending before `end`; returns
// where they begin.
inline char* digitsBackward(char* end, std::uint64_t number, int count) {
    for (; count >= 2; count -= 2) {
        const std::size_t pair = std::size_t(number % 100) * 2;
        number /= 100;
        end -= 2;
        std::memcpy(end, kDigitPairs + pair, 2);
    }
    if (count == 1)
        *--end = char('0' + number % 10);
    return end;
}

// Writes `number` in decimal, no leading zeros, backwards to end before `end`; returns where it
// begins.
inline char* wholeBackward(char* end, std::uint64_t number) {
    while (number >= 100) {
        const std::size_t pair = std::size_t(number % 100) * 2;
        number /= 100;
        end -= 2;
        std::memcpy(end, kDigitPairs + pair, 2);
    }
    if (number >= 10) {
        end -= 2;
        std::memcpy(end, kDigitPairs + number * 2, 2);
    } else {
        *--end = char('0' + number);
    }
    return end;
}

// The fixed text of `value` with `decimals` decimals ("%.*f", no "-0"), written backwards to end
// before `end` (at most 42 characters); null where roundedUnits takes no such value.
inline char* fixedDigits(char* end, double value, int decimals) {
    std::uint64_t units;
    if (!roundedUnits(value, decimals, units))
        return nullptr;
    const std::uint64_t scale = kPowersOf10[decimals];
    const std::uint64_t whole = units / scale;
    char* begin = end;
    if (decimals > 0) {
        begin = digitsBackward(begin, units - whole * scale, decimals);
        *--begin = '.';
    }
    begin = wholeBackward(begin, whole);
    if (units != 0 && std::signbit(value))
        *--begin = '-';
    return begin;
}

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

// The general path of formatFixed: any value, the scientific form where the fixed one would not
// fit `size`.
std::size_t formatAnyFixed(char* out, std::size_t size, double value, int width, int decimals) {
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

inline std::size_t formatCell(char* out, std::size_t size, double value, int width,
                              int decimals) {
    char text[48];
    char* const end = text + sizeof text;
    const char* begin = fixedDigits(end, value, decimals);
    const std::size_t length = begin ? std::size_t(end - begin) : 0;
    if (!begin || length + 1 > size)
        return formatAnyFixed(out, size, value, width, decimals);
    const std::size_t w = std::size_t(width) + 1 > size ? size - 1 : std::size_t(width);
    return padLeft(out, begin, length, w);
}

inline void putPair(char* at, int value) {
    std::memcpy(at, kDigitPairs + 2 * value, 2);
}

} // namespace

std::size_t formatDate(char* out, const CDate& date) {
    char text[16];
    if (date.Month >= 1 && date.Month <= 12 && date.Day >= 1 && date.Day <= 31 &&
        date.Year >= 0 && date.Year <= 9999) {
        putPair(text, date.Month);
        text[2] = '/';
        putPair(text + 3, date.Day);
        text[5] = '/';
        putPair(text + 6, date.Year / 100);
        putPair(text + 8, date.Year % 100);
        text[10] = '\0';
    } else {
        date.cStr(text, "MM/DD/CCYY");
    }
    const std::size_t length = std::size_t(std::find(text, text + 10, '\0') - text);
    std::memcpy(out, text, length);
    std::memset(out + length, ' ', 15 - length);
    out[15] = '\0';
    return 15;
}

std::size_t formatFixed(char* out, std::size_t size, double value, int width, int decimals) {
    return formatCell(out, size, value, width, decimals);
}

std::size_t formatAmount(char* out, double value) {
    return formatCell(out, 20, value, 15, 3);
}

std::string fixedText(double value, int decimals) {
    char digits[48];
    char* const end = digits + sizeof digits;
    if (const char* begin = fixedDigits(end, value, decimals))
        return std::string(begin, std::size_t(end - begin));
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
