// Entry, choice and unknown procedures of a loan document, free of any widget.
#include "document/DocumentState.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "codes/CommandCodes.h"
#include "document/LoanFields.h"
#include "engine/StructuredSchedule.h"
#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

bool inRange(FieldId id, double v) {
    return inFieldRange(field(id), v);
}

} // namespace

bool valpv(double v) {
    return inRange(FieldId::Amount, v);
}
bool valapr(double v) {
    return inRange(FieldId::Rate, v);
}
bool valpp(double v) {
    return inRange(FieldId::Payment, v);
}
bool valnp(double v) {
    // Only the low end: more payments than a schedule holds are told apart (TooManyPayments).
    return v >= field(FieldId::Payments).range.low;
}
bool valnap(double v) {
    return inRange(FieldId::Points, v);
}
bool valeb(double v) {
    return inRange(FieldId::EndingBalance, v);
}
bool valoc(double v) {
    return inRange(FieldId::OtherCharges, v);
}
bool valpi(double v) {
    const FieldRange& r = field(FieldId::PrepaidDays).range;
    return v >= r.low && v <= r.high;
}

bool datesInOrder(std::int32_t loanStart, std::int32_t paymentStart) {
    return paymentStart >= loanStart;
}

bool prepaidDaysFit(long long days, std::int32_t loanStart, std::int32_t paymentStart) {
    return days >= 0 && days <= std::int64_t(paymentStart) - loanStart;
}

std::string prepaidDaysLimit(std::int32_t loanStart, std::int32_t paymentStart) {
    return "must not exceed the " + std::to_string(std::int64_t(paymentStart) - loanStart) +
           " days between the loan start and the payment start";
}

namespace {

struct EntryInfo {
    std::uint32_t code;
    std::uint32_t bit;
    bool (*validator)(double);
};

constexpr EntryInfo kEntries[] = {
    {code::LBen, calcbit::kLoanAmount, valpv},  {code::ARen, calcbit::kRate, valapr},
    {code::PPen, calcbit::kPayment, valpp},     {code::NPen, calcbit::kPayments, valnp},
    {code::POen, calcbit::kPoints, valnap},     {code::EBen, calcbit::kEndingBalance, valeb},
    {code::LSen, calcbit::kLoanStart, nullptr}, {code::PSen, calcbit::kPaymentStart, nullptr},
    {code::PIen, calcbit::kPrepaidDays, valpi},
    // Optional, 0 unless given: no bit of its own holds back the calculation.
    {code::OCen, 0, valoc},
};

const EntryInfo* findEntry(std::uint32_t c) {
    for (const auto& e : kEntries)
        if (e.code == c)
            return &e;
    return nullptr;
}

// Whether a refused value lies beyond the top of its entry's range (or is no finite number),
// rather than at its low end.
bool aboveRange(std::uint32_t c, double v) {
    if (!std::isfinite(v))
        return true;
    const LoanField* f = findEntryField(c);
    return f && f->kind != FieldKind::Date && c != code::NPen && aboveFieldRange(*f, v);
}

constexpr Choice kMethods[] = {
    {code::SMac, "Actuarial", ::loan::kActuarial, "Method = Actuarial", "actuarial"},
    {code::SMsi, "U.S. Rule", ::loan::kUSRule, "Method = U.S. Rule", "us-rule"},
    {code::SM78, "Rule of 78", ::loan::kRuleOf78, "Method = Rule of 78", "rule-of-78"},
};

constexpr std::int32_t kBasisCount = -1;

constexpr Choice kCompounding[] = {
    {code::COan, "Annual", 1, "Compound Freq. = Annual", "annual"},
    {code::COse, "Semiannual", 2, "Compound Freq. = Semiannual", "semiannual"},
    {code::COfm, "Every Four Months", 3, "Compound Freq. = Every Four Months", "every-four-months"},
    {code::COqu, "Quarterly", 4, "Compound Freq. = Quarterly", "quarterly"},
    {code::CObm, "Bimonthly", 6, "Compound Freq. = Bimonthly", "bimonthly"},
    {code::COmo, "Monthly", 12, "Compound Freq. = Monthly", "monthly"},
    {code::COfo, "Every Four Weeks", 13, "Compound Freq. = Every Four Weeks", "every-four-weeks"},
    {code::COha, "Every Half Month", 24, "Compound Freq. = Every half month", "every-half-month"},
    {code::CObw, "Biweekly", 26, "Compound Freq. = Biweekly", "biweekly"},
    {code::COwe, "Weekly", 52, "Compound Freq. = Weekly", "weekly"},
    {code::COda, "Daily", kBasisCount, "Compound Freq. = Daily", "daily"},
    {code::COco, "Continuous", 0, "Compound Freq. = Continuous", "continuous"},
};

constexpr Choice kPaymentFrequency[] = {
    {code::PAan, "Annual", 1, "Payment Freq. = Annual", "annual"},
    {code::PAse, "Semiannual", 2, "Payment Freq. = Semiannual", "semiannual"},
    {code::PAfm, "Every Four Months", 3, "Payment Freq. = Every Four Months", "every-four-months"},
    {code::PAqu, "Quarterly", 4, "Payment Freq. = Quarterly", "quarterly"},
    {code::PAbm, "Bimonthly", 6, "Payment Freq. = Bimonthly", "bimonthly"},
    {code::PAmo, "Monthly", 12, "Payment Freq. = Monthly", "monthly"},
    {code::PAfo, "Every Four Weeks", 13, "Payment Freq. = Every Four Weeks", "every-four-weeks"},
    {code::PAha, "Every Half Month", 24, "Payment Freq. = Every half month", "every-half-month"},
    {code::PAbw, "Biweekly", 26, "Payment Freq. = Biweekly", "biweekly"},
    {code::PAwe, "Weekly", 52, "Payment Freq. = Weekly", "weekly"},
    {code::PAda, "Daily", kBasisCount, "Payment Freq. = Daily", "daily"},
};

constexpr Choice kBasis[] = {
    {code::D360, "360", 360, "Day Count Basis = 360", "360"},
    {code::D364, "364", 364, "Day Count Basis = 364", "364"},
    {code::D365, "365", 365, "Day Count Basis = 365", "365"},
    {code::D366, "366", 366, "Day Count Basis = 366", "366"},
};

constexpr UnknownChoice kUnknowns[] = {
    {code::SUpa, "Payment Amount", ::loan::kSolvePayment, calcbit::kPayment, "payment"},
    {code::SUar, "Annual Interest Rate", ::loan::kSolveRate, calcbit::kRate, "rate"},
    {code::SUpp, "Number of Payments", ::loan::kSolveTerm, calcbit::kPayments, "payments"},
    {code::SUla, "Loan Amount", ::loan::kSolvePV, calcbit::kLoanAmount, "amount"},
    {code::SUeb, "Ending Balance", ::loan::kSolveFV, calcbit::kEndingBalance, "ending-balance"},
};

} // namespace

std::uint32_t entryBit(std::uint32_t entryCode) {
    const EntryInfo* e = findEntry(entryCode);
    return e ? e->bit : 0;
}

std::string entryRangeText(std::uint32_t c) {
    if (c == code::PIen)
        return "a whole number from 0 to the days between the loan start and the payment start";
    const LoanField* f = findEntryField(c);
    return f && f->kind != FieldKind::Date ? fieldRangeText(*f) : "";
}

std::string entryName(std::uint32_t c) {
    switch (c) {
    case code::LBen:
        return "the loan amount";
    case code::ARen:
        return "the annual percentage rate";
    case code::PPen:
        return "the periodic payment";
    case code::NPen:
        return "the number of payments";
    case code::POen:
        return "the number of points paid";
    case code::EBen:
        return "the ending balance";
    case code::LSen:
        return "the loan start date";
    case code::PSen:
        return "the payment start date";
    case code::PIen:
        return "the prepaid interest days";
    case code::OCen:
        return "the other prepaid finance charges";
    default:
        return "";
    }
}

std::string entryRangeMessage(std::uint32_t c) {
    std::string what = entryName(c);
    if (what.empty() || c == code::LSen || c == code::PSen)
        return "";
    what[0] = 'T';
    std::string text = what + " must be " + entryRangeText(c);
    if (c == code::ARen)
        text += " %";
    return text + '.';
}

std::span<const Choice> choices(ChoiceGroup group) {
    switch (group) {
    case ChoiceGroup::Method:
        return kMethods;
    case ChoiceGroup::Compounding:
        return kCompounding;
    case ChoiceGroup::PaymentFrequency:
        return kPaymentFrequency;
    case ChoiceGroup::Basis:
        return kBasis;
    }
    return {};
}

const Choice* findChoice(std::uint32_t c, ChoiceGroup* group) {
    for (ChoiceGroup g : {ChoiceGroup::Method, ChoiceGroup::Compounding,
                          ChoiceGroup::PaymentFrequency, ChoiceGroup::Basis})
        for (const Choice& item : choices(g))
            if (item.code == c) {
                if (group)
                    *group = g;
                return &item;
            }
    return nullptr;
}

const Choice* findChoiceByName(ChoiceGroup group, std::string_view name) {
    for (const Choice& item : choices(group))
        if (name == item.name)
            return &item;
    return nullptr;
}

bool offeredSetting(ChoiceGroup group, std::int32_t value) {
    for (const Choice& item : choices(group)) {
        if (item.value == value)
            return true;
        if (item.value == kBasisCount && offeredSetting(ChoiceGroup::Basis, value))
            return true;
    }
    return false;
}

std::span<const UnknownChoice> unknownChoices() {
    return kUnknowns;
}

const UnknownChoice* findUnknown(std::uint32_t c) {
    for (const auto& u : kUnknowns)
        if (u.code == c)
            return &u;
    return nullptr;
}

const UnknownChoice* findUnknownByName(std::string_view name) {
    for (const auto& u : kUnknowns)
        if (name == u.name)
            return &u;
    return nullptr;
}

DocumentState::DocumentState(const CDate& today)
    : loan(today.JulianDay(), CDate(today).AddMonth(1).JulianDay(), 365, ::loan::kActuarial),
      LoanStartDate(today.JulianDay()), PaymentStartdate(CDate(today).AddMonth(1).JulianDay()) {}

void DocumentState::refuseEntry(std::uint32_t c) {
    if (const EntryInfo* e = findEntry(c))
        LoanCalculateFlag &= ~e->bit;
}

DocumentState::Entry DocumentState::enterNumber(std::uint32_t c, double value) {
    const EntryInfo* e = findEntry(c);
    if (!e || !e->validator)
        return Entry::Rejected;
    const bool whole = c == code::NPen || c == code::PIen;
    if (!e->validator(value) || (whole && (value != std::floor(value) || value > INT32_MAX))) {
        LoanCalculateFlag &= ~e->bit;
        return aboveRange(c, value) ? Entry::OutOfRange : Entry::Rejected;
    }
    if (c == code::NPen && value > ::loan::kMaxPayments) {
        LoanCalculateFlag &= ~e->bit;
        return Entry::TooManyPayments;
    }
    LoanCalculateFlag |= e->bit;

    if (c == code::POen) {
        PointsPaid = value;
        return Entry::Accepted;
    }
    if (c == code::OCen) {
        OtherCharges = value;
        return Entry::Accepted;
    }
    if (c == code::PIen) {
        PrePaidIntDays = std::int32_t(value);
        loan.setPrePaidIntDays(PrePaidIntDays, false);
        checkPID();
        return Entry::Accepted;
    }

    const bool full = canCalculate();
    switch (c) {
    case code::LBen:
        loan.setPV(value, full);
        break;
    case code::ARen:
        // The rate the loan holds, entered again in percent (a solved rate given back to entry),
        // stays the same double: percent and back could move it by its last bit.
        if (const LoanField& rate = field(FieldId::Rate); value != toGiven(rate, loan.NomAnRate))
            loan.setNomAnRate(fromGiven(rate, value), full);
        else
            loan.setNomAnRate(loan.NomAnRate, full);
        break;
    case code::PPen:
        loan.setPerPayment(value, full);
        break;
    case code::NPen:
        loan.setYears(double(std::int32_t(value)) / loan.NPPerYear, full);
        break;
    case code::EBen:
        loan.setFV(value, full);
        break;
    default:
        break;
    }
    return Entry::Accepted;
}

DocumentState::Entry DocumentState::enterDate(std::uint32_t c, std::int32_t jd, bool valid) {
    const std::uint32_t bit = entryBit(c);
    if (bit != calcbit::kLoanStart && bit != calcbit::kPaymentStart)
        return Entry::Rejected;
    if (!valid) {
        LoanCalculateFlag &= ~bit;
        return Entry::Rejected;
    }
    if (c == code::LSen) {
        LoanStartDate = jd;
        loan.setLoanStartDate(jd, false);
    } else {
        PaymentStartdate = jd;
        loan.setPaymentStartDate(jd, false);
        PaymentStartFollows = false;
    }
    LoanCalculateFlag |= bit;
    if (c == code::LSen)
        followPaymentStart();
    checkDates();
    return Entry::Accepted;
}

void DocumentState::followPaymentStart() {
    if (!PaymentStartFollows || loan.NPPerYear <= 0)
        return;
    CDate next = CDate::fromJulianDay(LoanStartDate);
    next.AddTimePeriod(loan.NPPerYear, 1);
    if (next.Year > 9999)
        return;
    PaymentStartdate = next.JulianDay();
    loan.setPaymentStartDate(PaymentStartdate, false);
    checkDates();
}

std::string DocumentState::planProblem() const {
    if (std::string range = planRangeProblem(Payments, Rates); !range.empty())
        return range;
    return validate(loan, Payments, Rates);
}

void DocumentState::checkDates() {
    if (!datesInOrder(LoanStartDate, PaymentStartdate)) {
        LoanCalculateFlag &= ~(calcbit::kLoanStart | calcbit::kPaymentStart);
    } else {
        if (CDate::fromJulianDay(LoanStartDate).isValid())
            LoanCalculateFlag |= calcbit::kLoanStart;
        if (CDate::fromJulianDay(PaymentStartdate).isValid())
            LoanCalculateFlag |= calcbit::kPaymentStart;
    }
    if (PrePaidIntDays != 0)
        checkPID();
}

void DocumentState::checkPID() {
    if (!prepaidDaysFit(PrePaidIntDays, LoanStartDate, PaymentStartdate))
        LoanCalculateFlag &= ~calcbit::kPrepaidDays;
    else
        LoanCalculateFlag |= calcbit::kPrepaidDays;
}

const Choice* DocumentState::applyChoice(std::uint32_t c, ChoiceGroup* groupOut) {
    ChoiceGroup group;
    const Choice* item = findChoice(c, &group);
    if (!item)
        return nullptr;
    if (groupOut)
        *groupOut = group;
    const std::int32_t count = item->value == kBasisCount ? DayCountBasis : item->value;
    switch (group) {
    case ChoiceGroup::Method:
        ComputeMethod = item->value;
        loan.setComputeMethod(item->value, false);
        break;
    case ChoiceGroup::Compounding:
        loan.setCompoundPerYear(count, false);
        break;
    case ChoiceGroup::PaymentFrequency:
        loan.setNPPerYear(count, false);
        loan.setYears(double(loan.TotalPayPeriods) / count, false);
        followPaymentStart();
        break;
    case ChoiceGroup::Basis:
        DayCountBasis = item->value;
        loan.setDayCountBasis(item->value, false);
        break;
    }
    return item;
}

std::array<std::uint32_t, 4> DocumentState::settingCodes() const {
    auto lookup = [](ChoiceGroup group, std::int32_t value, std::uint32_t other) {
        for (const Choice& c : choices(group))
            if (c.value == value && c.value != kBasisCount)
                return c.code;
        return other;
    };
    return {lookup(ChoiceGroup::Basis, DayCountBasis, code::D365),
            lookup(ChoiceGroup::Method, ComputeMethod, code::SMac),
            lookup(ChoiceGroup::Compounding, loan.CompoundPerYear, code::COda),
            lookup(ChoiceGroup::PaymentFrequency, loan.NPPerYear, code::PAda)};
}

DocumentState::UnknownChange DocumentState::applyUnknown(std::uint32_t c) {
    UnknownChange change;
    const UnknownChoice* u = findUnknown(c);
    if (!u)
        return change;
    const std::int32_t current = std::int32_t(loan.SFlag);
    change.previousFlag = current;
    change.newFlag = u->solveFlag | ::loan::kAdvance;
    if ((current & ~::loan::kAdvance) == u->solveFlag)
        return change;
    loan.setSFlag(::loan::kSolveType(u->solveFlag | (current & ::loan::kAdvance)), false);
    LoanCalculateFlag |= u->bit;
    change.changed = true;
    return change;
}

void DocumentState::rejectEntriesOutOfRange() {
    struct Stored {
        std::uint32_t code;
        double* value;
        std::int32_t unknown; // the solve flag that makes the entry the unknown
    };
    const Stored stored[] = {
        {code::LBen, &loan.PV, ::loan::kSolvePV},
        {code::ARen, &loan.NomAnRate, ::loan::kSolveRate},
        {code::PPen, &loan.PerPayment, ::loan::kSolvePayment},
        {code::EBen, &loan.FV, ::loan::kSolveFV},
        {code::POen, &PointsPaid, 0},
        {code::OCen, &OtherCharges, 0},
    };
    for (const Stored& s : stored) {
        if (s.unknown == loan.unknown())
            continue;
        const EntryInfo* e = findEntry(s.code);
        const double shown = toGiven(*findEntryField(s.code), *s.value);
        if (e->validator(shown))
            continue;
        LoanCalculateFlag &= ~e->bit;
        if (!std::isfinite(*s.value))
            *s.value = 0;
    }
    if (loan.unknown() != ::loan::kSolveTerm &&
        !(loan.TotalPayPeriods >= 1 && loan.TotalPayPeriods <= ::loan::kMaxPayments))
        LoanCalculateFlag &= ~calcbit::kPayments;
    if (!datesInOrder(LoanStartDate, PaymentStartdate))
        LoanCalculateFlag &= ~(calcbit::kLoanStart | calcbit::kPaymentStart);
    else if (!prepaidDaysFit(PrePaidIntDays, LoanStartDate, PaymentStartdate))
        LoanCalculateFlag &= ~calcbit::kPrepaidDays;
    if (PrePaidIntDays < 0)
        LoanCalculateFlag &= ~calcbit::kPrepaidDays;
}

AmortizeResult DocumentState::amortize(bool fill, Latch& latch, std::vector<RowValues>* values,
                                       ComputeControl* control) {
    AmortizeResult result = amortizeLoan(loan, scheduleInputs(), fill, latch, values, control);
    takeSolution(result);
    return result;
}

ScheduleInputs DocumentState::scheduleInputs() const {
    ScheduleInputs in(PaymentStartdate, PointsPaid, PrePaidIntDays, Payments, Rates);
    in.otherCharges = OtherCharges;
    in.rounding = Rounding;
    return in;
}

void DocumentState::takeSolution(const AmortizeResult& result) {
    // The document holds the loan as solved, the unknown's value included; a failed solve
    // leaves it as it was.
    if (result.status == SolveStatus::Solved)
        loan = result.loan;
}

void DocumentState::setStateObserver(StateObserver observer) {
    observer_.report = std::move(observer);
}

void DocumentState::change(bool& flag, bool value, StateChange change) {
    if (flag == value)
        return;
    flag = value;
    if (observer_.report)
        observer_.report(change);
}

void DocumentState::setModified(bool modified) {
    change(state_.modified, modified, StateChange::Modified);
}

void DocumentState::setScheduleCurrent(bool current) {
    change(state_.scheduleCurrent, current, StateChange::ScheduleCurrent);
}

void DocumentState::setResultsOutdated(bool outdated) {
    change(state_.resultsOutdated, outdated, StateChange::ResultsOutdated);
}

void DocumentState::setOpenedUncalculated(bool uncalculated) {
    state_.openedUncalculated = uncalculated;
}

bool DocumentState::reviewResults(const ResultsShown& shown) {
    setResultsOutdated(state_.openedUncalculated ||
                       (shown.entriesChanged && (state_.resultsOutdated ||
                                                 !shown.calculatingThese || shown.progressShown)));
    return state_.resultsOutdated;
}

} // namespace amortiva
