// DocumentState: what a loan document window knows apart from its widgets: the loan, the
// settings chosen from the Compute menu, the two dates, points and prepaid days, and the nine
// input-validity bits. The window's command handler and amortiva-cli both change it only through
// the procedures below, so an entry typed into the Loan tab and an option given on the command
// line reach the loan the same way.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "calendar/CDate.h"
#include "engine/loan.h"
#include "schedule/Analysis.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

// Validators of the Loan tab entries, each the range of its row in the table of fields
// (document/LoanFields.h, built on entryrange in ScheduleDriver.h). The ranges keep every figure
// of an ordinary loan finite; NaN and the infinities are refused by all.
bool valpv(double v);  // loan amount: above 0, at most 10^12
bool valapr(double v); // annual percentage rate: 0 to 1000 (percent)
bool valpp(double v);  // periodic payment: above 0, at most 10^12
bool valnp(double v);  // number of payments: above 0 (a whole number up to loan::kMaxPayments)
bool valnap(double v); // points: 0 to 100
bool valeb(double v);
bool valoc(double v);  // ending balance: 0 to 10^12
bool valpi(double v);  // prepaid interest days: 0 and above (at most the days between the dates)

// The rules between the two dates and the prepaid days, the same for an entry, an option and a
// document: the payment start is not before the loan start, and the prepaid days are a whole
// number from 0 to the days between them.
bool datesInOrder(std::int32_t loanStart, std::int32_t paymentStart);
bool prepaidDaysFit(long long days, std::int32_t loanStart, std::int32_t paymentStart);
// What prepaid days that do not fit must keep to: "must not exceed the 31 days between the loan
// start and the payment start".
std::string prepaidDaysLimit(std::int32_t loanStart, std::int32_t paymentStart);

// The range of a number entry ('LBen' .. 'PIen') in words, e.g. "above 0 and at most
// 1000000000000"; "" for any other code.
std::string entryRangeText(std::uint32_t entryCode);
// The name of an entry in a sentence: "the loan amount" ('LBen' .. 'PIen'); "" for another code.
std::string entryName(std::uint32_t entryCode);
// The reason a value of the entry is refused: "The loan amount must be above 0 and at most
// 1000000000000."
std::string entryRangeMessage(std::uint32_t entryCode);

// Validity bits of the Loan tab entries.
namespace calcbit {
inline constexpr std::uint32_t kLoanAmount = 0x1, kRate = 0x2, kPayment = 0x4, kPayments = 0x8,
                               kPoints = 0x10, kEndingBalance = 0x20, kLoanStart = 0x40,
                               kPaymentStart = 0x80, kPrepaidDays = 0x100, kAll = 0x1FF,
                               kNewDocument = 0x1F4;
}

// The validity bit of an entry code ('LBen' .. 'PIen'); 0 for any other code.
std::uint32_t entryBit(std::uint32_t entryCode);

// One item of the four choice menus (and the status box pop-ups).
enum class ChoiceGroup { Method, Compounding, PaymentFrequency, Basis };
struct Choice {
    std::uint32_t code;
    const char* label;      // the menu item's label
    std::int32_t value;     // method code, count per year (-1: the day-count basis), or days
    const char* boxSetting; // the status box text
    const char* name;       // the command-line name
};
std::span<const Choice> choices(ChoiceGroup group);
// The group and item of a choice code; nullptr when the code is no choice.
const Choice* findChoice(std::uint32_t code, ChoiceGroup* group = nullptr);
const Choice* findChoiceByName(ChoiceGroup group, std::string_view name);

// Whether `value` is a setting one of the group's items stands for: a method code, a day-count
// basis, or a count per year (Daily's count is the day-count basis, any of the four).
bool offeredSetting(ChoiceGroup group, std::int32_t value);

// One item of the "Unknown Value" menu.
struct UnknownChoice {
    std::uint32_t code;
    const char* label;
    std::int32_t solveFlag; // without the timing bit
    std::uint32_t bit;      // the validity bit the unknown makes unnecessary
    const char* name;       // the command-line name
};
std::span<const UnknownChoice> unknownChoices();
const UnknownChoice* findUnknown(std::uint32_t code);
const UnknownChoice* findUnknownByName(std::string_view name);

class DocumentState {
public:
    // A new document made on `today`: payments start one month later.
    explicit DocumentState(const CDate& today);

    // Rejected: outside the range at its low end (0, a negative number, a fraction of a count);
    // OutOfRange: above the range or not a finite number, which the window explains.
    enum class Entry { Accepted, Rejected, TooManyPayments, OutOfRange };

    // A number typed into one of the Loan tab's number entries ('LBen', 'ARen', 'PPen', 'NPen',
    // 'EBen', 'POen', 'PIen', 'OCen'). The rate is in percent; the number of payments and the prepaid
    // days are whole numbers. An accepted entry sets its bit and reaches the loan; the entry that
    // completes the bits solves at once. A refused one clears its bit and changes nothing else.
    Entry enterNumber(std::uint32_t code, double value);

    // Clears the bit of every number entry, the unknown aside, whose value lies outside its
    // range (a document carrying NaN, an infinity or a negative amount), and the bits of dates
    // out of order or prepaid days beyond them, so that calculating waits for acceptable
    // values. A value that is not a finite number becomes 0.
    void rejectEntriesOutOfRange();
    // A Loan tab number entry whose text is no number: its bit is cleared, nothing else changes.
    void refuseEntry(std::uint32_t code);
    // A date entry ('LSen', 'PSen'): the day number and whether the text was a valid date.
    Entry enterDate(std::uint32_t code, std::int32_t julianDay, bool valid);

    // Re-derives the date bits from the order and validity of the dates; re-checks prepaid days.
    void checkDates();
    // Checks the prepaid days against the span between the dates.
    void checkPID();
    // Calculation is offered only when every entry is acceptable.
    bool canCalculate() const { return LoanCalculateFlag == calcbit::kAll; }
    // What keeps the payment series and the rate plan from this loan: a field in use outside
    // its range, in the words every entry point uses, then the engine's rules (their own
    // entries, a series after the last payment, the Rule of 78 or the rate as the unknown with a
    // plan); empty when nothing does.
    std::string planProblem() const;

    // Applies a Compute Method, Compound Frequency, Payment Frequency or Day Count Basis choice.
    // Returns the item (for the menu mark and the status box), or nullptr for another code.
    const Choice* applyChoice(std::uint32_t code, ChoiceGroup* group = nullptr);

    // The Day Count Basis, Compute Method, Compound Frequency and Payment Frequency choices that
    // bring menus, status box and loan in line with the current settings, in that order. A value
    // no menu offers maps to 365, Actuarial, Daily and Daily.
    std::array<std::uint32_t, 4> settingCodes() const;

    // Makes `code`'s quantity the unknown, keeping the timing bit; sets its validity bit.
    struct UnknownChange {
        bool changed = false;
        std::int32_t previousFlag = 0;
        std::int32_t newFlag = 0; // with the timing bit set, as the Loan tab is told
    };
    UnknownChange applyUnknown(std::uint32_t code);

    // Solves and amortizes; the rows are built when `fill` is true (their values too when
    // `values` is given). A successful solve leaves the document holding the solved loan. A
    // `control` can stop it from another thread (amortizeLoan).
    AmortizeResult amortize(bool fill, Latch& latch, std::vector<RowValues>* values = nullptr,
                            ComputeControl* control = nullptr);
    // What a calculation takes besides the loan: the payment start, points, prepaid days, plans.
    ScheduleInputs scheduleInputs() const;
    // Takes the solved loan of a calculation of this document (its unknown's value included); a
    // failed or cancelled one changes nothing.
    void takeSolution(const AmortizeResult& result);

    ::loan loan;
    bool AutoCalculate = false;
    bool TableCalculate = true;
    std::int32_t ComputeMethod = ::loan::kActuarial;
    std::int32_t DayCountBasis = 365;
    std::int32_t LoanStartDate;
    std::int32_t PaymentStartdate;
    double PointsPaid = 0;
    std::int32_t PrePaidIntDays = 0;
    double OtherCharges = 0; // other prepaid finance charges, in currency units
    std::uint32_t LoanCalculateFlag = calcbit::kNewDocument;
    // True while the payment start is still the one a new document chose, one payment period
    // after the loan start: it then follows the payment frequency and the loan start. A payment
    // start entered, or one a document brings, stays where it is.
    bool PaymentStartFollows = true;
    // The payment series and the rate plan; "Regular" and fixed: the plain schedule.
    PaymentPlan Payments;
    RatePlan Rates;
    // The analysis model chosen on the Analysis tab and its entries; None: no analysis.
    AnalysisPlan Analysis;
    // How the figures are rounded; "Exact" for a new document and for one saved without it.
    RoundingPolicy Rounding;

    // The document's own state besides its entries, which its window shows: whether it has
    // changes not yet saved, whether the schedule shown is current, and whether the figures
    // shown are outdated. Each change is reported to the observer once it is made.
    enum class StateChange { Modified, ScheduleCurrent, ResultsOutdated };
    using StateObserver = std::function<void(StateChange)>;
    // `observer` is told of every change of modified(), scheduleCurrent() and resultsOutdated(),
    // and of no setting that leaves one as it was. A copy of the document (the one a calculation
    // runs on) reports to none.
    void setStateObserver(StateObserver observer);

    // Changes not yet saved.
    bool modified() const { return state_.modified; }
    void setModified(bool modified);
    // The rows, summary and charts shown are those of the present entries, with the rows the
    // schedule switch asks for: printing, export and copy take them as they are.
    bool scheduleCurrent() const { return state_.scheduleCurrent; }
    void setScheduleCurrent(bool current);
    // The summary and schedule shown are of other entries than the present ones, or the
    // document was opened with entries that cannot be calculated and shows none.
    bool resultsOutdated() const { return state_.resultsOutdated; }
    // A document opened whose entries cannot be calculated: its results count as outdated until
    // a calculation is shown.
    bool openedUncalculated() const { return state_.openedUncalculated; }
    void setOpenedUncalculated(bool uncalculated);
    // What the window shows of the results: whether the entries changed since the figures shown
    // were calculated (false when none are shown), whether a calculation of the present entries
    // is under way, and whether its progress shows.
    struct ResultsShown {
        bool entriesChanged = false;
        bool calculatingThese = false;
        bool progressShown = false;
    };
    // Decides resultsOutdated() from what is shown and returns it. Figures of changed entries
    // become outdated unless a calculation of the present entries is under way that shows no
    // progress yet (one done at once changes nothing on the screen but the figures); once
    // outdated they stay so until the entries are those of the figures again.
    bool reviewResults(const ResultsShown& shown);

private:
    // Moves a following payment start to one payment period after the loan start.
    void followPaymentStart();

    void setResultsOutdated(bool outdated);
    // Sets one of the state flags, reporting it when it changes.
    void change(bool& flag, bool value, StateChange change);

    struct State {
        bool modified = false;
        bool scheduleCurrent = false;
        bool resultsOutdated = false;
        bool openedUncalculated = false;
    } state_;
    // Not copied with the document: a copy reports to no one.
    struct Observer {
        Observer() = default;
        Observer(const Observer&) {}
        Observer& operator=(const Observer&) { return *this; }
        StateObserver report;
    } observer_;
};

} // namespace amortiva
