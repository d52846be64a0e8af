// The document's own state (modified, schedule current, results outdated) and how it reports
// each change to its observer.
#include "document/DocumentState.h"

#include <gtest/gtest.h>

#include <vector>

using namespace amortiva;
using Change = DocumentState::StateChange;

namespace {

const CDate kToday(1, 31, 2024);

// A document whose reports are collected.
struct Observed {
    DocumentState doc{kToday};
    std::vector<Change> reports;
    Observed() {
        doc.setStateObserver([this](Change c) { reports.push_back(c); });
    }
};

TEST(DocumentStateChanges, ANewDocumentIsUnmodifiedWithNoCurrentOrOutdatedResults) {
    const DocumentState doc(kToday);
    EXPECT_FALSE(doc.modified());
    EXPECT_FALSE(doc.scheduleCurrent());
    EXPECT_FALSE(doc.resultsOutdated());
    EXPECT_FALSE(doc.openedUncalculated());
}

// Setting a flag reports it only when its value changes, and reports only that flag.
struct SetterCase {
    const char* name;
    Change change;
    bool (DocumentState::*get)() const;
    void (DocumentState::*set)(bool);
};

class StateSetterTest : public testing::TestWithParam<SetterCase> {};

TEST_P(StateSetterTest, ReportsEachChangeAndNoRepeat) {
    const SetterCase& c = GetParam();
    Observed o;
    // The settings in turn and whether each one changes the flag.
    const struct {
        bool value;
        bool reported;
    } steps[] = {{false, false}, {true, true}, {true, false}, {false, true}, {false, false}};
    std::size_t expected = 0;
    for (const auto& step : steps) {
        (o.doc.*c.set)(step.value);
        expected += step.reported;
        EXPECT_EQ((o.doc.*c.get)(), step.value);
        ASSERT_EQ(o.reports.size(), expected) << "set to " << step.value;
    }
    for (Change reported : o.reports)
        EXPECT_EQ(reported, c.change);
}

INSTANTIATE_TEST_SUITE_P(Flags, StateSetterTest,
                         testing::Values(SetterCase{"Modified", Change::Modified,
                                                    &DocumentState::modified,
                                                    &DocumentState::setModified},
                                         SetterCase{"ScheduleCurrent", Change::ScheduleCurrent,
                                                    &DocumentState::scheduleCurrent,
                                                    &DocumentState::setScheduleCurrent}),
                         [](const auto& info) { return std::string(info.param.name); });

// reviewResults: whether the figures shown are outdated, from what is shown and what they were.
struct ReviewCase {
    const char* name;
    bool outdatedBefore;
    bool openedUncalculated;
    DocumentState::ResultsShown shown;
    bool outdated;
};

class ReviewResultsTest : public testing::TestWithParam<ReviewCase> {};

TEST_P(ReviewResultsTest, DecidesAndReportsWhetherTheFiguresAreOutdated) {
    const ReviewCase& c = GetParam();
    Observed o;
    if (c.outdatedBefore) {
        ASSERT_TRUE(o.doc.reviewResults({true, false, false}));
    }
    o.doc.setOpenedUncalculated(c.openedUncalculated);
    o.reports.clear();
    EXPECT_EQ(o.doc.reviewResults(c.shown), c.outdated);
    EXPECT_EQ(o.doc.resultsOutdated(), c.outdated);
    const std::vector<Change> expected = c.outdated != c.outdatedBefore
                                             ? std::vector{Change::ResultsOutdated}
                                             : std::vector<Change>{};
    EXPECT_EQ(o.reports, expected);
}

// shown: {entriesChanged, calculatingThese, progressShown}
INSTANTIATE_TEST_SUITE_P(
    Transitions, ReviewResultsTest,
    testing::Values(
        ReviewCase{"UnchangedEntriesAreCurrent", false, false, {false, false, false}, false},
        ReviewCase{"ChangedEntriesNotBeingCalculated", false, false, {true, false, false}, true},
        // A calculation of the present entries done at once shows no dimmed step between.
        ReviewCase{
            "ChangedEntriesBeingCalculatedQuietly", false, false, {true, true, false}, false},
        ReviewCase{"ChangedEntriesWithProgressShown", false, false, {true, true, true}, true},
        // Outdated figures stay so while the entries differ, whatever is being calculated.
        ReviewCase{"OutdatedStayOutdatedWhileCalculated", true, false, {true, true, false}, true},
        ReviewCase{
            "OutdatedBecomeCurrentWithTheirEntries", true, false, {false, false, false}, false},
        ReviewCase{"OpenedUncalculatedIsOutdated", false, true, {false, false, false}, true},
        ReviewCase{"OpenedUncalculatedWhileCalculating", true, true, {true, true, false}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DocumentStateChanges, ACopyKeepsTheStateButReportsToNoOne) {
    Observed o;
    o.doc.setModified(true);
    o.doc.setScheduleCurrent(true);
    DocumentState copy = o.doc;
    EXPECT_TRUE(copy.modified());
    EXPECT_TRUE(copy.scheduleCurrent());
    o.reports.clear();
    copy.setModified(false);
    copy.setScheduleCurrent(false);
    EXPECT_TRUE(copy.reviewResults({true, false, false}));
    EXPECT_TRUE(o.reports.empty());
    // Nor does assigning one over an observed document take the observer away.
    o.doc = copy;
    o.doc.setModified(true);
    EXPECT_EQ(o.reports, std::vector{Change::Modified});
}

} // namespace
