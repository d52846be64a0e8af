// The fixed texts of cells against the general to_chars form, over random values, ties, limits and
// zeros of either sign; the on-screen form of amount cells with thousands separators.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calendar/CDate.h"
#include "schedule/AmorTableItem.h"
#include "schedule/CellFormat.h"

namespace {

// The cell text as the general path writes it: std::to_chars's fixed form of the exact value, no
// sign on what shows as zero, the scientific form with eight decimals where the fixed one would
// not fit `size`, padded on the left to `width`.
std::string referenceText(double value, int decimals) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    char text[400];
    const char* end =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals).ptr;
    std::string s(text, std::size_t(end - text));
    if (s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos)
        s.erase(0, 1);
    return s;
}

std::string referenceCell(double value, std::size_t size, int width, int decimals) {
    std::string s = referenceText(value, decimals);
    if (s.size() + 1 > size && std::isfinite(value)) {
        char text[64];
        const char* end =
            std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 8).ptr;
        s.assign(text, std::size_t(end - text));
    }
    if (s.size() + 1 > size)
        s.resize(size - 1);
    const std::size_t w = std::min(std::size_t(width), size - 1);
    return s.size() < w ? std::string(w - s.size(), ' ') + s : s;
}

// One cell form: the buffer size, width and decimals of an amount or a rate cell.
struct CellForm {
    const char* name;
    std::size_t size;
    int width;
    int decimals;
};

constexpr CellForm kAmountCell{"amount", 20, 15, 3};
constexpr CellForm kRateCell{"rate", 20, 11, 6};

std::string formatted(const CellForm& form, double value) {
    char out[64];
    const std::size_t length = form.decimals == 3 && form.size == 20
                                   ? amortiva::formatAmount(out, value)
                                   : amortiva::formatFixed(out, form.size, value, form.width,
                                                           form.decimals);
    return std::string(out, length);
}

// Every value of `values` is written as the general path writes it, in the cell and as plain
// text; stops at the first difference.
void expectSameTexts(const CellForm& form, const std::vector<double>& values) {
    for (double v : values) {
        const std::string want = referenceCell(v, form.size, form.width, form.decimals);
        ASSERT_EQ(formatted(form, v), want) << form.name << " " << std::hexfloat << v;
        ASSERT_EQ(amortiva::fixedText(v, form.decimals), referenceText(v, form.decimals))
            << form.name << " " << std::hexfloat << v;
    }
}

// Values of every magnitude from 1e-9 to 1e17 of either sign, their mantissas at random.
std::vector<double> randomValues(std::mt19937_64& random, int count) {
    std::uniform_real_distribution<double> mantissa(1, 10);
    std::uniform_int_distribution<int> exponent(-9, 17);
    std::vector<double> values;
    for (int k = 0; k < count; ++k) {
        const double v = mantissa(random) * std::pow(10.0, exponent(random));
        values.push_back(k % 2 ? -v : v);
    }
    return values;
}

// Random whole bit patterns of finite doubles below 2^60 in magnitude: every exponent, subnormals.
std::vector<double> randomBits(std::mt19937_64& random, int count) {
    std::vector<double> values;
    while (int(values.size()) < count) {
        const double v = std::bit_cast<double>(random());
        if (std::isfinite(v) && std::fabs(v) < 0x1p60)
            values.push_back(v);
    }
    return values;
}

// Exact ties at `decimals` decimals (an odd number of half units: odd / 2^(decimals + 1) in
// binary), with their neighbours either side, of either sign.
std::vector<double> ties(std::mt19937_64& random, int decimals, int count) {
    std::uniform_int_distribution<std::int64_t> whole(0, 1'000'000'000);
    std::uniform_int_distribution<std::int64_t> odd(0, (std::int64_t(1) << decimals) - 1);
    std::vector<double> values;
    for (int k = 0; k < count; ++k) {
        const double tie = double(k % 3 == 0 ? k % 100 : whole(random)) +
                           double(2 * odd(random) + 1) / std::ldexp(1.0, decimals + 1);
        for (double v : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 2 * tie + 1)}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    return values;
}

// Where the fixed form stops fitting a cell, the largest values the fast form takes and beyond.
std::vector<double> limits() {
    std::vector<double> values;
    for (double edge : {1e15, 1e14, 1e12, 1e13, 0x1p52, 0x1p53, 0x1p63, 0x1p64, 1e18, 1e19, 1e300,
                        999999999999999.9, 99999999999999.99, 99999999999.999, 9999.999999,
                        999999999999.9999995, 0.0005, 0.0000005, 0.5, 1.5, 2.5}) {
        double v = edge;
        for (int k = 0; k < 4; ++k)
            v = std::nextafter(v, 0.0);
        for (int k = 0; k < 9; ++k, v = std::nextafter(v, HUGE_VAL)) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    for (double v : {std::numeric_limits<double>::max(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::denorm_min(), HUGE_VAL, -HUGE_VAL,
                     std::numeric_limits<double>::quiet_NaN(),
                     -std::numeric_limits<double>::quiet_NaN()})
        values.push_back(v);
    return values;
}

// What shows as zero, from either side: no "-0.000", however small or close to the half unit.
std::vector<double> zeros(double halfUnit) {
    std::vector<double> values = {0.0, -0.0, -1e-300, -4.9e-324, -1e-20, -halfUnit};
    for (double v = halfUnit; v > 1e-30; v /= 3) {
        values.push_back(-std::nextafter(halfUnit, 0.0));
        values.push_back(-v);
        values.push_back(v);
    }
    return values;
}

class CellTexts : public testing::TestWithParam<CellForm> {};

TEST_P(CellTexts, RandomValuesOfEveryMagnitude) {
    std::mt19937_64 random(20240115);
    expectSameTexts(GetParam(), randomValues(random, 200'000));
}

TEST_P(CellTexts, RandomBitPatterns) {
    std::mt19937_64 random(7);
    expectSameTexts(GetParam(), randomBits(random, 200'000));
}

TEST_P(CellTexts, TiesRoundToEvenAsPrintfDoes) {
    std::mt19937_64 random(42);
    const std::vector<double> values = ties(random, GetParam().decimals, 50'000);
    expectSameTexts(GetParam(), values);
    // The reference itself is printf's rounding of the exact value.
    char text[64];
    for (std::size_t k = 0; k < 600; ++k) {
        std::snprintf(text, sizeof text, "%.*f", GetParam().decimals, values[k]);
        ASSERT_EQ(referenceText(values[k], GetParam().decimals), text) << values[k];
    }
}

TEST_P(CellTexts, LimitsOfTheFieldAndBeyond) {
    expectSameTexts(GetParam(), limits());
}

TEST_P(CellTexts, ValuesShowingAsZeroCarryNoSign) {
    const double halfUnit = 0.5 / std::pow(10.0, GetParam().decimals);
    const std::vector<double> values = zeros(halfUnit);
    expectSameTexts(GetParam(), values);
    for (double v : values) {
        if (std::fabs(v) < halfUnit) {
            EXPECT_EQ(formatted(GetParam(), v).find('-'), std::string::npos) << v;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, CellTexts, testing::Values(kAmountCell, kRateCell),
                         [](const auto& info) { return std::string(info.param.name); });

// Plain texts with any number of decimals, the whole numbers included.
TEST(FixedText, EveryNumberOfDecimals) {
    std::mt19937_64 random(3);
    const std::vector<double> values = randomValues(random, 4'000);
    for (int decimals = 0; decimals <= 20; ++decimals)
        for (double v : values)
            ASSERT_EQ(amortiva::fixedText(v, decimals), referenceText(v, decimals))
                << decimals << " " << std::hexfloat << v;
}

// The date cell as printf's "%-15.10s" of the date's "MM/DD/CCYY" text, for every day of the
// calendar's range and for fields no date has.
std::string referenceDate(const CDate& date) {
    char text[32], cell[32];
    date.cStr(text, "MM/DD/CCYY");
    std::snprintf(cell, sizeof cell, "%-15.10s", text);
    return cell;
}

std::string dateCell(const CDate& date) {
    char cell[AmorTableItem::kCellSize];
    const std::size_t length = amortiva::formatDate(cell, date);
    EXPECT_EQ(length, std::strlen(cell));
    return std::string(cell, length);
}

TEST(DateCell, EveryDayFromYearOneTo9999) {
    const long first = CDate(1, 1, 1).JulianDay();
    const long last = CDate(12, 31, 9999).JulianDay();
    for (long day = first; day <= last; ++day) {
        const CDate date = CDate::fromJulianDay(day);
        ASSERT_EQ(dateCell(date), referenceDate(date)) << day;
    }
}

TEST(DateCell, FieldsOutsideTheirRanges) {
    for (const CDate& date : {CDate(0, 0, 0), CDate(13, 32, 10000), CDate(1, 1, -5),
                              CDate(12, 31, 123456), CDate(2, 30, 2024)})
        EXPECT_EQ(dateCell(date), referenceDate(date));
}

struct GroupCase {
    const char* cell;
    const char* grouped;
};

class GroupedAmount : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupedAmount, GroupsTheWholePartAndKeepsTheRightEdge) {
    EXPECT_EQ(amortiva::groupedAmount(GetParam().cell), GetParam().grouped);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, GroupedAmount,
    testing::Values(GroupCase{"     100000.000", "    100,000.000"},
                    GroupCase{"    1234567.890", "  1,234,567.890"},
                    GroupCase{"        999.000", "        999.000"},
                    GroupCase{"       1000.000", "      1,000.000"},
                    GroupCase{"      -1000.500", "     -1,000.500"},
                    GroupCase{"   -999.000", "   -999.000"},
                    // Not enough padding: the text grows rather than losing a digit.
                    GroupCase{"123456789012.000", "123,456,789,012.000"},
                    GroupCase{"1234", "1,234"},
                    GroupCase{"0.000", "0.000"},
                    // Anything that is no plain amount is left as it is.
                    GroupCase{"1.23456789e+15", "1.23456789e+15"},
                    GroupCase{"       nan", "       nan"},
                    GroupCase{"", ""},
                    GroupCase{"               ", "               "},
                    GroupCase{"01/22/2027", "01/22/2027"},
                    GroupCase{"-", "-"},
                    GroupCase{"12.", "12."},
                    GroupCase{"1234.5.6", "1234.5.6"}));

TEST(GroupedAmountOf, FormattedCellsKeepTheirWidthWherePaddingAllows) {
    char cell[20];
    for (double value : {0.0, 12.5, 1234.5, 99999.999, 123456789.0, -45678.25}) {
        const std::size_t length = amortiva::formatAmount(cell, value);
        const std::string grouped = amortiva::groupedAmount(std::string(cell, length));
        EXPECT_EQ(grouped.size(), length) << cell;
        std::string digits;
        for (char c : grouped)
            if (c != ',' && c != ' ')
                digits.push_back(c);
        std::string plain;
        for (std::size_t k = 0; k < length; ++k)
            if (cell[k] != ' ')
                plain.push_back(cell[k]);
        EXPECT_EQ(digits, plain);
    }
}

struct NonZeroCase {
    double value;
    bool shows;
};

class ShowsNonZero : public testing::TestWithParam<NonZeroCase> {};

// What rounds to 0.000 (either side of 0) shows nothing; half a mill shows as 0.001.
TEST_P(ShowsNonZero, ComparesTheFigureAsShown) {
    EXPECT_EQ(amortiva::showsNonZero(GetParam().value), GetParam().shows) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Amounts, ShowsNonZero,
                         testing::Values(NonZeroCase{0, false}, NonZeroCase{-0.0, false},
                                         NonZeroCase{1.1e-98, false}, NonZeroCase{0.0004, false},
                                         NonZeroCase{-0.0004, false}, NonZeroCase{0.0006, true},
                                         NonZeroCase{-0.0006, true}, NonZeroCase{250, true},
                                         NonZeroCase{1e15, true}));

} // namespace
