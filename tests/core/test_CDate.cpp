// Calendar conversions, month and period arithmetic, parsing and formatting.
#include "calendar/CDate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

CDate ymd(int y, int m, int d) {
    return CDate(m, d, y);
}

struct JulianCase {
    int y, m, d;
    long jd;
};

class JulianDayTest : public ::testing::TestWithParam<JulianCase> {};

TEST_P(JulianDayTest, ConvertsBothWays) {
    const JulianCase& c = GetParam();
    EXPECT_EQ(ymd(c.y, c.m, c.d).JulianDay(), c.jd);
    CDate back = CDate::fromJulianDay(c.jd);
    EXPECT_EQ(back.Year, c.y);
    EXPECT_EQ(back.Month, c.m);
    EXPECT_EQ(back.Day, c.d);
}

// Reference day numbers: the astronomical Julian day count at noon.
INSTANTIATE_TEST_SUITE_P(
    KnownDays, JulianDayTest,
    ::testing::Values(JulianCase{2000, 1, 1, 2451545}, JulianCase{2004, 6, 30, 2453187},
                      JulianCase{2004, 2, 29, 2453065}, JulianCase{1582, 10, 15, 2299161},
                      JulianCase{1582, 10, 16, 2299162}, JulianCase{1, 1, 1, 1721426},
                      JulianCase{1600, 2, 29, 2305507}, JulianCase{9999, 12, 31, 5373484}));

TEST(CDate, EveryDayFromYearOneRoundTrips) {
    // Both inverse ranges, across the 1582 boundary, to the last day of year 9999.
    CDate d(1, 1, 1);
    int previousDay = 0;
    for (long jd = 1721426; jd <= 5373484; ++jd) {
        d = jd;
        ASSERT_TRUE(d.isValid()) << jd;
        ASSERT_EQ(d.JulianDay(), jd) << d.Year << '-' << d.Month << '-' << d.Day;
        ASSERT_NE(d.Day, previousDay);
        previousDay = d.Day;
    }
}

struct ValidCase {
    int y, m, d;
    bool valid;
};

class ValidityTest : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidityTest, FollowsTheGregorianRule) {
    const ValidCase& c = GetParam();
    EXPECT_EQ(ymd(c.y, c.m, c.d).isValid(), c.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, ValidityTest,
    ::testing::Values(ValidCase{2004, 2, 29, true}, ValidCase{2100, 2, 29, false},
                      ValidCase{2000, 2, 29, true}, ValidCase{2004, 4, 31, false},
                      ValidCase{2004, 13, 1, false}, ValidCase{2004, 0, 1, false},
                      ValidCase{2004, 1, 0, false}, ValidCase{2004, 12, 31, true}));

struct ParseCase {
    const char* text;
    int y, m, d;
    bool valid;
};

class ParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTest, ReadsByLength) {
    const ParseCase& c = GetParam();
    CDate d(1, 1, 2000);
    d = c.text;
    EXPECT_EQ(d.Year, c.y);
    EXPECT_EQ(d.Month, c.m);
    EXPECT_EQ(d.Day, c.d);
    EXPECT_EQ(d.isValid(), c.valid);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseTest,
                         ::testing::Values(ParseCase{"20040630", 2004, 6, 30, true},
                                           ParseCase{"06/30/2004", 2004, 6, 30, true},
                                           // Eight characters are always CCYYMMDD.
                                           ParseCase{"2/3/2004", 2, 20, 4, false},
                                           ParseCase{"", 0, 0, 0, false},
                                           ParseCase{"ab/cd/efgh", 0, 0, 0, false},
                                           ParseCase{"06-30-2004", 2004, 6, 30, true}));

struct FormatCase {
    const char* format;
    const char* expected;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, PlacesDigitsByLetter) {
    const FormatCase& c = GetParam();
    char out[32];
    EXPECT_STREQ(ymd(2004, 6, 30).cStr(out, c.format), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest,
                         ::testing::Values(FormatCase{"MM/DD/CCYY", "06/30/2004"},
                                           FormatCase{"CCYYMMDD", "20040630"},
                                           FormatCase{"MM/DD/YY", "06/30/04"},
                                           FormatCase{"DD MMMMMMMMM CCYY", "30 June      2004"},
                                           FormatCase{"MMM DD", "Jun 30"}));

struct StepCase {
    CDate start;
    long frequency;
    long count;
    CDate expected;
};

class PeriodStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(PeriodStepTest, AddsAndCutsToMonthEnd) {
    const StepCase& c = GetParam();
    CDate d = c.start;
    d.AddTimePeriod(c.frequency, c.count);
    EXPECT_EQ(d.JulianDay(), c.expected.JulianDay()) << d.Year << '-' << d.Month << '-' << d.Day;
}

INSTANTIATE_TEST_SUITE_P(Periods, PeriodStepTest,
                         ::testing::Values(StepCase{ymd(2004, 1, 31), 12, 1, ymd(2004, 2, 29)},
                                           StepCase{ymd(2005, 1, 31), 12, 1, ymd(2005, 2, 28)},
                                           StepCase{ymd(2004, 11, 30), 4, 1, ymd(2005, 2, 28)},
                                           StepCase{ymd(2003, 11, 30), 4, 1, ymd(2004, 2, 29)},
                                           StepCase{ymd(2004, 1, 31), 12, 13, ymd(2005, 2, 28)},
                                           StepCase{ymd(2004, 1, 15), 12, 250, ymd(2024, 11, 15)},
                                           StepCase{ymd(2004, 1, 1), 1, 3, ymd(2007, 1, 1)},
                                           StepCase{ymd(2004, 1, 1), 2, 3, ymd(2005, 7, 1)},
                                           StepCase{ymd(2004, 1, 1), 3, 2, ymd(2004, 9, 1)},
                                           StepCase{ymd(2004, 1, 1), 6, 6, ymd(2005, 1, 1)},
                                           StepCase{ymd(2004, 1, 1), 13, 2, ymd(2004, 2, 26)},
                                           StepCase{ymd(2004, 1, 1), 24, 2, ymd(2004, 1, 31)},
                                           StepCase{ymd(2004, 1, 1), 26, 1, ymd(2004, 1, 15)},
                                           StepCase{ymd(2004, 1, 1), 52, 1, ymd(2004, 1, 8)},
                                           StepCase{ymd(2004, 12, 31), 365, 1, ymd(2005, 1, 1)},
                                           StepCase{ymd(2004, 12, 31), 360, 60, ymd(2005, 3, 1)}));

TEST(CDate, MonthEndCutStaysCut) {
    CDate d = ymd(2005, 1, 31);
    d.AddMonth(1);
    d.AddMonth(1);
    EXPECT_EQ(d.JulianDay(), ymd(2005, 3, 28).JulianDay());
    d = ymd(2004, 3, 31);
    d.SubtractMonth(1);
    EXPECT_EQ(d.JulianDay(), ymd(2004, 2, 29).JulianDay());
    d.SubTimePeriod(12, 1);
    EXPECT_EQ(d.JulianDay(), ymd(2004, 1, 29).JulianDay());
}

struct SpanCase {
    CDate from, to;
    unsigned long frequency, periods, days;
};

class PeriodDaysTest : public ::testing::TestWithParam<SpanCase> {};

TEST_P(PeriodDaysTest, CountsPeriodsBackFromTheEnd) {
    const SpanCase& c = GetParam();
    unsigned long periods = 99, days = 99;
    CDate::PeriodDays(c.from, c.to, periods, days, c.frequency);
    EXPECT_EQ(periods, c.periods);
    EXPECT_EQ(days, c.days);
}

INSTANTIATE_TEST_SUITE_P(
    Spans, PeriodDaysTest,
    ::testing::Values(SpanCase{ymd(2004, 1, 1), ymd(2004, 2, 1), 12, 1, 0},
                      SpanCase{ymd(2004, 1, 1), ymd(2004, 2, 15), 12, 1, 14},
                      SpanCase{ymd(2004, 1, 10), ymd(2004, 2, 1), 12, 0, 22},
                      SpanCase{ymd(2004, 1, 1), ymd(2004, 1, 1), 12, 0, 0},
                      // One month from 31 January is 28 February: one whole period, although
                      // one month back from 28 February is 28 January.
                      SpanCase{ymd(2005, 1, 31), ymd(2005, 2, 28), 12, 1, 0},
                      SpanCase{ymd(2024, 3, 31), ymd(2024, 4, 30), 12, 1, 0},
                      SpanCase{ymd(2024, 1, 31), ymd(2024, 4, 30), 12, 3, 0},
                      SpanCase{ymd(2024, 2, 29), ymd(2025, 2, 28), 1, 1, 0},
                      SpanCase{ymd(2024, 3, 31), ymd(2024, 6, 30), 4, 1, 0},
                      SpanCase{ymd(2024, 8, 31), ymd(2025, 2, 28), 2, 1, 0},
                      SpanCase{ymd(2023, 11, 30), ymd(2024, 2, 29), 4, 1, 0},
                      // Not a whole number of periods from the start: counted back from the end.
                      SpanCase{ymd(2024, 3, 31), ymd(2024, 5, 15), 12, 1, 15},
                      SpanCase{ymd(2024, 1, 31), ymd(2024, 3, 30), 12, 1, 29},
                      SpanCase{ymd(2024, 2, 29), ymd(2025, 3, 1), 1, 1, 1},
                      SpanCase{ymd(2004, 1, 1), ymd(2004, 1, 12), 52, 1, 4},
                      SpanCase{ymd(2004, 1, 1), ymd(2004, 3, 16), 12, 2, 15},
                      // A span that runs backwards has no periods and no days.
                      SpanCase{ymd(2004, 2, 1), ymd(2004, 1, 1), 12, 0, 0}));

TEST(CDate, DayCountConventions) {
    const CDate march = ymd(2005, 3, 1), jan31 = ymd(2005, 1, 31);
    EXPECT_EQ(march.DayCount(jan31, CDate::kThirty360), 31);
    EXPECT_EQ(march.DayCount(jan31, CDate::kActual360), 29);
    EXPECT_EQ(ymd(2004, 3, 1).DayCount(ymd(2004, 1, 31), CDate::kActualActual), 30);
    EXPECT_EQ(march.DayCount(jan31, 42), -1);
}

TEST(CDate, DayArithmeticCrossesMonthsAndYears) {
    CDate d = ymd(2004, 12, 31);
    EXPECT_EQ((d++).Day, 31);
    EXPECT_EQ(d.Year, 2005);
    EXPECT_EQ(d.Month, 1);
    --d;
    EXPECT_EQ(d.Day, 31);
    d -= 366;
    EXPECT_EQ(d.JulianDay(), ymd(2003, 12, 31).JulianDay());
}

TEST(CDate, ComputedTables) {
    EXPECT_EQ(ymd(2004, 1, 1).YearToJulian() + CDate::kJulianAdjustment + 1,
              ymd(2004, 1, 1).JulianDay());
    EXPECT_EQ(ymd(2004, 1, 1).MonthEndYearDay(3), 60);
    EXPECT_EQ(ymd(2005, 1, 1).MonthEndYearDay(3), 59);
    EXPECT_EQ(ymd(2004, 1, 1).DaysInMonth(2), 29);
    EXPECT_STREQ(CDate::moy[9], "September");
    EXPECT_STREQ(CDate::dow[1], "Sunday");
}

} // namespace
