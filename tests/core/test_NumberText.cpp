// Reading numbers with "." as the decimal point under any process locale, with strtod's and
// strtol's rules otherwise.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <optional>
#include <string>

#include "schedule/NumberText.h"

namespace {

using amortiva::readDecimal;
using amortiva::readWhole;

// Reads a table of texts with readDecimal, each once under the locale in force and once inside
// CommaLocale, and expects the same value and stop offset both times. CommaLocale swaps the
// process-wide locale and puts it back on destruction, so its scope bounds the change. The last
// test holds readWhole to the same conditions.
struct DecimalCase {
    const char* text;
    double value;
    // Counts from the start of the text, leading blanks included: "  12.25abc" stops at 2 + 5 = 7.
    // Zero means that no number was found.
    int stop; // characters read
};

class ReadDecimal : public ::testing::TestWithParam<DecimalCase> {};

// Run under a comma-decimal locale where one is installed: nothing may change.
class CommaLocale {
public:
    CommaLocale() {
        // Copied into a string because the next setlocale call may overwrite the returned text.
        saved_ = std::setlocale(LC_ALL, nullptr);
        // The first installed name wins. With none installed, setlocale changes nothing and the
        // checks repeat under the previous locale.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_ALL, name))
                break;
    }
    ~CommaLocale() { std::setlocale(LC_ALL, saved_.c_str()); }

private:
    std::string saved_;
};

TEST_P(ReadDecimal, ReadsAsTheCLocaleDoes) {
    const DecimalCase& c = GetParam();
    for (const bool comma : {false, true}) {
        SCOPED_TRACE(comma ? "comma-decimal locale" : "C locale");
        std::optional<CommaLocale> locale;
        if (comma)
            locale.emplace();
        const char* end = nullptr;
        const double value = readDecimal(c.text, &end);
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(end - c.text, c.stop) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReadDecimal,
    ::testing::Values(DecimalCase{"7.5", 7.5, 3}, DecimalCase{"  12.25abc", 12.25, 7},
                      DecimalCase{"1.5.5", 1.5, 3}, DecimalCase{"7,5", 7, 1}, DecimalCase{"", 0, 0},
                      DecimalCase{"abc", 0, 0}, DecimalCase{".", 0, 0}, DecimalCase{".5", 0.5, 2},
                      DecimalCase{"-3.", -3, 3}, DecimalCase{"+2e3", 2000, 4},
                      DecimalCase{"0x10", 16, 4}, DecimalCase{"1e999", HUGE_VAL, 5},
                      DecimalCase{"\t\n 99999999.999", 99999999.999, 15}));

TEST(ReadWhole, ReadsBaseTenAndStopsAtTheFirstOtherCharacter) {
    CommaLocale comma;
    const char* end = nullptr;
    EXPECT_EQ(readWhole("  42abc", &end), 42);
    EXPECT_STREQ(end, "abc");
    EXPECT_EQ(readWhole("-7.9"), -7);
    EXPECT_EQ(readWhole("1.000"), 1) << "no digit grouping";
    EXPECT_EQ(readWhole(""), 0);
    // A value past the range of long saturates, as with strtol.
    EXPECT_EQ(readWhole("99999999999999999999999"), LONG_MAX);
}

} // namespace
