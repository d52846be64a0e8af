// The table of a loan's fields.
#include "document/LoanFields.h"

#include <climits>
#include <cmath>

#include "codes/CommandCodes.h"
#include "engine/loan.h"
#include "schedule/CellFormat.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

namespace {

using S = PaymentPlan::Series;
using K = FieldKind;
using T = FieldTab;
using F = FieldId;
constexpr double kAmount = entryrange::kMaxAmount;
constexpr double kCount = double(loan::kMaxPayments);
constexpr double kPercent = entryrange::kMaxRatePercent;
constexpr unsigned kSteps = seriesBit(S::AmountStep) | seriesBit(S::PercentStep);

constexpr FieldRange kPositiveAmount{0, kAmount, true};
constexpr FieldRange kAnyAmount{0, kAmount};
constexpr FieldRange kPlanCount{0, kCount};
constexpr FieldRange kPayment{1, kCount};
constexpr FieldRange kLimit{0, kPercent};
constexpr FieldRange kSignedPercent{-kPercent, kPercent};
constexpr FieldRange kNone{};

using M = AnalysisPlan::Model;
constexpr unsigned kExtra = analysisModelBit(M::ExtraPayment);
constexpr unsigned kRefinance = analysisModelBit(M::Refinancing);
constexpr unsigned kCompare = analysisModelBit(M::Comparison);
constexpr unsigned kConsolidate = analysisModelBit(M::Consolidation);
constexpr unsigned kAnyModel = ~analysisModelBit(M::None);

constexpr LoanField analysisRow(F id, const char* key, const char* json, const char* option,
                                const char* label, const char* object, const char* tooltip,
                                const char* text, K kind, FieldRange range, unsigned models,
                                long AnalysisPlan::*count = nullptr,
                                double AnalysisPlan::*amount = nullptr) {
    LoanField f{id, key, json, option, label, object, tooltip, text, kind, range, T::Analysis};
    f.models = models;
    f.analysisCount = count;
    f.analysisAmount = amount;
    return f;
}

constexpr LoanField kFields[] = {
    {F::Amount, "PV", "PV", "--amount", "Loan Balance:", "LoanBalance",
     "The amount lent, in currency units.", "0.000", K::Amount, kPositiveAmount, T::Loan, 0,
     code::LBen},
    {F::Rate, "AnRate", "NomAnRate", "--rate", "Annual Percentage Rate:", "AnnualPercentageRate",
     "The annual percentage rate, in percent per year.", "0.000", K::Percent, kLimit, T::Loan, 0,
     code::ARen},
    {F::Payment, "PerPayment", "PerPayment", "--payment", "Periodic Payment:", "PeriodicPayment",
     "The regular payment of each period, in currency units.", "0.000", K::Amount, kPositiveAmount,
     T::Loan, 0, code::PPen},
    {F::Frequency, "NPPerYear", "NPPerYear", "--frequency", "Payment Frequency", "",
     "Payments per year.", "", K::Choice, kNone, T::Loan},
    {F::Compounding, "CompoundPerYear", "CompoundPerYear", "--compounding", "Compound Frequency",
     "", "Compounding periods per year.", "", K::Choice, kNone, T::Loan},
    {F::Payments, "TotalPayPeriods", "TotalPayPeriods", "--payments", "Number of Payments:",
     "NumberOfPayments", "How many payments repay the loan: a whole number of payments.", "0",
     K::Count, kPayment, T::Loan, 0, code::NPen},
    {F::Points, "PointsPaid", "", "--points", "Number of Points Paid:", "PointsPaid",
     "Points paid up front, in points: one point is 1 % of the loan amount.", "0.000", K::Amount,
     FieldRange{0, entryrange::kMaxPoints}, T::Loan, 0, code::POen},
    {F::EndingBalance, "FV", "FV", "--ending-balance", "Ending Balance:", "EndingBalance",
     "The balance left after the last payment, in currency units (0: the loan is repaid).", "0.000",
     K::Amount, kAnyAmount, T::Loan, 0, code::EBen},
    {F::LoanStart, "LoanStartDate", "LoanStartDate", "--loan-start",
     "Loan Start Date:", "LoanStartDate", "The day the loan starts, as MM/DD/CCYY.", "", K::Date,
     kNone, T::Loan, 0, code::LSen},
    {F::PaymentStart, "PaymentStartdate", "PaymentStartDate", "--payment-start",
     "Payment Start Date:", "PaymentStartDate", "The day of the first payment, as MM/DD/CCYY.", "",
     K::Date, kNone, T::Loan, 0, code::PSen},
    {F::Basis, "DayCountBasis", "DayCountBasis", "--basis", "Day Count Basis", "",
     "Days in the year of the interest's count.", "", K::Choice, kNone, T::Loan},
    {F::Method, "ComputeMethod", "ComputeMethod", "--method", "Compute Method", "",
     "How interest is charged.", "", K::Choice, kNone, T::Loan},
    {F::PrepaidDays, "PrePaidIntDays", "PrePaidIntDays", "--prepaid-days", "Prepaid Interest Days:",
     "PrepaidInterestDays", "Days of interest paid in advance when the loan starts, in days.", "0",
     K::Count, FieldRange{0, double(INT32_MAX)}, T::Loan, 0, code::PIen},
    {F::OtherCharges, "OtherPrepaidCharges", "otherPrepaidCharges", "--prepaid-charges",
     "Other Prepaid Finance Charges:", "OtherPrepaidFinanceCharges",
     "Fees paid when the loan is made that are finance charges, in currency units (points and "
     "prepaid interest aside).",
     "0.000", K::Amount, kAnyAmount, T::Loan, 0, code::OCen},

    {F::Series, "PaySeries", "series", "--series", "Series:", "PaymentBoxMenu",
     "The series of payments that departs from the regular payment.", "Regular", K::Choice, kNone,
     T::Payment, kAnySeries},
    {F::SeriesStart, "PaySeriesStart", "startingPeriod", "--series-start",
     "Starting Period:", "StartingPeriod", "The payment the series starts with, counted from 1.",
     "1", K::Count, kPayment, T::Payment, kAnySeries, 0, &PaymentPlan::startingPeriod},
    {F::SeriesPeriods, "PaySeriesPeriods", "numberOfPeriods", "--series-periods",
     "Number of Periods:", "NumberOfPeriods",
     "How many payments the series lasts (0: to the last payment).", "0", K::Count, kPlanCount,
     T::Payment, kAnySeries, 0, &PaymentPlan::numberOfPeriods},
    {F::StartingAmount, "PayStartingAmount", "startingAmount", "--starting-amount",
     "Starting Amount:", "StartingAmount",
     "The payment of the series' first level, in currency units (0: the regular payment).", "0.0",
     K::Amount, kAnyAmount, T::Payment, kSteps, 0, nullptr, &PaymentPlan::startingAmount},
    {F::AmountChange, "PayAmountChange", "amountChange", "--amount-change",
     "Amount Change:", "AmountChange", "Added to the payment at each new level, in currency units.",
     "0.0", K::Amount, FieldRange{-kAmount, kAmount}, T::Payment, seriesBit(S::AmountStep), 0,
     nullptr, &PaymentPlan::amountChange},
    {F::PercentChange, "PayPercentChange", "percentChange", "--percent-change",
     "Percent Change:", "PercentChange", "The payment grows by this at each new level, in percent.",
     "0.0", K::Percent, FieldRange{-100, kPercent, true}, T::Payment, seriesBit(S::PercentStep), 0,
     nullptr, &PaymentPlan::percentChange},
    {F::PerLevel, "PayPerLevel", "numberPerLevel", "--per-level", "Number Per Level:",
     "NumberPerLevel", "How many payments each level lasts: a whole number of payments, 1 or more.",
     "1", K::Count, kPayment, T::Payment, kSteps, 0, nullptr, &PaymentPlan::numberPerLevel},
    {F::MakeAmount, "PayMakeAmount", "makeAmount", "--make-amount",
     "Amount to Make:", "AmountToMake",
     "Each payment made, in currency units (0: the regular payment).", "0.0", K::Amount, kAnyAmount,
     T::Payment, seriesBit(S::SkipPayment), 0, nullptr, &PaymentPlan::makeAmount},
    {F::SkipAmount, "PaySkipAmount", "skipAmount", "--skip-amount",
     "Amount to Skip:", "AmountToSkip",
     "Each payment skipped, in currency units (0: nothing is paid).", "0.0", K::Amount, kAnyAmount,
     T::Payment, seriesBit(S::SkipPayment), 0, nullptr, &PaymentPlan::skipAmount},
    {F::MakeCount, "PayMakeCount", "makeCount", "--make-count", "Number to Make:", "NumberToMake",
     "Payments made in each round, before the skipped ones.", "1", K::Count, kPlanCount, T::Payment,
     seriesBit(S::SkipPayment), 0, &PaymentPlan::makeCount},
    {F::SkipCount, "PaySkipCount", "skipCount", "--skip-count", "Number to Skip:", "NumberToSkip",
     "Payments skipped in each round, after the ones made.", "1", K::Count, kPlanCount, T::Payment,
     seriesBit(S::SkipPayment), 0, &PaymentPlan::skipCount},
    {F::PrincipalAmount, "PayPrincipalAmount", "principalAmount", "--principal-amount",
     "Principal Amount:", "PrincipalAmount",
     "Principal paid with each period's interest, in currency units.", "0.0", K::Amount, kAnyAmount,
     T::Payment, seriesBit(S::FixedPrincipal), 0, nullptr, &PaymentPlan::principalAmount},
    {F::NoteBalance, "PayNoteBalance", "noteBalance", "--note-balance",
     "Note Balance:", "NoteBalance",
     "The existing note's balance when the series starts, in currency units.", "0.0", K::Amount,
     kAnyAmount, T::Payment, seriesBit(S::ExistingFixed), 0, nullptr, &PaymentPlan::noteBalance},
    {F::NotePrincipal, "PayNotePrincipal", "notePrincipal", "--note-principal",
     "Principal Payment:", "PrincipalPayment",
     "Principal paid on the note each payment, in currency units.", "0.0", K::Amount, kAnyAmount,
     T::Payment, seriesBit(S::ExistingFixed), 0, nullptr, &PaymentPlan::notePrincipal},
    {F::NoteRate, "PayNoteRate", "noteRate", "--note-rate", "Rate for Note:", "RateForNote",
     "The note's annual interest rate, in percent per year.", "0.0", K::Percent, kLimit, T::Payment,
     seriesBit(S::ExistingFixed), 0, nullptr, &PaymentPlan::noteRate},

    {F::Adjustable, "RateAdjustable", "adjustable", "--adjustable", "Pattern:", "AnalysisBoxMenu",
     "Whether the rate changes after an initial period, then at an interval.", "Fixed", K::Flag,
     kNone, T::Interest},
    {F::InitialChangePeriod, "RateInitialChangePeriod", "initialChangePeriod",
     "--initial-change-period", "Initial Change Period:", "InitialChangePeriod",
     "Payments at the loan's rate before the rate first changes: 1 or more.", "0", K::Count,
     kPayment, T::Interest, 0, 0, nullptr, nullptr, &RatePlan::initialChangePeriod},
    {F::ChangeInterval, "RateChangeInterval", "changeInterval", "--change-interval",
     "Subsequent Change Interval:", "SubsequentChangeInterval",
     "Payments between later rate changes: 1 or more.", "0", K::Count, kPayment, T::Interest, 0, 0,
     nullptr, nullptr, &RatePlan::changeInterval},
    {F::MaxInitialChange, "RateMaxInitialChange", "maxInitialChange", "--max-initial-change",
     "Max. Initial Change:", "MaxInitialChange",
     "How far the first change may move the rate either way, in percent per year (0: no limit).",
     "0.000", K::Percent, kLimit, T::Interest, 0, 0, nullptr, nullptr, nullptr,
     &RatePlan::maxInitialChange},
    {F::MaxChange, "RateMaxChange", "maxSubsequentChange", "--max-change",
     "Max. Subsequent Change:", "MaxSubsequentChange",
     "How far each later change may move the rate either way, in percent per year (0: no "
     "limit).",
     "0.000", K::Percent, kLimit, T::Interest, 0, 0, nullptr, nullptr, nullptr,
     &RatePlan::maxSubsequentChange},
    {F::RateCap, "RateCapFloor", "rateCapFloor", "--rate-cap", "Rate Cap/Floor:", "RateCapFloor",
     "How far the rate may ever move from the loan's rate either way, in percent per year (0: "
     "no limit).",
     "0.000", K::Percent, kLimit, T::Interest, 0, 0, nullptr, nullptr, nullptr,
     &RatePlan::rateCapFloor},
    {F::Index, "RateIndex", "initialRateIndex", "--index",
     "Initial Rate Index:", "InitialRateIndex",
     "The index at an adjustable rate's first change, in percent per year (index and margin "
     "both 0: each change moves the rate up by its limit, the worst case).",
     "0.000", K::Percent, kSignedPercent, T::Analysis, 0, 0, nullptr, nullptr, nullptr,
     &RatePlan::initialRateIndex},
    {F::Margin, "RateMargin", "rateMargin", "--margin", "Rate Margin:", "RateMargin",
     "Added to the index to give an adjustable rate's new rate, in percent per year.", "0.000",
     K::Percent, kSignedPercent, T::Analysis, 0, 0, nullptr, nullptr, nullptr,
     &RatePlan::rateMargin},
    {F::IndexChange, "RateIndexChange", "indexChange", "--index-change",
     "Index Change Per Adjustment:", "IndexChangePerAdjustment",
     "How far the index moves at each later change, in percent per year.", "0.000", K::Percent,
     kSignedPercent, T::Analysis, 0, 0, nullptr, nullptr, nullptr, &RatePlan::indexChange},

    {F::Rounding, "", "preset", "--rounding", "Rounding:", "RoundingPreset",
     "How the figures are rounded, as a lender's statements round them: a preset of the choices "
     "below.",
     "Exact", K::Choice, kNone, T::Loan},
    {F::RoundPayment, "RoundPayment", "roundPayment", "--round-payment", "Payment:", "RoundPayment",
     "How the regular payment is rounded to its unit.", "exact", K::Choice, kNone, T::Loan},
    {F::RoundUnit, "RoundUnit", "roundUnit", "--round-unit", "Payment Unit:", "RoundUnit",
     "The unit the payment is rounded to: a cent or a whole currency unit.", "0.01", K::Choice,
     kNone, T::Loan},
    {F::RoundInterest, "RoundInterest", "roundInterest", "--round-interest",
     "Interest:", "RoundInterest",
     "How each row's interest is rounded to the cent before the payment is "
     "applied.",
     "exact", K::Choice, kNone, T::Loan},
    {F::Accrual, "InterestAccrual", "accrual", "--accrual", "Accrual:", "InterestAccrual",
     "Periodic: the balance times the periodic rate; daily: the balance times the rate times the "
     "days since the last payment over the basis.",
     "periodic", K::Choice, kNone, T::Loan},
    {F::AccrualBasis, "AccrualBasis", "accrualBasis", "--accrual-basis",
     "Daily Basis:", "AccrualBasis",
     "The days of a year for daily accrual (actual: each day over its own "
     "calendar year's length).",
     "365", K::Choice, kNone, T::Loan},
    {F::LastPayment, "LastPaymentRule", "lastPayment", "--last-payment",
     "Last Payment:", "LastPaymentRule",
     "Adjust: the last payment settles the balance; level: every payment is "
     "regular and what is left is the ending balance.",
     "adjust", K::Choice, kNone, T::Loan},
    // The analysis: the model, then each model's entries.
    analysisRow(F::AnalysisModel, "AnalysisModel", "model", "--analysis",
                "Model:", "AnalysisModelMenu", "The question this loan is analysed for.", "None",
                K::Choice, kNone, kAnyModel),
    analysisRow(F::Extra, "AnalysisExtra", "extra", "--extra", "Extra Payment:", "ExtraPayment",
                "Paid on top of each payment from the starting period, in currency units.", "0.000",
                K::Amount, kAnyAmount, kExtra, nullptr, &AnalysisPlan::extra),
    analysisRow(F::ExtraStart, "AnalysisExtraStart", "extraStart", "--extra-start",
                "Starting Period:", "ExtraStartingPeriod",
                "The first payment that carries the extra payment, counted from 1.", "1", K::Count,
                kPayment, kExtra, &AnalysisPlan::extraStart),
    analysisRow(F::ExtraCount, "AnalysisExtraCount", "extraCount", "--extra-count",
                "Number of Periods:", "ExtraNumberOfPeriods",
                "How many payments carry the extra payment (0: to the last payment).", "0",
                K::Count, kPlanCount, kExtra, &AnalysisPlan::extraCount),
    analysisRow(F::LumpSums, "AnalysisLumpSums", "lumpSums", "--lump", "Lump Sums:", "LumpSums",
                "Amounts paid on top of single payments, as PAYMENT:AMOUNT with a comma between "
                "them: 12:5000, 24:2500.",
                "", K::Text, kNone, kExtra),
    analysisRow(F::ExtraEffect, "AnalysisExtraEffect", "effect", "--effect",
                "Effect:", "EffectMenu",
                "Shorter Term: the regular payment stays and the loan ends sooner. Lower "
                "Payment: the later payments fall and the loan ends when it did.",
                "Shorter Term", K::Choice, kNone, kExtra),
    analysisRow(F::RefinanceAfter, "AnalysisRefinanceAfter", "refinanceAfter", "--refinance-after",
                "Refinance After Payment:", "RefinanceAfterPayment",
                "The payment after which the loan is refinanced (0: before the first).", "0",
                K::Count, kPlanCount, kRefinance, &AnalysisPlan::refinanceAfter),
    analysisRow(F::NewRate, "AnalysisNewRate", "newRate", "--new-rate", "New Rate:", "NewRate",
                "The new loan's annual percentage rate, in percent per year.", "0.000", K::Percent,
                kLimit, kRefinance, nullptr, &AnalysisPlan::newRate),
    analysisRow(F::NewPayments, "AnalysisNewPayments", "newPayments", "--new-payments",
                "New Number of Payments:", "NewNumberOfPayments",
                "How many payments repay the new loan.", "360", K::Count, kPayment, kRefinance,
                &AnalysisPlan::newPayments),
    analysisRow(F::NewPoints, "AnalysisNewPoints", "newPoints", "--new-points", "New Points:",
                "NewPoints", "Points of the new loan: one point is 1 % of its amount.", "0.000",
                K::Amount, FieldRange{0, entryrange::kMaxPoints, false, true}, kRefinance, nullptr,
                &AnalysisPlan::newPoints),
    analysisRow(F::ClosingCosts, "AnalysisClosingCosts", "closingCosts", "--closing-costs",
                "Closing Costs:", "ClosingCosts",
                "The new loan's closing costs, in currency units.", "0.000", K::Amount, kAnyAmount,
                kRefinance, nullptr, &AnalysisPlan::closingCosts),
    analysisRow(F::CashOut, "AnalysisCashOut", "cashOut", "--cash-out", "Cash Out:", "CashOut",
                "Borrowed on top of the balance and paid out, in currency units.", "0.000",
                K::Amount, kAnyAmount, kRefinance, nullptr, &AnalysisPlan::cashOut),
    analysisRow(F::FinanceCosts, "AnalysisFinanceCosts", "financeCosts", "--finance-costs",
                "Finance the Costs", "FinanceCosts",
                "Whether the points and closing costs are lent with the new loan instead of paid "
                "in cash.",
                "", K::Flag, kNone, kRefinance),
    analysisRow(
        F::DiscountRate, "AnalysisDiscountRate", "discountRate", "--discount-rate",
        "Discount Rate:", "DiscountRate",
        "The annual rate later savings and the costs to a comparison's horizon are discounted "
        "at, in percent per year.",
        "5.000", K::Percent, kLimit, kRefinance | kCompare, nullptr, &AnalysisPlan::discountRate),
    analysisRow(F::HorizonYears, "AnalysisHorizonYears", "horizonYears", "--horizon-years",
                "Horizon (Years):", "HorizonYears",
                "How many years from the loan start the loans are compared over: a whole number "
                "of years.",
                "10", K::Count, FieldRange{1, 1000}, kCompare, &AnalysisPlan::horizonYears),
    analysisRow(F::Debt, "AnalysisDebt", "debts", "--debt", "Debt Balance:", "DebtBalance",
                "A debt kept, in currency units; its annual rate and monthly payment stand beside "
                "it, in the ranges of the loan's rate and payment.",
                "0.000", K::Amount, kPositiveAmount, kConsolidate),
    analysisRow(F::ConsolidationFee, "AnalysisConsolidationFee", "consolidationFee",
                "--consolidation-fee", "Consolidation Fee:", "ConsolidationFee",
                "The new loan's fee, in currency units.", "0.000", K::Amount, kAnyAmount,
                kConsolidate, nullptr, &AnalysisPlan::consolidationFee),
    analysisRow(F::FinanceFee, "AnalysisFinanceFee", "financeFee", "--finance-fee",
                "Finance the Fee", "FinanceFee",
                "Whether the fee joins the new loan's amount instead of being paid in cash.", "",
                K::Flag, kNone, kConsolidate),
};

// Each row stands at its id's place, so that field() finds it at once.
constexpr bool rowsInIdOrder() {
    for (std::size_t k = 0; k < std::size(kFields); ++k)
        if (std::size_t(kFields[k].id) != k)
            return false;
    return true;
}
static_assert(rowsInIdOrder());

constexpr std::size_t kFirstPlanNumber = std::size_t(F::SeriesStart);
constexpr std::size_t kFirstRounding = std::size_t(F::Rounding);

using Policy = RoundingPolicy;
constexpr const char* kPresetNames[] = {"exact", "statement", "daily-365", "daily-actual",
                                        "unit-up"};
constexpr const char* kPaymentNames[] = {"exact", "nearest", "up", "down"};
constexpr const char* kUnitNames[] = {"0.01", "1"};
constexpr const char* kInterestNames[] = {"exact", "nearest", "down", "up"};
constexpr const char* kAccrualNames[] = {"periodic", "daily"};
constexpr const char* kBasisNames[] = {"360", "365", "actual"};
constexpr const char* kLastNames[] = {"adjust", "level"};
constexpr std::size_t kFirstAnalysisField = std::size_t(F::AnalysisModel);

// The series' command-line names, in the order of PaymentPlan::Series.
constexpr const char* kSeriesNames[] = {"regular",       "amount-step",     "percent-step",  "skip",
                                        "interest-only", "fixed-principal", "existing-fixed"};

// Text of a range end: "1000000000000", "-100", "0.5".
std::string rangeEnd(double v) {
    return fixedText(v, v == std::floor(v) ? 0 : 3);
}

} // namespace

std::span<const LoanField> loanFields() {
    return kFields;
}

std::span<const LoanField> planFields() {
    std::span<const LoanField> all = kFields;
    return all.subspan(kFirstPlanNumber, kFirstRounding - kFirstPlanNumber);
}

std::span<const LoanField> roundingFields() {
    return std::span<const LoanField>(kFields).subspan(kFirstRounding,
                                                       kFirstAnalysisField - kFirstRounding);
}

std::span<const char* const> roundingChoiceNames(FieldId id) {
    switch (id) {
    case F::Rounding:
        return kPresetNames;
    case F::RoundPayment:
        return kPaymentNames;
    case F::RoundUnit:
        return kUnitNames;
    case F::RoundInterest:
        return kInterestNames;
    case F::Accrual:
        return kAccrualNames;
    case F::AccrualBasis:
        return kBasisNames;
    case F::LastPayment:
        return kLastNames;
    default:
        return {};
    }
}

namespace {

// Names joined by "|", as usage and messages list the values an option takes.
std::string nameList(std::span<const char* const> names) {
    std::string list;
    for (const char* name : names) {
        if (!list.empty())
            list += '|';
        list += name;
    }
    return list;
}

} // namespace

std::string roundingChoiceList(FieldId id) {
    return nameList(roundingChoiceNames(id));
}

int roundingChoice(FieldId id, const RoundingPolicy& p) {
    switch (id) {
    case F::Rounding: {
        RoundingPreset preset;
        return presetOf(p, preset) ? int(preset) : -1;
    }
    case F::RoundPayment:
        return int(p.payment);
    case F::RoundUnit:
        return p.unit == 1 ? 1 : 0;
    case F::RoundInterest:
        return int(p.interest);
    case F::Accrual:
        return int(p.accrual);
    case F::AccrualBasis:
        return int(p.basis);
    case F::LastPayment:
        return int(p.last);
    default:
        return -1;
    }
}

bool setRoundingChoice(FieldId id, int index, RoundingPolicy& p) {
    if (index < 0 || std::size_t(index) >= roundingChoiceNames(id).size())
        return false;
    switch (id) {
    case F::Rounding:
        p = presetPolicy(RoundingPreset(index));
        break;
    case F::RoundPayment:
        p.payment = Policy::Payment(index);
        break;
    case F::RoundUnit:
        p.unit = index == 1 ? 1 : 0.01;
        break;
    case F::RoundInterest:
        p.interest = Policy::Interest(index);
        break;
    case F::Accrual:
        p.accrual = Policy::Accrual(index);
        break;
    case F::AccrualBasis:
        p.basis = Policy::Basis(index);
        break;
    case F::LastPayment:
        p.last = Policy::Last(index);
        break;
    default:
        return false;
    }
    return true;
}

std::string policyText(const RoundingPolicy& p) {
    RoundingPreset preset;
    if (presetOf(p, preset))
        return presetLabel(preset);
    std::string text;
    auto add = [&](const char* words, FieldId id) {
        text += words;
        text += roundingChoiceNames(id)[std::size_t(roundingChoice(id, p))];
    };
    add("payment ", F::RoundPayment);
    if (p.payment != Policy::Payment::Exact)
        add(" ", F::RoundUnit);
    add(", interest ", F::RoundInterest);
    add(", accrual ", F::Accrual);
    if (p.accrual == Policy::Accrual::Daily)
        add(" ", F::AccrualBasis);
    add(", last payment ", F::LastPayment);
    return text;
}

int roundingChoiceIndex(FieldId id, std::string_view name) {
    const auto names = roundingChoiceNames(id);
    for (std::size_t k = 0; k < names.size(); ++k)
        if (name == names[k])
            return int(k);
    return -1;
}

std::span<const LoanField> analysisFields() {
    return std::span<const LoanField>(kFields).subspan(kFirstAnalysisField);
}

std::string analysisModelNames() {
    std::string names;
    for (AnalysisModel m : {AnalysisModel::Comparison, AnalysisModel::Refinancing,
                            AnalysisModel::Consolidation, AnalysisModel::ExtraPayment}) {
        if (!names.empty())
            names += '|';
        names += analysisModelName(m);
    }
    return names;
}

const LoanField& field(FieldId id) {
    return kFields[std::size_t(id)];
}

const LoanField* findOption(std::string_view option) {
    for (const LoanField& f : kFields)
        if (option == f.option)
            return &f;
    return nullptr;
}

const LoanField* findEntryField(std::uint32_t entryCode) {
    for (const LoanField& f : kFields)
        if (f.entry != 0 && f.entry == entryCode)
            return &f;
    return nullptr;
}

double fromGiven(const LoanField& f, double given) {
    return f.percent() ? given / 100 : given;
}

double toGiven(const LoanField& f, double stored) {
    return f.percent() ? stored * 100 : stored;
}

double planValue(const LoanField& f, const PaymentPlan& p, const RatePlan& r) {
    if (f.paymentCount)
        return double(p.*f.paymentCount);
    if (f.paymentAmount)
        return p.*f.paymentAmount;
    if (f.rateCount)
        return double(r.*f.rateCount);
    return f.rateAmount ? r.*f.rateAmount : 0;
}

long planCount(const LoanField& f, const PaymentPlan& p, const RatePlan& r) {
    if (f.paymentCount)
        return p.*f.paymentCount;
    return f.rateCount ? r.*f.rateCount : 0;
}

void setPlanValue(const LoanField& f, PaymentPlan& p, RatePlan& r, double value) {
    if (f.paymentCount)
        p.*f.paymentCount = long(value);
    else if (f.paymentAmount)
        p.*f.paymentAmount = value;
    else if (f.rateCount)
        r.*f.rateCount = long(value);
    else if (f.rateAmount)
        r.*f.rateAmount = value;
}

bool inFieldRange(const LoanField& f, double v) {
    const FieldRange& r = f.range;
    return (r.lowOpen ? v > r.low : v >= r.low) && (r.highOpen ? v < r.high : v <= r.high) &&
           (!f.whole() || v == std::floor(v));
}

bool aboveFieldRange(const LoanField& f, double v) {
    return !std::isfinite(v) || (f.range.highOpen ? v >= f.range.high : v > f.range.high);
}

std::string fieldRangeText(const LoanField& f) {
    const FieldRange& r = f.range;
    return std::string(f.whole() ? "a whole number " : "") + (r.lowOpen ? "above " : "from ") +
           rangeEnd(r.low) + (r.lowOpen ? " and " : " to ") +
           (r.highOpen ? "below " : (r.lowOpen ? "at most " : "")) + rangeEnd(r.high);
}

std::string fieldName(const LoanField& f) {
    std::string name = f.label;
    if (!name.empty() && name.back() == ':')
        name.pop_back();
    return name;
}

std::string fieldRangeMessage(const LoanField& f) {
    return fieldName(f) + " must be " + fieldRangeText(f) + (f.percent() ? " %." : ".");
}

bool fieldInUse(const LoanField& f, const PaymentPlan& p, const RatePlan& r) {
    if (!f.plan())
        return true;
    return f.series == 0 ? r.adjustable : (f.series & seriesBit(p.series)) != 0;
}

std::string planRangeProblem(const PaymentPlan& p, const RatePlan& r) {
    for (const LoanField& f : planFields())
        if (f.planNumber() && fieldInUse(f, p, r) &&
            !inFieldRange(f, toGiven(f, planValue(f, p, r))))
            return fieldRangeMessage(f);
    return {};
}

const char* seriesName(PaymentPlan::Series series) {
    const auto s = std::size_t(series);
    return s < std::size(kSeriesNames) ? kSeriesNames[s] : "regular";
}

bool seriesByName(std::string_view name, PaymentPlan::Series& series) {
    for (std::size_t s = 1; s < std::size(kSeriesNames); ++s)
        if (name == kSeriesNames[s]) {
            series = PaymentPlan::Series(s);
            return true;
        }
    return false;
}

std::string seriesNames(unsigned seriesBits) {
    std::string names;
    for (std::size_t s = 1; s < std::size(kSeriesNames); ++s)
        if (seriesBits & seriesBit(PaymentPlan::Series(s))) {
            if (!names.empty())
                names += '|';
            names += kSeriesNames[s];
        }
    return names;
}

std::string documentCountProblem(const PaymentPlan& p, const RatePlan& r) {
    for (const LoanField& f : planFields())
        if (f.storedWhole() && planCount(f, p, r) < 0)
            return std::string("field \"") + f.key + "\" holds a negative count of payments";
    return {};
}

double analysisValue(const LoanField& f, const AnalysisPlan& a) {
    if (f.analysisCount)
        return double(a.*f.analysisCount);
    return f.analysisAmount ? a.*f.analysisAmount : 0;
}

void setAnalysisValue(const LoanField& f, AnalysisPlan& a, double value) {
    if (f.analysisCount)
        a.*f.analysisCount = long(value);
    else if (f.analysisAmount)
        a.*f.analysisAmount = value;
}

bool analysisFieldInUse(const LoanField& f, const AnalysisPlan& a) {
    return (f.models & analysisModelBit(a.model)) != 0;
}

std::string analysisRangeProblem(const AnalysisPlan& a) {
    for (const LoanField& f : analysisFields())
        if ((f.analysisCount || f.analysisAmount) && analysisFieldInUse(f, a) &&
            !inFieldRange(f, toGiven(f, analysisValue(f, a))))
            return fieldRangeMessage(f);
    return {};
}

std::string documentAnalysisProblem(const AnalysisPlan& a) {
    if (a.model < M::None || a.model > M::ExtraPayment)
        return std::string("field \"") + field(F::AnalysisModel).key +
               "\" holds a model that is none of the four";
    if (a.effect != AnalysisPlan::Effect::ShorterTerm &&
        a.effect != AnalysisPlan::Effect::LowerPayment)
        return std::string("field \"") + field(F::ExtraEffect).key +
               "\" holds an effect that is neither of the two";
    for (const LoanField& f : analysisFields())
        if (f.analysisCount && a.*f.analysisCount < 0)
            return std::string("field \"") + f.key + "\" holds a negative count of payments";
    return {};
}

} // namespace amortiva
