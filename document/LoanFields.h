// The fields of a loan, each declared once: the loan's terms and settings, the payment series and
// the rate plan. A row names the field everywhere it appears (its document key, its json key, its
// command-line option, its tab label, object name and tooltip), says what kind of value it holds
// and the one range every entry point keeps to, and where it lives. The loan document, the
// command line's options, usage and json, and the input tabs all read their fields here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/PaymentPlan.h"
#include "engine/RatePlan.h"
#include "engine/Rounding.h"
#include "schedule/Analysis.h"

namespace amortiva {

enum class FieldId {
    // The loan's terms, in the order a document stores them.
    Amount,
    Rate,
    Payment,
    Frequency,
    Compounding,
    Payments,
    Points,
    EndingBalance,
    LoanStart,
    PaymentStart,
    Basis,
    Method,
    PrepaidDays,
    OtherCharges,
    // The payment series.
    Series,
    SeriesStart,
    SeriesPeriods,
    StartingAmount,
    AmountChange,
    PercentChange,
    PerLevel,
    MakeAmount,
    SkipAmount,
    MakeCount,
    SkipCount,
    PrincipalAmount,
    NoteBalance,
    NotePrincipal,
    NoteRate,
    // The rate plan.
    Adjustable,
    InitialChangePeriod,
    ChangeInterval,
    MaxInitialChange,
    MaxChange,
    RateCap,
    Index,
    Margin,
    IndexChange,
    // The rounding policy: a preset, and the choices it sets.
    Rounding,
    RoundPayment,
    RoundUnit,
    RoundInterest,
    Accrual,
    AccrualBasis,
    LastPayment,
    // The analysis model and its entries: Extra Payment's, Refinancing's (the discount rate
    // serving Loan Comparison too), Loan Comparison's and Debt Consolidation's.
    AnalysisModel,
    Extra,
    ExtraStart,
    ExtraCount,
    LumpSums,
    ExtraEffect,
    RefinanceAfter,
    NewRate,
    NewPayments,
    NewPoints,
    ClosingCosts,
    CashOut,
    FinanceCosts,
    DiscountRate,
    HorizonYears,
    Debt,
    ConsolidationFee,
    FinanceFee,
};

// What a field holds. A percent is given in percent (7.5 for 7.5 %) wherever a user gives it and
// kept as a fraction (0.075) wherever the program keeps it: fromGiven and toGiven convert.
// Text: a list written out (the lump sums, "12:5000, 24:2500").
enum class FieldKind { Amount, Count, Percent, Date, Flag, Choice, Text };

// The values a field accepts, as given (a percent in percent). A count is also a whole number.
struct FieldRange {
    double low = 0, high = 0;
    bool lowOpen = false;  // the low end itself is refused
    bool highOpen = false; // the high end itself is refused
};

// The tab a field is entered in.
enum class FieldTab { Loan, Payment, Interest, Analysis };

constexpr unsigned seriesBit(PaymentPlan::Series s) {
    return 1u << unsigned(s);
}
// Every series but Regular.
inline constexpr unsigned kAnySeries = ~seriesBit(PaymentPlan::Series::Regular);

struct LoanField {
    FieldId id;
    const char* key;     // the document's field: "PaySeriesStart"
    const char* json;    // amortiva-cli's json key: "startingPeriod"; "" for none
    const char* option;  // the command-line option: "--series-start"; "" for none
    const char* label;   // the tab's label: "Starting Period:"
    const char* object;  // the tab field's object name: "StartingPeriod"
    const char* tooltip; // what the field holds, as the tab's tooltip says it
    const char* text;    // the tab field's text in a new document
    FieldKind kind;
    FieldRange range;
    FieldTab tab;
    // A plan field: seriesBit of each series it belongs to, 0 for the adjustable rate. A loan
    // term: 0.
    unsigned series = 0;
    std::uint32_t entry = 0; // a Loan tab entry's code ('LBen' ...); 0 for the rest
    // A plan field's place: at most one of these is set (none for the series and the flag).
    long PaymentPlan::*paymentCount = nullptr;
    double PaymentPlan::*paymentAmount = nullptr;
    long RatePlan::*rateCount = nullptr;
    double RatePlan::*rateAmount = nullptr;
    // An analysis field: the models it belongs to (analysisModelBit) and, for a number, its place.
    unsigned models = 0;
    long AnalysisPlan::*analysisCount = nullptr;
    double AnalysisPlan::*analysisAmount = nullptr;

    bool analysis() const { return models != 0; }
    bool plan() const { return tab != FieldTab::Loan; }
    // A number a plan holds.
    bool planNumber() const { return paymentCount || paymentAmount || rateCount || rateAmount; }
    // Stored as a whole number (an int32 document field, an integer json value).
    bool storedWhole() const { return paymentCount || rateCount || analysisCount; }
    bool percent() const { return kind == FieldKind::Percent; }
    bool whole() const { return kind == FieldKind::Count; }
};

// Every field, the loan's terms first, then the payment series, the rate plan, the rounding
// policy and the analysis, each in the order a document stores them.
std::span<const LoanField> loanFields();
// The rows after the series itself, in the document's order: the series' numbers, then the
// adjustable flag, which opens the rate plan, and the rate plan's numbers.
std::span<const LoanField> planFields();
// The rounding policy's rows: the preset (no document field of its own), then the choices.
std::span<const LoanField> roundingFields();
// The analysis model's row and the rows of the models' entries after it.
std::span<const LoanField> analysisFields();
const LoanField& field(FieldId id);
const LoanField* findOption(std::string_view option);
const LoanField* findEntryField(std::uint32_t entryCode);

// The percent-in, fraction-stored rule: a value as given to a field, as the program keeps it,
// and back.
double fromGiven(const LoanField& f, double given);
double toGiven(const LoanField& f, double stored);

// The value as the plans hold it (a percent as a fraction), and setting it.
double planValue(const LoanField& f, const PaymentPlan& p, const RatePlan& r);
void setPlanValue(const LoanField& f, PaymentPlan& p, RatePlan& r, double value);
// The value of a count kept as a whole number, exactly.
long planCount(const LoanField& f, const PaymentPlan& p, const RatePlan& r);

// Whether a value as given (a percent in percent) lies in the field's range; a count must also be
// a whole number. NaN lies in no range.
bool inFieldRange(const LoanField& f, double given);
// Whether a value outside the range lies beyond its high end (or is no number at all), rather
// than at its low end.
bool aboveFieldRange(const LoanField& f, double given);
// The range in words: "a whole number from 1 to 100000", "above -100 and at most 1000".
std::string fieldRangeText(const LoanField& f);
// The field's name in a sentence: "Starting Period".
std::string fieldName(const LoanField& f);
// The reason a value is refused, the same wherever it is given: "Starting Period must be a whole
// number from 1 to 100000." ("... 1000 %." for a percent).
std::string fieldRangeMessage(const LoanField& f);

// Whether the field takes part in the plans: a payment series field of the plan's series, a
// rate field of an adjustable rate.
bool fieldInUse(const LoanField& f, const PaymentPlan& p, const RatePlan& r);
// The range message of the first plan field in use whose value lies outside its range; empty
// when every one lies in it.
std::string planRangeProblem(const PaymentPlan& p, const RatePlan& r);

// The series' command-line name: "amount-step", ...; "regular" for Regular.
const char* seriesName(PaymentPlan::Series series);
// The series a command-line name stands for; false for a name of none (Regular has no name).
bool seriesByName(std::string_view name, PaymentPlan::Series& series);
// The names of the series a plan field belongs to, "|" between them: "amount-step|percent-step".
std::string seriesNames(unsigned seriesBits = kAnySeries);

// The names of the four models, "|" between them, in the tab's order.
std::string analysisModelNames();

// What is wrong with the counts of plans read from a document, naming the field; empty when
// nothing is. A count is never negative, whatever the series (0 is each count's "not given").
std::string documentCountProblem(const PaymentPlan& p, const RatePlan& r);

constexpr unsigned analysisModelBit(AnalysisPlan::Model m) {
    return 1u << unsigned(m);
}

// A number of the analysis as the plan holds it (a percent as a fraction), and setting it; 0 and
// nothing for a row that holds none.
double analysisValue(const LoanField& f, const AnalysisPlan& a);
void setAnalysisValue(const LoanField& f, AnalysisPlan& a, double value);
// Whether the field is an entry of the plan's model.
bool analysisFieldInUse(const LoanField& f, const AnalysisPlan& a);
// The range message of the first number of the plan's model outside its range; empty when each
// lies in it.
std::string analysisRangeProblem(const AnalysisPlan& a);
// What is wrong with an analysis read from a document, naming the field; empty when nothing is.
std::string documentAnalysisProblem(const AnalysisPlan& a);
// The names a rounding row's value takes, in the order of its values: "exact", "nearest", ...
// ("0.01", "1" for the unit; the presets' command-line names for the preset).
std::span<const char* const> roundingChoiceNames(FieldId id);
// The "|"-joined names: "exact|nearest|up|down".
std::string roundingChoiceList(FieldId id);
// The value of a rounding row in `policy`: the index of its name; -1 for the preset of a policy
// that is none.
int roundingChoice(FieldId id, const RoundingPolicy& policy);
// Sets the value of a rounding row (the preset sets every choice); false for an index that
// names none.
bool setRoundingChoice(FieldId id, int index, RoundingPolicy& policy);
// The policy in words: the preset's label, or its choices by their names ("payment nearest
// 0.01, interest down, accrual daily actual, last payment level").
std::string policyText(const RoundingPolicy& policy);
// The index of `name` among a rounding row's names; -1 when it is none of them.
int roundingChoiceIndex(FieldId id, std::string_view name);

} // namespace amortiva
