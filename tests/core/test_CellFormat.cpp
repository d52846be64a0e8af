// The on-screen form of amount cells with thousands separators.
#include <gtest/gtest.h>

#include <string>

#include "schedule/CellFormat.h"

namespace {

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
