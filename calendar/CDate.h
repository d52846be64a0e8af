// CDate: the program's calendar date (proleptic Gregorian), and the one place that converts
// between a month/day/year and a 32-bit Julian day number. Also the period arithmetic loan
// schedules need: stepping by one payment period of any frequency, and splitting a span into
// whole periods and odd days.
#pragma once

#include <cstdint>
#include <ctime>

class CDate {
public:
    // The Julian day number of the day before 1 January of year 1 (proleptic Gregorian).
    static constexpr long kJulianAdjustment = 1721425;
    // Days per month of a common year; index = month, index 0 holds 0.
    static const int DaysOfMonth[13];
    // Days of a common year before month m (index m); index 13 = 365.
    static const int YearDaysOfMonth[14];
    // "" then "Sunday" .. "Saturday".
    static const char* const dow[8];
    // "" then "January" .. "December".
    static const char* const moy[13];

    // Day-count conventions understood by DayCount.
    static constexpr long kActual360 = 0x613336;    // 'a36': actual days
    static constexpr long kActualActual = 0x615F61; // 'a_a': actual days
    static constexpr long kThirty360 = 0x743336;    // 't36': 30/360

    // From a time value; a null pointer means now. Broken down in local time.
    explicit CDate(const std::time_t* when = nullptr);
    CDate(int month, int day, int year) : Month(month), Day(day), Year(year) {}
    virtual ~CDate() = default;
    CDate(const CDate&) = default;
    CDate& operator=(const CDate&) = default;

    // Sets the date from a Julian day number. Days from 16 October 1582 (JD 2299162) on use
    // the Fliegel and Van Flandern inverse; earlier days a proleptic Gregorian count from
    // kJulianAdjustment. Both give the same calendar.
    CDate& operator=(long julianDay);
    CDate& operator()(long julianDay) { return *this = julianDay; }
    static CDate fromJulianDay(long julianDay) {
        CDate d(1, 1, 2000);
        return d = julianDay;
    }

    // Parses a date text without validating it (callers check isValid). Exactly 8 characters
    // are read as "CCYYMMDD"; any other length as "MM/DD/CCYY", separators not looked at.
    // A field without leading digits reads as 0. A null text reads as all zeros.
    CDate& operator=(const char* text);
    CDate& operator()(const char* text) { return *this = text; }

    // Julian day number (Fliegel and Van Flandern, 1968), in 32-bit integer arithmetic;
    // valid for any date with a positive year.
    std::int32_t JulianDay() const;

    // Days in the given month of this date's year (29 for February of a leap year).
    int DaysInMonth(int month) const;
    bool isValid() const;
    static bool isLeapYear(int year);
    // Days from 1 January of year 1 to 1 January of Year.
    long YearToJulian() const;
    // Days of this year before the given month (YearDaysOfMonth plus the leap day from March on).
    int MonthEndYearDay(int month) const;

    // Days from `other` to this date under a convention: kActual360 and kActualActual give the
    // actual days, kThirty360 the 30/360 count; any other value gives -1.
    long DayCount(const CDate& other, long convention) const;

    CDate& operator+=(int days);
    CDate& operator-=(int days);
    CDate& operator++();
    CDate& operator--();
    CDate operator++(int);
    CDate operator--(int);

    // Whole calendar months; the day is cut to the end of a shorter month, and stays cut:
    // 31 January + 1 = 28/29 February, + 1 more = 28/29 March. A negative count moves the
    // other way.
    CDate& AddMonth(long months);
    CDate& SubtractMonth(long months);

    // Moves by `count` payment periods of `frequency` payments per year: 1, 2, 3, 4, 6, 12 are
    // 12, 6, 4, 3, 2, 1 months; 13, 24, 26, 52 are 28, 15, 14, 7 days; any other frequency
    // (the daily ones among them) is one day.
    CDate& AddTimePeriod(long frequency, long count);
    CDate& SubTimePeriod(long frequency, long count);
    // The months one period of `frequency` steps by (0 for a period counted in days), and the
    // days of a period counted in days (1 for the daily frequencies).
    static long PeriodMonths(long frequency);
    static long PeriodDays(long frequency);

    // Splits the span from `from` to `to` into whole periods counted backwards from `to`, and
    // the odd days before the earliest period boundary that is not before `from`. A span that
    // is exactly k periods stepped forward from `from` (AddTimePeriod, end-of-month cut
    // included) is k periods and 0 days. A span that runs backwards (to before from) gives 0
    // periods and 0 days.
    static void PeriodDays(CDate from, CDate to, unsigned long& periods, unsigned long& days,
                           unsigned long frequency);

    // Writes this date into `out` following `format` (letters C, Y, M, D take the digits of
    // "CCYYMMDD"; a run of more than two M shows the month name) and returns out. `out` must
    // hold strlen(format) + 1 bytes.
    char* cStr(char* out, const char* format) const;
    // The helper of cStr: places `digits` (in `pattern` order) into the copy of `format`.
    static char* Format(char* out, const char* digits, const char* format, const char* pattern);

    std::int32_t Month;
    std::int32_t Day;
    std::int32_t Year;

private:
    void stepMonths(long months, int direction);
};
