// The entry, choice and unknown procedures of a document and its validity bits.
#include "document/DocumentState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "codes/CommandCodes.h"

using namespace amortiva;

namespace {

const CDate kToday(1, 31, 2024);

TEST(DocumentState, NewDocumentDefaults) {
    DocumentState doc(kToday);
    EXPECT_EQ(doc.LoanCalculateFlag, 0x1F4u);
    EXPECT_FALSE(doc.canCalculate());
    EXPECT_EQ(doc.loan.SFlag, 59);
    EXPECT_EQ(doc.loan.DayCountBasis, 365);
    // A document made on 31 January starts paying on the last day of February.
    EXPECT_EQ(doc.PaymentStartdate, CDate(2, 29, 2024).JulianDay());
    EXPECT_EQ(doc.loan.PaymentStartDate.JulianDay(), doc.PaymentStartdate);
}

TEST(DocumentState, ThreeEntriesInAnyOrderEnableCalculation) {
    const std::uint32_t orders[][3] = {{code::LBen, code::ARen, code::NPen},
                                       {code::NPen, code::LBen, code::ARen},
                                       {code::ARen, code::NPen, code::LBen}};
    for (const auto& order : orders) {
        DocumentState doc(kToday);
        for (std::uint32_t c : order) {
            const double value = c == code::LBen ? 100000 : c == code::ARen ? 7.5 : 360;
            EXPECT_EQ(doc.enterNumber(c, value), DocumentState::Entry::Accepted);
        }
        EXPECT_TRUE(doc.canCalculate());
        EXPECT_DOUBLE_EQ(doc.loan.NomAnRate, 0.075);
        EXPECT_DOUBLE_EQ(doc.loan.Years, 30);
        // The entry that completed the bits solved at once.
        EXPECT_NEAR(doc.loan.PerPayment, 694.87, 0.01);
    }
}

struct RefusalCase {
    std::uint32_t code;
    double value;
};

class RefusedEntryTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusedEntryTest, ClearsItsBitAndLeavesTheLoan) {
    DocumentState doc(kToday);
    doc.enterNumber(code::LBen, 1000);
    doc.enterNumber(code::ARen, 5);
    doc.enterNumber(code::NPen, 12);
    ASSERT_TRUE(doc.canCalculate());
    const double pv = doc.loan.PV, rate = doc.loan.NomAnRate, years = doc.loan.Years;
    EXPECT_NE(doc.enterNumber(GetParam().code, GetParam().value), DocumentState::Entry::Accepted);
    EXPECT_FALSE(doc.canCalculate());
    EXPECT_EQ(doc.LoanCalculateFlag & entryBit(GetParam().code), 0u);
    EXPECT_EQ(doc.loan.PV, pv);
    EXPECT_EQ(doc.loan.NomAnRate, rate);
    EXPECT_EQ(doc.loan.Years, years);
    EXPECT_EQ(doc.enterNumber(code::LBen, 2000), DocumentState::Entry::Accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, RefusedEntryTest,
    ::testing::Values(RefusalCase{code::LBen, 0}, RefusalCase{code::ARen, -1},
                      RefusalCase{code::NPen, 0}, RefusalCase{code::NPen, 100001},
                      RefusalCase{code::NPen, 2.5}, RefusalCase{code::PPen, 0},
                      RefusalCase{code::EBen, -0.01}, RefusalCase{code::POen, -1},
                      RefusalCase{code::PIen, -3}, RefusalCase{code::LBen, std::nan("")},
                      RefusalCase{code::LBen, 1e308}, RefusalCase{code::ARen, 1000.001},
                      RefusalCase{code::PPen, HUGE_VAL}, RefusalCase{code::EBen, 1e12 + 1},
                      RefusalCase{code::POen, 100.5}));

struct RangeCase {
    std::uint32_t code;
    double value;
    DocumentState::Entry entry;
};

class EntryRangeTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(EntryRangeTest, EachEntryHasItsRange) {
    DocumentState doc(kToday);
    EXPECT_EQ(doc.enterNumber(GetParam().code, GetParam().value), GetParam().entry)
        << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, EntryRangeTest,
    ::testing::Values(RangeCase{code::LBen, 1e12, DocumentState::Entry::Accepted},
                      RangeCase{code::LBen, 1.0000000001e12, DocumentState::Entry::OutOfRange},
                      RangeCase{code::LBen, HUGE_VAL, DocumentState::Entry::OutOfRange},
                      RangeCase{code::LBen, -HUGE_VAL, DocumentState::Entry::OutOfRange},
                      RangeCase{code::LBen, 0, DocumentState::Entry::Rejected},
                      // Interest-free loans are common.
                      RangeCase{code::ARen, 0, DocumentState::Entry::Accepted},
                      RangeCase{code::ARen, 1000, DocumentState::Entry::Accepted},
                      RangeCase{code::ARen, 1e6, DocumentState::Entry::OutOfRange},
                      RangeCase{code::ARen, -0.5, DocumentState::Entry::Rejected},
                      RangeCase{code::PPen, 1e12, DocumentState::Entry::Accepted},
                      RangeCase{code::PPen, std::nan(""), DocumentState::Entry::OutOfRange},
                      RangeCase{code::EBen, 0, DocumentState::Entry::Accepted},
                      RangeCase{code::EBen, 2e12, DocumentState::Entry::OutOfRange},
                      RangeCase{code::POen, 100, DocumentState::Entry::Accepted},
                      RangeCase{code::POen, 101, DocumentState::Entry::OutOfRange}));

TEST(DocumentState, RangeMessagesNameTheEntryAndItsRange) {
    EXPECT_EQ(entryRangeMessage(code::LBen),
              "The loan amount must be above 0 and at most 1000000000000.");
    EXPECT_EQ(entryRangeMessage(code::ARen),
              "The annual percentage rate must be from 0 to 1000 %.");
    EXPECT_EQ(entryRangeMessage(code::POen), "The number of points paid must be from 0 to 100.");
    EXPECT_EQ(entryRangeMessage(code::EBen), "The ending balance must be from 0 to 1000000000000.");
    EXPECT_EQ(entryRangeMessage(code::LSen), "");
}

TEST(DocumentState, ZeroRateIsAnEntry) {
    DocumentState doc(kToday);
    doc.enterNumber(code::LBen, 1200);
    EXPECT_EQ(doc.enterNumber(code::ARen, 0), DocumentState::Entry::Accepted);
    doc.enterNumber(code::NPen, 12);
    EXPECT_TRUE(doc.canCalculate());
    EXPECT_EQ(doc.loan.NomAnRate, 0);
    MemoryLatch latch;
    const AmortizeResult r = doc.amortize(true, latch);
    ASSERT_EQ(r.status, SolveStatus::Solved) << r.message;
    EXPECT_EQ(r.loan.PerPayment, 100);
    EXPECT_EQ(r.summary.totalInterest, 0);
    EXPECT_EQ(r.rows.back().cell(AmorTableItem::kEndingBalance), std::string("          0.000"));
}

TEST(DocumentState, StoredValuesOutsideTheirRangesAreRejected) {
    DocumentState doc(kToday);
    doc.enterNumber(code::LBen, 1000);
    doc.enterNumber(code::ARen, 5);
    doc.enterNumber(code::NPen, 12);
    doc.enterNumber(code::POen, 1);
    ASSERT_TRUE(doc.canCalculate());
    doc.loan.PV = std::nan("");
    doc.loan.NomAnRate = -0.05;
    doc.loan.FV = HUGE_VAL;
    doc.PointsPaid = 150;
    doc.rejectEntriesOutOfRange();
    EXPECT_EQ(doc.LoanCalculateFlag & (calcbit::kLoanAmount | calcbit::kRate |
                                       calcbit::kEndingBalance | calcbit::kPoints),
              0u);
    EXPECT_EQ(doc.LoanCalculateFlag & calcbit::kPayments, calcbit::kPayments);
    // Nothing that is not a number stays behind.
    EXPECT_EQ(doc.loan.PV, 0);
    EXPECT_EQ(doc.loan.FV, 0);
    EXPECT_EQ(doc.loan.NomAnRate, -0.05);
}

TEST(DocumentState, TheUnknownsValueIsNoEntry) {
    // A new document holds no payment yet (the unknown); that is no entry to reject.
    DocumentState doc(kToday);
    doc.loan.PerPayment = std::nan("");
    doc.rejectEntriesOutOfRange();
    EXPECT_EQ(doc.LoanCalculateFlag, calcbit::kNewDocument);
}

TEST(DocumentState, DefaultPaymentStartFollowsTheFrequencyAndTheLoanStart) {
    DocumentState doc(kToday); // 01/31/2024: payments from 02/29/2024
    ASSERT_TRUE(doc.PaymentStartFollows);
    doc.applyChoice(code::PAan);
    EXPECT_EQ(doc.PaymentStartdate, CDate(1, 31, 2025).JulianDay());
    EXPECT_EQ(doc.loan.PaymentStartDate.JulianDay(), doc.PaymentStartdate);
    doc.applyChoice(code::PAwe);
    EXPECT_EQ(doc.PaymentStartdate, CDate(2, 7, 2024).JulianDay());
    doc.enterDate(code::LSen, CDate(3, 1, 2024).JulianDay(), true);
    EXPECT_EQ(doc.PaymentStartdate, CDate(3, 8, 2024).JulianDay());
    EXPECT_EQ(doc.LoanCalculateFlag & 0xC0u, 0xC0u);

    // A payment start entered stays.
    doc.enterDate(code::PSen, CDate(4, 1, 2024).JulianDay(), true);
    EXPECT_FALSE(doc.PaymentStartFollows);
    doc.applyChoice(code::PAqu);
    doc.enterDate(code::LSen, CDate(3, 2, 2024).JulianDay(), true);
    EXPECT_EQ(doc.PaymentStartdate, CDate(4, 1, 2024).JulianDay());
}

TEST(DocumentState, TooManyPaymentsIsItsOwnRefusal) {
    DocumentState doc(kToday);
    EXPECT_EQ(doc.enterNumber(code::NPen, loan::kMaxPayments + 1),
              DocumentState::Entry::TooManyPayments);
    EXPECT_EQ(doc.enterNumber(code::NPen, loan::kMaxPayments), DocumentState::Entry::Accepted);
}

TEST(DocumentState, PaymentFrequencyKeepsThePaymentCount) {
    DocumentState doc(kToday);
    doc.enterNumber(code::LBen, 1000);
    doc.enterNumber(code::ARen, 5);
    doc.enterNumber(code::NPen, 360);
    ASSERT_EQ(doc.loan.TotalPayPeriods, 360);
    ChoiceGroup group;
    const Choice* item = doc.applyChoice(code::PAbw, &group);
    ASSERT_TRUE(item);
    EXPECT_EQ(group, ChoiceGroup::PaymentFrequency);
    EXPECT_STREQ(item->boxSetting, "Payment Freq. = Biweekly");
    EXPECT_EQ(doc.loan.NPPerYear, 26);
    EXPECT_DOUBLE_EQ(doc.loan.Years, 360.0 / 26);
}

TEST(DocumentState, DailyKeepsTheBasisItWasChosenWith) {
    DocumentState doc(kToday);
    doc.applyChoice(code::COda);
    doc.applyChoice(code::D360);
    EXPECT_EQ(doc.loan.CompoundPerYear, 365);
    EXPECT_EQ(doc.loan.DayCountBasis, 360);
    EXPECT_EQ(doc.DayCountBasis, 360);
    doc.applyChoice(code::PAda);
    EXPECT_EQ(doc.loan.NPPerYear, 360);
}

TEST(DocumentState, ChoiceTablesKeepTheirTexts) {
    DocumentState doc(kToday);
    EXPECT_STREQ(doc.applyChoice(code::COco)->boxSetting, "Compound Freq. = Continuous");
    EXPECT_EQ(doc.loan.CompoundPerYear, 0);
    EXPECT_STREQ(doc.applyChoice(code::PAqu)->boxSetting, "Payment Freq. = Quarterly");
    EXPECT_STREQ(doc.applyChoice(code::SM78)->boxSetting, "Method = Rule of 78");
    EXPECT_EQ(doc.loan.ComputeMethod, loan::kRuleOf78);
    EXPECT_EQ(doc.ComputeMethod, loan::kRuleOf78);
    EXPECT_EQ(doc.applyChoice(code::LBen), nullptr);
    EXPECT_EQ(choices(ChoiceGroup::Compounding).size(), 12u);
    EXPECT_EQ(choices(ChoiceGroup::PaymentFrequency).size(), 11u);
}

// The menus and the status box spell the frequencies out in full words.
TEST(DocumentState, FrequencyNamesAreSpelledOut) {
    struct Case {
        std::uint32_t code;
        const char* label;
        const char* box;
    };
    const Case cases[] = {
        {code::COfm, "Every Four Months", "Compound Freq. = Every Four Months"},
        {code::COfo, "Every Four Weeks", "Compound Freq. = Every Four Weeks"},
        {code::COco, "Continuous", "Compound Freq. = Continuous"},
        {code::PAfm, "Every Four Months", "Payment Freq. = Every Four Months"},
        {code::PAfo, "Every Four Weeks", "Payment Freq. = Every Four Weeks"},
        {code::PAqu, "Quarterly", "Payment Freq. = Quarterly"},
    };
    for (const Case& c : cases) {
        const Choice* item = findChoice(c.code);
        ASSERT_TRUE(item) << c.label;
        EXPECT_STREQ(item->label, c.label);
        EXPECT_STREQ(item->boxSetting, c.box);
    }
}

TEST(DocumentState, UnknownKeepsTheTimingBitAndSetsItsEntryBit) {
    DocumentState doc(kToday);
    auto same = doc.applyUnknown(code::SUpa);
    EXPECT_FALSE(same.changed);
    EXPECT_EQ(doc.LoanCalculateFlag, 0x1F4u);

    auto change = doc.applyUnknown(code::SUar);
    EXPECT_TRUE(change.changed);
    EXPECT_EQ(change.previousFlag, 59);
    EXPECT_EQ(change.newFlag, 47);
    EXPECT_EQ(doc.loan.SFlag, 47);
    EXPECT_EQ(doc.LoanCalculateFlag, 0x1F6u);

    doc.loan.setSFlag(loan::kSolveRate, false);
    doc.applyUnknown(code::SUla);
    EXPECT_EQ(doc.loan.SFlag, 30);
}

TEST(DocumentState, DatesOutOfOrderClearBothBits) {
    DocumentState doc(kToday);
    const std::int32_t ls = doc.LoanStartDate;
    doc.enterDate(code::PSen, ls - 1, true);
    EXPECT_EQ(doc.LoanCalculateFlag & 0xC0u, 0u);
    doc.enterDate(code::PSen, ls + 30, true);
    EXPECT_EQ(doc.LoanCalculateFlag & 0xC0u, 0xC0u);
    EXPECT_EQ(doc.enterDate(code::LSen, 0, false), DocumentState::Entry::Rejected);
    EXPECT_EQ(doc.LoanCalculateFlag & 0x40u, 0u);
    EXPECT_EQ(doc.LoanStartDate, ls);
}

TEST(DocumentState, PrepaidDaysMustFitBetweenTheDates) {
    DocumentState doc(kToday);
    const std::int32_t span = doc.PaymentStartdate - doc.LoanStartDate;
    EXPECT_EQ(doc.enterNumber(code::PIen, span + 1), DocumentState::Entry::Accepted);
    EXPECT_EQ(doc.loan.PrePaidIntDays, span + 1);
    EXPECT_EQ(doc.LoanCalculateFlag & 0x100u, 0u);
    doc.enterNumber(code::PIen, span);
    EXPECT_EQ(doc.LoanCalculateFlag & 0x100u, 0x100u);
    // Calculation still waits for the other entries.
    EXPECT_FALSE(doc.canCalculate());
    // Moving the payment start closer re-checks the days.
    doc.enterDate(code::PSen, doc.LoanStartDate + 5, true);
    EXPECT_EQ(doc.LoanCalculateFlag & 0x100u, 0u);
}

TEST(CommandCodes, AreUnique) {
    const std::uint32_t all[] = {
        code::LBen,   code::ARen,          code::PPen,           code::NPen,         code::POen,
        code::EBen,   code::LSen,          code::PSen,           code::PIen,         code::LCbt,
        code::UPba,   code::UPar,          code::UPtp,           code::UPpm,         code::UPfv,
        code::MFnw,   code::MFop,          code::MFcl,           code::MFsv,         code::MFsa,
        code::MFec,   code::MFet,          code::MFps,           code::MFpr,         code::MFab,
        code::UNDO,   code::CCUT,          code::COPY,           code::PSTE,         code::SALL,
        code::MEpr,   code::MCau,          code::MCta,           code::MCca,         code::SMac,
        code::SMsi,   code::SM78,          code::SUpa,           code::SUar,         code::SUpp,
        code::SUla,   code::SUeb,          code::COan,           code::COse,         code::COfm,
        code::COqu,   code::CObm,          code::COmo,           code::COfo,         code::COha,
        code::CObw,   code::COwe,          code::COda,           code::COco,         code::PAan,
        code::PAse,   code::PAfm,          code::PAqu,           code::PAbm,         code::PAmo,
        code::PAfo,   code::PAha,          code::PAbw,           code::PAwe,         code::PAda,
        code::D360,   code::D364,          code::D365,           code::D366,         code::MWca,
        code::MWti,   code::STea,          code::STes,           code::STca,         code::STcs,
        code::STia,   code::STis,          code::MHto,           code::LOmo,         code::EFup,
        code::OLco,   code::SBme,          code::SBco,           code::SBpa,         code::SBba,
        code::ASpn,   code::ASda,          code::ASbb,           code::ASpp,         code::AScp,
        code::ASai,   code::ASip,          code::ASci,           code::ASpr,         code::AScu,
        code::ASid,   code::ASpd,          code::ASeb,           code::PSio,         code::PSef,
        code::PSas,   code::PSfp,          code::PSre,           code::PSps,         code::PSsp,
        code::AMep,   code::AMdc,          code::AMlc,           code::AMre,         code::IPfx,
        code::IPad,   code::PTen,          code::ITen,           code::ATen,         code::SAVE,
        code::Cancel, code::QuitRequested, code::AboutRequested, code::RefsReceived, code::Zoom,
        code::AMno,   code::AEst,          code::AElp,           code::AEca,         code::AEfi,
        code::MWan,   code::ADch};
    std::set<std::uint32_t> seen(std::begin(all), std::end(all));
    EXPECT_EQ(seen.size(), std::size(all));
    EXPECT_EQ(code::MFsv, 0x4D467376u);
}

} // namespace
