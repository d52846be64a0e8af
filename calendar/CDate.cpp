// Calendar date conversions, month and period arithmetic, parsing and formatting.
#include "calendar/CDate.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

const int CDate::DaysOfMonth[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int CDate::YearDaysOfMonth[14] = {0,   0,   31,  59,  90,  120, 151,
                                        181, 212, 243, 273, 304, 334, 365};
const char* const CDate::dow[8] = {"",          "Sunday",   "Monday", "Tuesday",
                                   "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const CDate::moy[13] = {"",        "January",  "February", "March",  "April",
                                    "May",     "June",     "July",     "August", "September",
                                    "October", "November", "December"};

namespace {

// First Julian day served by the floor-based inverse (16 October 1582).
constexpr long kGregorianInverseStart = 2299162;

int readInt(const char* text, int len) {
    int value = 0;
    for (int i = 0; i < len && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

// Writes `value` as printf's "%0*d" would with `width`, without its cost (cStr runs once per
// schedule row), and returns the end; no terminator.
char* putZeroPadded(char* out, std::int32_t value, int width) {
    char digits[16];
    const std::uint32_t magnitude = value < 0 ? 0u - std::uint32_t(value) : std::uint32_t(value);
    const char* end = std::to_chars(digits, std::end(digits), magnitude).ptr;
    const int length = int(end - digits);
    if (value < 0)
        *out++ = '-';
    for (int zeros = width - length - (value < 0); zeros > 0; --zeros)
        *out++ = '0';
    std::memcpy(out, digits, std::size_t(length));
    return out + length;
}

} // namespace

CDate::CDate(const std::time_t* when) {
    std::time_t now = when ? *when : std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    Month = parts.tm_mon + 1;
    Day = parts.tm_mday;
    Year = parts.tm_year + 1900;
}

bool CDate::isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

CDate& CDate::operator=(long jd) {
    if (jd >= kGregorianInverseStart) {
        // Every quotient below is of values that are not negative, so the whole-number division
        // is the floor the conversion asks for.
        long l = jd + 68569;
        const long n = 4 * l / 146097;
        l = l - (146097 * n + 3) / 4;
        const long i = 4000 * (l + 1) / 1461001;
        l = l - 1461 * i / 4 + 31;
        const long j = 80 * l / 2447;
        Day = std::int32_t(l - 2447 * j / 80);
        const long k = j / 11;
        Month = std::int32_t(j + 2 - 12 * k);
        Year = std::int32_t(100 * (n - 49) + i + k);
        return *this;
    }

    long d = jd - kJulianAdjustment;
    long y = long(double(d) / 365.2425);
    auto daysBefore = [](long years) {
        return 365 * years + years / 4 - years / 100 + years / 400;
    };
    long year = y + 1;
    long yday = d - daysBefore(y);
    if (yday <= 0) {
        year = y;
        yday = d - daysBefore(y - 1);
    }
    long yearLength = isLeapYear(int(year)) ? 366 : 365;
    if (yday > yearLength) {
        ++year;
        yday -= yearLength;
    }
    Year = std::int32_t(year);
    bool leap = isLeapYear(Year);
    for (int m = 1; m <= 12; ++m) {
        int end = YearDaysOfMonth[m + 1] + (leap && m >= 2 ? 1 : 0);
        if (end >= yday) {
            Month = m;
            Day = std::int32_t(yday - (YearDaysOfMonth[m] + (leap && m > 2 ? 1 : 0)));
            return *this;
        }
    }
    Month = 0;
    Day = 0;
    return *this;
}

CDate& CDate::operator=(const char* text) {
    if (!text) {
        Month = Day = Year = 0;
        return *this;
    }
    std::size_t len = std::strlen(text);
    auto field = [&](std::size_t start, int width) {
        return start < len ? readInt(text + start, int(std::min<std::size_t>(width, len - start)))
                           : 0;
    };
    if (len == 8) {
        Year = field(0, 4);
        Month = field(4, 2);
        Day = field(6, 2);
    } else {
        Month = field(0, 2);
        Day = field(3, 2);
        Year = field(6, 4);
    }
    return *this;
}

std::int32_t CDate::JulianDay() const {
    std::int32_t m = Month, d = Day, y = Year;
    std::int32_t t = (m - 14) / 12;
    return 1461 * (y + 4800 + t) / 4 + 367 * (m - 2 - 12 * t) / 12 -
           3 * ((y + 4900 + t) / 100) / 4 + d - 32075;
}

int CDate::DaysInMonth(int month) const {
    if (month < 1 || month > 12)
        return 0;
    if (month == 2 && isLeapYear(Year))
        return 29;
    return DaysOfMonth[month];
}

bool CDate::isValid() const {
    return Month >= 1 && Month <= 12 && Day >= 1 && Day <= 31 && Day <= DaysInMonth(Month);
}

long CDate::YearToJulian() const {
    long y = long(Year) - 1;
    return 365 * y + y / 4 - y / 100 + y / 400;
}

int CDate::MonthEndYearDay(int month) const {
    if (month < 0 || month > 13)
        return 0;
    return YearDaysOfMonth[month] + (isLeapYear(Year) && month > 2 ? 1 : 0);
}

long CDate::DayCount(const CDate& other, long convention) const {
    switch (convention) {
    case kActual360:
    case kActualActual:
        return long(JulianDay()) - long(other.JulianDay());
    case kThirty360:
        return long(Month - other.Month) * 30 + long(Year - other.Year) * 360 +
               std::min<long>(Day, 30) - std::min<long>(other.Day, 30);
    default:
        return -1;
    }
}

CDate& CDate::operator+=(int days) {
    return *this = long(JulianDay()) + days;
}
CDate& CDate::operator-=(int days) {
    return *this = long(JulianDay()) - days;
}
CDate& CDate::operator++() {
    return *this += 1;
}
CDate& CDate::operator--() {
    return *this -= 1;
}

CDate CDate::operator++(int) {
    CDate old = *this;
    *this += 1;
    return old;
}

CDate CDate::operator--(int) {
    CDate old = *this;
    *this -= 1;
    return old;
}

void CDate::stepMonths(long n, int direction) {
    Year += std::int32_t(direction * (n / 12));
    n %= 12;
    for (; n > 0; --n) {
        Month += direction;
        if (Month > 12) {
            Month = 1;
            ++Year;
        } else if (Month < 1) {
            Month = 12;
            --Year;
        }
    }
    int last = DaysInMonth(Month);
    if (Day > last)
        Day = last;
}

CDate& CDate::AddMonth(long months) {
    if (months < 0)
        return SubtractMonth(-months);
    stepMonths(months, +1);
    return *this;
}

CDate& CDate::SubtractMonth(long months) {
    if (months < 0)
        return AddMonth(-months);
    stepMonths(months, -1);
    return *this;
}

namespace {

// Length of one payment period: months (positive) or days (negative), by frequency.
long periodMonths(long frequency) {
    switch (frequency) {
    case 1:
        return 12;
    case 2:
        return 6;
    case 3:
        return 4;
    case 4:
        return 3;
    case 6:
        return 2;
    case 12:
        return 1;
    default:
        return 0;
    }
}

long periodDays(long frequency) {
    switch (frequency) {
    case 13:
        return 28;
    case 24:
        return 15;
    case 26:
        return 14;
    case 52:
        return 7;
    default:
        return 1;
    }
}

} // namespace

long CDate::PeriodMonths(long frequency) {
    return periodMonths(frequency);
}

long CDate::PeriodDays(long frequency) {
    return periodDays(frequency);
}

CDate& CDate::AddTimePeriod(long frequency, long count) {
    if (long months = periodMonths(frequency))
        return AddMonth(months * count);
    return *this = long(JulianDay()) + periodDays(frequency) * count;
}

CDate& CDate::SubTimePeriod(long frequency, long count) {
    if (long months = periodMonths(frequency))
        return SubtractMonth(months * count);
    return *this = long(JulianDay()) - periodDays(frequency) * count;
}

void CDate::PeriodDays(CDate from, CDate to, unsigned long& periods, unsigned long& days,
                       unsigned long frequency) {
    periods = 0;
    days = 0;
    const long start = from.JulianDay();
    if (long(to.JulianDay()) < start)
        return;
    // A span that is exactly k periods stepped forward from `from` (the end-of-month cut
    // included) is k whole periods: from 31 March one month reaches 30 April, although one
    // month back from 30 April is 30 March.
    if (const long months = periodMonths(long(frequency))) {
        const long span = (long(to.Year) - from.Year) * 12 + (long(to.Month) - from.Month);
        if (const long k = span / months; k > 0) {
            CDate stepped = from;
            stepped.AddTimePeriod(long(frequency), k);
            if (stepped.JulianDay() == to.JulianDay()) {
                periods = static_cast<unsigned long>(k);
                return;
            }
        }
    }
    long lastBoundary = to.JulianDay();
    for (;;) {
        to.SubTimePeriod(long(frequency), 1);
        if (start <= long(to.JulianDay())) {
            ++periods;
            lastBoundary = to.JulianDay();
        } else {
            days = static_cast<unsigned long>(lastBoundary - start);
            return;
        }
    }
}

char* CDate::Format(char* out, const char* digits, const char* format, const char* pattern) {
    std::strcpy(out, format);
    const std::size_t patternLength = std::strlen(pattern);
    const std::size_t formatLength = std::strlen(format);
    std::size_t k = 0;
    while (k < patternLength) {
        const char letter = pattern[k];
        const char* hit = std::strchr(format, letter);
        if (!hit) {
            ++k;
            continue;
        }
        std::size_t pos = std::size_t(hit - format);
        out[pos] = digits[k++];
        while (k < patternLength && pattern[k] == letter) {
            ++pos;
            if (pos < formatLength && format[pos] == letter)
                out[pos] = digits[k];
            ++k;
        }
    }
    return out;
}

char* CDate::cStr(char* out, const char* format) const {
    char digits[40];
    char* end = putZeroPadded(digits, Year, 4);
    end = putZeroPadded(end, Month, 2);
    *putZeroPadded(end, Day, 2) = '\0';
    Format(out, digits, format, "CCYYMMDD");

    if (const char* m = std::strchr(format, 'M')) {
        std::size_t start = std::size_t(m - format);
        std::size_t run = std::strspn(m, "M");
        if (run > 2) {
            const char* name = (Month >= 1 && Month <= 12) ? moy[Month] : "";
            std::size_t nameLength = std::strlen(name);
            for (std::size_t i = 0; i < run; ++i)
                out[start + i] = i < nameLength ? name[i] : ' ';
        }
    }
    return out;
}
