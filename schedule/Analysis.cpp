// The Extra Payment and Refinancing models, on schedules the driver solves.
#include "schedule/Analysis.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "calendar/CDate.h"
#include "engine/Rounding.h"
#include "engine/RowSums.h"
#include "engine/TimeValue.h"
#include "schedule/AmorTableItem.h"
#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

using Model = AnalysisPlan::Model;
using Kind = AnalysisFigure::Kind;
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct ModelName {
    Model model;
    const char* name;
    const char* label;
};
constexpr ModelName kModels[] = {{Model::None, "none", "None"},
                                 {Model::Comparison, "compare", "Loan Comparison"},
                                 {Model::Refinancing, "refinance", "Refinancing"},
                                 {Model::Consolidation, "consolidate", "Debt Consolidation"},
                                 {Model::ExtraPayment, "extra-payment", "Extra Payment"}};

const ModelName& modelEntry(Model m) {
    for (const ModelName& e : kModels)
        if (e.model == m)
            return e;
    return kModels[0];
}

std::string text(double v, int decimals) {
    return fixedText(v, decimals);
}

// "payment 12" as a sentence names it.
std::string paymentWord(long k) {
    return "payment " + std::to_string(k);
}

// The keep side of the rows [from, n) of a solved schedule.
AnalysisSide sideOf(const loanTable& t, std::uint32_t from, double payment, std::int32_t firstDate,
                    std::int32_t frequency) {
    AnalysisSide s;
    s.frequency = frequency;
    s.payment = payment;
    s.payments = long(t.count) - long(from);
    s.firstPaymentDate = firstDate;
    s.startingBalance = from < t.count ? t.BegBalance[from] : 0;
    RunningSum interest, paid;
    s.balances.reserve(std::size_t(s.payments));
    for (std::uint32_t r = from; r < t.count; ++r) {
        interest.add(t.InterestPaid[r]);
        paid.add(t.PaymentAmount[r]);
        s.balances.push_back(t.PrincipalDue[r] + t.InterestDue[r]);
    }
    s.totalInterest = interest.value();
    s.totalPayments = paid.value();
    CDate last = CDate::fromJulianDay(firstDate);
    if (s.payments > 0)
        last.AddTimePeriod(frequency, s.payments - 1);
    s.payoffDate = last.JulianDay();
    return s;
}

// The date of payment k (from 1) of a schedule whose payment 1 falls on `first`.
std::int32_t paymentDate(std::int32_t first, std::int32_t frequency, long k) {
    return CDate::fromJulianDay(first).AddTimePeriod(frequency, k - 1).JulianDay();
}

AnalysisFigure figure(const char* label, const char* json, Kind kind, double value,
                      std::string none = {}) {
    return AnalysisFigure{label, json, kind, value, std::move(none)};
}

// The extra paid on top of payment k (from 1).
class Extras {
public:
    Extras(const AnalysisPlan& p, long n) : extra_(std::size_t(n), 0.0) {
        const long last = p.extraCount == 0 ? n : std::min(n, p.extraStart - 1 + p.extraCount);
        if (p.extra != 0)
            for (long k = std::max(1L, p.extraStart); k <= last; ++k)
                extra_[std::size_t(k - 1)] = p.extra;
        for (const LumpSum& l : p.lumps)
            if (l.payment >= 1 && l.payment <= n)
                extra_[std::size_t(l.payment - 1)] += l.amount;
    }
    double at(long r) const { return extra_[std::size_t(r)]; }

private:
    std::vector<double> extra_;
};

std::string extraProblem(const AnalysisPlan& p, const ::loan& l, long n) {
    if (l.ComputeMethod == ::loan::kRuleOf78)
        return "Extra payments need the Actuarial or the U.S. Rule method: the Rule of 78 fixes "
               "each payment's interest in advance.";
    if ((p.extra != 0 || p.lumps.empty()) && p.extraStart > n)
        return "The extra payments start at " + paymentWord(p.extraStart) +
               ", past the last payment, " + paymentWord(n) + ".";
    for (const LumpSum& lump : p.lumps)
        if (lump.payment > n)
            return "The lump sum on " + paymentWord(lump.payment) +
                   " falls past the last payment, " + paymentWord(n) + ".";
    return {};
}

// The periodic rate of row r of a schedule, as its interest over its balance (row 0, with its odd
// first period, is never asked: a new schedule starts on the same balance).
double rowRate(const loanTable& t, std::uint32_t r) {
    return t.BegBalance[r] != 0 ? t.AccruedInterest[r] / t.BegBalance[r] : 0;
}

// The periodic rate of each row of the keep schedule after the first. Exact figures: the row's
// interest over its balance. Under a rounding policy each row's interest is rounded, so the rate
// is the one the policy accrues at: the row's annual rate per period, or under daily accrual the
// annual rate times the row's days over the policy's basis.
std::vector<double> rowRates(const AmortizeResult& keep, const RoundingPolicy& policy) {
    const loanTable& t = keep.table;
    const ::loan& l = keep.loan;
    std::vector<double> rates(t.count, 0.0);
    CDate interestStart = l.LoanStartDate;
    interestStart += l.PrePaidIntDays;
    long before = interestStart.JulianDay();
    for (std::uint32_t r = 0; r < t.count; ++r) {
        const double annual = r < keep.annualRates.size() ? keep.annualRates[r] : l.NomAnRate;
        CDate date = l.PaymentStartDate;
        date.AddTimePeriod(l.NPPerYear, long(r));
        const long day = std::max(before, long(date.JulianDay()));
        if (policy.exact())
            rates[r] = rowRate(t, r);
        else if (policy.accrual == RoundingPolicy::Accrual::Daily)
            rates[r] = annual * yearFraction(before, day, policy.basis);
        else
            rates[r] = PeriodicInterest(annual, l.NPPerYear, l.CompoundPerYear, l.Years);
        before = day;
    }
    return rates;
}

// What the rows [k, n) of a schedule of periodic rates `rates` do to a balance and to its
// payments by the end: the balance b standing before row k grows to b * growth[k], and the rows'
// payments, scaled by f, take f * paid[k] of it away (no interest carried). The later regular
// payments after an extra are scaled by the f that leaves the ending balance.
struct Suffix {
    std::vector<double> growth, paid;
    Suffix(const loanTable& t, const std::vector<double>& rates)
        : growth(t.count + 1, 1.0), paid(t.count + 1, 0.0) {
        for (std::uint32_t r = t.count; r-- > 1;) {
            const double g = 1 + rates[r];
            growth[r] = growth[r + 1] * g;
            paid[r] = paid[r + 1] + t.PaymentAmount[r] * growth[r + 1];
        }
    }
};

// The rows of `keep` walked again with the extras, rounded as `policy` rounds. Rows stay the
// keep's until the first extra; after it, each row's interest is its balance at the row's rate
// (`rates`), rounded as the policy rounds interest, a re-solved regular payment is rounded as it
// rounds the payment, and a policy of cents keeps the balance in cents.
loanTable extraRows(const loanTable& keep, const std::vector<double>& rates, const Extras& extras,
                    AnalysisPlan::Effect effect, const RoundingPolicy& policy, bool usRule,
                    double fv, double& totalExtra, double& scale) {
    const std::uint32_t n = keep.count;
    const bool lower = effect == AnalysisPlan::Effect::LowerPayment;
    const bool inCents = policy.payment != RoundingPolicy::Payment::Exact &&
                         policy.interest != RoundingPolicy::Interest::Exact;
    std::optional<Suffix> suffix;
    if (lower)
        suffix.emplace(keep, rates);
    loanTable t(n);
    double b = n > 0 ? keep.BegBalance[0] : 0, carried = 0, f = 1;
    bool diverged = false;
    RunningSum extraPaid;
    std::uint32_t rows = 0;
    for (std::uint32_t r = 0; r < n; ++r) {
        const double h =
            diverged && r > 0 ? roundInterest(b * rates[r], policy) : keep.AccruedInterest[r];
        const double owed = carried + h;
        const double regular =
            f == 1 ? keep.PaymentAmount[r] : roundPayment(keep.PaymentAmount[r] * f, policy);
        const double extra = extras.at(long(r));
        const double settle = b + owed - fv;
        double m = regular + extra;
        const bool last = r + 1 == n || (m >= settle && (extra != 0 || diverged));
        if (last && (diverged || extra != 0))
            m = settle;
        extraPaid.add(std::max(0.0, std::min(extra, m - regular)));
        const double principal = writeRow(t, r, b, h, m, usRule, carried);
        b = inCents ? cents(b - principal) : b - principal;
        t.PrincipalDue[r] = b;
        ++rows;
        if (extra != 0)
            diverged = true;
        if (last)
            break;
        if (lower && extra != 0 && suffix->paid[r + 1] != 0)
            f = std::max(0.0, (b * suffix->growth[r + 1] - fv) / suffix->paid[r + 1]);
    }
    if (!diverged) {
        t = keep;
        rows = n;
    }
    loanTable out(rows);
    for (auto [to, from] : {std::pair{&out.BegBalance, &t.BegBalance},
                            {&out.AccruedInterest, &t.AccruedInterest},
                            {&out.PaymentAmount, &t.PaymentAmount},
                            {&out.InterestPaid, &t.InterestPaid},
                            {&out.PrincipalPaid, &t.PrincipalPaid},
                            {&out.InterestDue, &t.InterestDue},
                            {&out.PrincipalDue, &t.PrincipalDue}})
        std::copy_n(from->begin(), rows, to->begin());
    finishRows(out);
    totalExtra = extraPaid.value();
    scale = f;
    return out;
}

// Whole months from one date to a later one, by calendar month.
long monthsBetween(std::int32_t from, std::int32_t to) {
    const CDate a = CDate::fromJulianDay(from), b = CDate::fromJulianDay(to);
    return (long(b.Year) * 12 + b.Month) - (long(a.Year) * 12 + a.Month);
}

AnalysisResult extraPayment(const AmortizeResult& keepRun, const ScheduleInputs& in,
                            const AnalysisPlan& p) {
    AnalysisResult out;
    const loanTable& keep = keepRun.table;
    const ::loan& l = keepRun.loan;
    const long n = long(keep.count);
    out.message = extraProblem(p, l, n);
    if (!out.ok())
        return out;
    out.frequency = l.NPPerYear;
    out.keep = sideOf(keep, 0, l.PerPayment, in.paymentStartDate, out.frequency);
    double totalExtra = 0, scale = 1;
    out.schedule =
        extraRows(keep, rowRates(keepRun, in.rounding), Extras(p, n), p.effect, in.rounding,
                  l.ComputeMethod == ::loan::kUSRule, l.FV, totalExtra, scale);
    const double payment =
        scale == 1 ? l.PerPayment : roundPayment(l.PerPayment * scale, in.rounding);
    out.fresh = sideOf(out.schedule, 0, payment, in.paymentStartDate, out.frequency);
    const AnalysisSide &k = out.keep, &f = out.fresh;
    out.figures = {
        figure("Interest saved", "interestSaved", Kind::Amount, k.totalInterest - f.totalInterest),
        figure("Payments saved", "paymentsSaved", Kind::Count, double(k.payments - f.payments)),
        figure("Months saved", "monthsSaved", Kind::Count,
               double(monthsBetween(f.payoffDate, k.payoffDate))),
        figure("New payoff date", "payoffDate", Kind::Date, double(f.payoffDate)),
        figure("New regular payment", "newPayment", Kind::Amount, f.payment),
        figure("Total extra paid", "totalExtra", Kind::Amount, totalExtra),
    };
    return out;
}

// The new loan of a refinancing: the document's loan with its method, frequencies and basis, a
// plain schedule starting at payment K's date (at the loan's own dates for K = 0).
::loan newLoan(const ::loan& l, const ScheduleInputs& in, const AnalysisPlan& p, double amount,
               std::int32_t& paymentStart) {
    ::loan nl = l;
    if (p.refinanceAfter > 0) {
        const std::int32_t start = paymentDate(in.paymentStartDate, l.NPPerYear, p.refinanceAfter);
        paymentStart = paymentDate(start, l.NPPerYear, 2);
        nl.LoanStartDate = CDate::fromJulianDay(start);
        nl.PaymentStartDate = CDate::fromJulianDay(paymentStart);
    } else {
        paymentStart = in.paymentStartDate;
    }
    nl.PrePaidIntDays = 0;
    nl.PV = amount;
    nl.NomAnRate = p.newRate;
    nl.FV = 0;
    nl.PerPayment = 0;
    nl.Years = double(p.newPayments) / nl.NPPerYear;
    nl.TotalPayPeriods = std::int32_t(p.newPayments);
    nl.SFlag = ::loan::kSolveType(::loan::kSolvePayment | (l.SFlag & ::loan::kAdvance));
    return nl;
}

// The first month m (from 1) at which `ahead(m)` holds, over `months`; NaN for none.
template <class F> double firstMonth(long months, F&& ahead) {
    for (long m = 1; m <= months; ++m)
        if (ahead(m))
            return double(m);
    return kNone;
}

AnalysisResult refinancing(const AmortizeResult& keepRun, const ScheduleInputs& in,
                           const AnalysisPlan& p, ComputeControl* control) {
    AnalysisResult out;
    const loanTable& keep = keepRun.table;
    const ::loan& l = keepRun.loan;
    const long n = long(keep.count);
    if (p.refinanceAfter < 0 || p.refinanceAfter >= n) {
        out.message = "Refinance After Payment must be a payment of the schedule: a whole number "
                      "from 0 to " +
                      std::to_string(n - 1) + ".";
        return out;
    }
    if (p.newPayments < 1 || p.newPayments > ::loan::kMaxPayments) {
        out.message = "The new loan's number of payments must be a whole number from 1 to " +
                      std::to_string(::loan::kMaxPayments) + ".";
        return out;
    }
    if (p.financeCosts && p.newPoints >= 100) {
        out.message = "Points of 100 or more leave nothing of a loan that finances them.";
        return out;
    }
    const auto k = std::uint32_t(p.refinanceAfter);
    const double balance =
        k == 0 ? keep.BegBalance[0] : keep.PrincipalDue[k - 1] + keep.InterestDue[k - 1];
    const double points = p.newPoints / 100;
    const double amount = p.financeCosts ? (balance + p.cashOut + p.closingCosts) / (1 - points)
                                         : balance + p.cashOut;
    const double costs = p.closingCosts + points * amount;
    const double cashPaid = p.financeCosts ? 0 : costs;
    std::int32_t start = 0;
    MemoryLatch latch;
    ScheduleInputs newInputs(0, 0, 0);
    const ::loan nl = newLoan(l, in, p, amount, start);
    newInputs.paymentStartDate = start;
    newInputs.rounding = in.rounding;
    AmortizeResult fresh = amortizeLoan(nl, newInputs, false, latch, nullptr, control);
    if (fresh.status != SolveStatus::Solved) {
        out.message = "No payment solves the new loan: " + fresh.message;
        return out;
    }
    out.frequency = l.NPPerYear;
    const std::int32_t keepFirst = paymentDate(in.paymentStartDate, out.frequency, long(k) + 1);
    const double keepPayment = k < keep.count ? keep.PaymentAmount[k] : 0;
    out.keep = sideOf(keep, k, k == 0 ? l.PerPayment : keepPayment, keepFirst, out.frequency);
    out.schedule = std::move(fresh.table);
    out.fresh = sideOf(out.schedule, 0, fresh.loan.PerPayment, start, out.frequency);

    const AnalysisSide &kp = out.keep, &np = out.fresh;
    auto pay = [](const loanTable& t, std::uint32_t from, long m) {
        const std::uint32_t r = from + std::uint32_t(m - 1);
        return r < t.count ? t.PaymentAmount[r] : 0.0;
    };
    auto owed = [](const AnalysisSide& s, long m) {
        return m <= s.payments ? s.balances[std::size_t(m - 1)] : 0.0;
    };
    const long months = std::max(kp.payments, np.payments);
    const double saving = pay(keep, k, 1) - pay(out.schedule, 0, 1);
    std::vector<double> summed(std::size_t(months) + 1, 0.0), discounted(summed);
    RunningSum sum, pv;
    const double d = p.discountRate / out.frequency;
    double factor = 1;
    for (long m = 1; m <= months; ++m) {
        const double s = pay(keep, k, m) - pay(out.schedule, 0, m);
        factor /= 1 + d;
        summed[std::size_t(m)] = sum.add(s);
        discounted[std::size_t(m)] = pv.add(s * factor);
    }
    const bool saves = saving > 0;
    const std::string none = saves ? "not within the loans' terms" : "the payment does not fall";
    auto breakEven = [&](auto&& ahead) { return saves ? firstMonth(months, ahead) : kNone; };
    const double simple = saves ? std::ceil(costs / saving) : kNone;
    const double cumulative = breakEven([&](long m) { return summed[std::size_t(m)] >= costs; });
    const double presentValue =
        breakEven([&](long m) { return discounted[std::size_t(m)] >= costs; });
    const double net = breakEven([&](long m) {
        return discounted[std::size_t(m)] + (owed(kp, m) - owed(np, m)) + p.cashOut - cashPaid >= 0;
    });
    out.figures = {
        figure("New loan amount", "newAmount", Kind::Amount, amount),
        figure("Points and closing costs", "costs", Kind::Amount, costs),
        figure("Paid in cash", "cashPaid", Kind::Amount, cashPaid),
        figure("Payment saving", "paymentSaving", Kind::Amount, saving),
        figure("Simple break-even month", "breakEvenSimple", Kind::Count, simple, none),
        figure("Cumulative break-even month", "breakEvenCumulative", Kind::Count, cumulative, none),
        figure("Present-value break-even month", "breakEvenPresentValue", Kind::Count, presentValue,
               none),
        figure("Net break-even month", "breakEvenNet", Kind::Count, net, none),
        figure("Lifetime saving", "lifetimeSaving", Kind::Amount,
               kp.totalPayments - np.totalPayments - cashPaid + p.cashOut),
    };
    return out;
}

// Loan Comparison: this loan and `others` over the horizon, "new" the cheapest of the others.
AnalysisResult comparison(const AmortizeResult& keepRun, const ScheduleInputs& in,
                          const AnalysisPlan& p, std::span<const ComparedLoan> others) {
    AnalysisResult out;
    if (others.empty() || others.size() >= kMaxComparedLoans) {
        out.message = "A comparison sets this loan beside one to three other loans; " +
                      std::to_string(others.size()) + (others.size() == 1 ? " is" : " are") +
                      " given.";
        return out;
    }
    std::vector<ComparedLoan> loans{{"This loan", keepRun.loan, in}};
    loans.insert(loans.end(), others.begin(), others.end());
    ComparisonResult r = compareLoans(loans, p.comparisonTerms());
    if (!r.ok) {
        out.message = r.message;
        return out;
    }
    std::size_t best = 1;
    for (std::size_t k = 2; k < r.loans.size(); ++k)
        if (r.loans[k].presentValueOfCost < r.loans[best].presentValueOfCost)
            best = k;
    const ::loan& l = keepRun.loan;
    out.keep = sideOf(keepRun.table, 0, l.PerPayment, in.paymentStartDate, l.NPPerYear);
    LoanCost& cheapest = r.loans[best];
    out.frequency = cheapest.frequency;
    out.schedule = std::move(cheapest.schedule);
    out.fresh =
        sideOf(out.schedule, 0, cheapest.payment, loans[best].inputs.paymentStartDate, out.frequency);
    // The schedules the answer does not show are not kept with it.
    for (LoanCost& c : r.loans)
        c.schedule = loanTable(0);
    for (const ComparedLoan& c : loans)
        out.columns.push_back(c.name);
    out.table = r.figures();
    out.figures = {
        figure("Cheapest to the horizon", "cheapest", Kind::Count, double(r.cheapest + 1)),
        figure("New: the cheapest other loan", "newLoan", Kind::Count, double(best + 1)),
    };
    out.compared = std::move(r);
    return out;
}

// Debt Consolidation: the debts kept against the loan with their sum as its amount.
AnalysisResult consolidation(const AmortizeResult& keepRun, const ScheduleInputs& in,
                             const AnalysisPlan& p) {
    AnalysisResult out;
    const ConsolidationTerms terms = p.consolidationTerms();
    ConsolidationResult r = consolidateDebts(terms, keepRun.loan, in);
    if (!r.ok) {
        out.message = r.message;
        return out;
    }
    AnalysisSide& k = out.keep;
    k.payment = r.keep.payment;
    k.payments = r.keep.payments;
    k.totalInterest = r.keep.totalInterest;
    k.totalPayments = r.keep.totalPaid;
    k.firstPaymentDate = in.paymentStartDate;
    k.payoffDate = paymentDate(in.paymentStartDate, 12, std::max(1L, k.payments));
    for (const Debt& d : terms.debts)
        k.startingBalance += d.balance;
    k.balances = std::move(r.keepBalances);
    out.frequency = keepRun.loan.NPPerYear;
    out.schedule = std::move(r.schedule);
    out.fresh = sideOf(out.schedule, 0, r.consolidated.payment, in.paymentStartDate, out.frequency);
    out.columns = {"Keep", "New"};
    out.table = r.figures();
    out.figures = {
        figure("New loan amount", "newAmount", Kind::Amount, consolidationAmount(terms)),
        figure("Cost saved", "costSaved", Kind::Amount, r.costSaved),
    };
    out.consolidated = std::move(r);
    return out;
}

} // namespace

const char* analysisModelName(Model model) {
    return modelEntry(model).name;
}

const char* analysisModelLabel(Model model) {
    return modelEntry(model).label;
}

bool analysisModelByName(std::string_view name, Model& model) {
    for (const ModelName& e : kModels)
        if (name == e.name) {
            model = e.model;
            return true;
        }
    return false;
}

bool analysisAnswers(Model model) {
    return model != Model::None;
}

const char* analysisEffectName(AnalysisPlan::Effect effect) {
    return effect == AnalysisPlan::Effect::LowerPayment ? "payment" : "term";
}

bool analysisEffectByName(std::string_view name, AnalysisPlan::Effect& effect) {
    if (name != "term" && name != "payment")
        return false;
    effect =
        name == "term" ? AnalysisPlan::Effect::ShorterTerm : AnalysisPlan::Effect::LowerPayment;
    return true;
}

std::string lumpSumsText(const std::vector<LumpSum>& lumps) {
    std::string s;
    for (const LumpSum& l : lumps) {
        if (!s.empty())
            s += ", ";
        s += std::to_string(l.payment) + ":" +
             text(l.amount, l.amount == std::floor(l.amount) ? 0 : 3);
    }
    return s;
}

bool parseLumpSum(std::string_view s, LumpSum& lump) {
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos)
        return false;
    long k = 0;
    double amount = 0;
    const char* end = s.data() + s.size();
    const auto [kEnd, kError] = std::from_chars(s.data(), s.data() + colon, k);
    const auto [aEnd, aError] = std::from_chars(s.data() + colon + 1, end, amount);
    if (kError != std::errc() || kEnd != s.data() + colon || aError != std::errc() || aEnd != end ||
        k < 1 || k > ::loan::kMaxPayments || !(amount >= 0) || amount > entryrange::kMaxAmount)
        return false;
    lump = {k, amount};
    return true;
}

bool parseLumpSums(std::string_view s, std::vector<LumpSum>& lumps) {
    std::vector<LumpSum> read;
    std::size_t at = 0;
    while (at < s.size()) {
        const std::size_t end = std::min(s.find_first_of(", ", at), s.size());
        if (end > at) {
            LumpSum lump;
            if (!parseLumpSum(s.substr(at, end - at), lump))
                return false;
            read.push_back(lump);
        }
        at = end + 1;
    }
    lumps = std::move(read);
    return true;
}

AnalysisResult runAnalysis(const ::loan& l, const ScheduleInputs& in, const AnalysisPlan& plan,
                           ComputeControl* control, std::span<const ComparedLoan> others) {
    MemoryLatch latch;
    return runAnalysis(amortizeLoan(l, in, false, latch, nullptr, control), in, plan, control,
                       others);
}

AnalysisResult runAnalysis(const AmortizeResult& keep, const ScheduleInputs& in,
                           const AnalysisPlan& plan, ComputeControl* control,
                           std::span<const ComparedLoan> others) {
    AnalysisResult out;
    if (!analysisAnswers(plan.model))
        out.message = "No analysis model is chosen.";
    else if (keep.status != SolveStatus::Solved)
        out.message = "The loan does not solve: " + keep.message;
    else
        switch (plan.model) {
        case Model::ExtraPayment:
            out = extraPayment(keep, in, plan);
            break;
        case Model::Refinancing:
            out = refinancing(keep, in, plan, control);
            break;
        case Model::Comparison:
            out = comparison(keep, in, plan, others);
            break;
        default:
            out = consolidation(keep, in, plan);
        }
    out.model = plan.model;
    return out;
}

std::string analysisFigureText(const AnalysisFigure& f) {
    if (!f.known())
        return "None: " + f.none;
    switch (f.kind) {
    case Kind::Amount:
        return groupedAmount(text(f.value, kAmountDecimals));
    case Kind::Count:
        return text(f.value, 0);
    case Kind::Date: {
        char cell[AmorTableItem::kCellSize];
        formatDate(cell, CDate::fromJulianDay(long(f.value)));
        std::string s = cell;
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }
    }
    return {};
}

std::vector<AnalysisSideLine> analysisSideLines(const AnalysisResult& r) {
    std::vector<AnalysisSideLine> lines;
    auto add = [&](const char* label, Kind kind, double keep, double fresh) {
        lines.push_back({label, analysisFigureText(figure("", "", kind, keep)),
                         analysisFigureText(figure("", "", kind, fresh))});
    };
    add("Regular payment", Kind::Amount, r.keep.payment, r.fresh.payment);
    add("Payments", Kind::Count, double(r.keep.payments), double(r.fresh.payments));
    add("Total interest", Kind::Amount, r.keep.totalInterest, r.fresh.totalInterest);
    add("Total of payments", Kind::Amount, r.keep.totalPayments, r.fresh.totalPayments);
    add("Last payment", Kind::Date, double(r.keep.payoffDate), double(r.fresh.payoffDate));
    return lines;
}

AnalysisGrid analysisGrid(const AnalysisResult& r) {
    AnalysisGrid grid;
    if (!r.ok())
        return grid;
    const bool table = !r.columns.empty();
    grid.titles.push_back("");
    if (table)
        grid.titles.insert(grid.titles.end(), r.columns.begin(), r.columns.end());
    else
        grid.titles.insert(grid.titles.end(), {"Keep", "New"});
    if (table)
        for (const FigureRow& f : r.table) {
            std::vector<std::string>& line = grid.lines.emplace_back(1, f.label);
            for (double v : f.values)
                line.push_back(figureValueText(f.kind, v));
            line.resize(grid.titles.size());
        }
    else
        for (const AnalysisSideLine& s : analysisSideLines(r))
            grid.lines.push_back({s.label, s.keep, s.fresh});
    for (const AnalysisFigure& f : r.figures) {
        std::vector<std::string>& line = grid.lines.emplace_back(grid.titles.size());
        line.front() = f.label;
        line.back() = analysisFigureText(f);
    }
    return grid;
}

std::string analysisText(const AnalysisResult& r) {
    std::string out = std::string("Analysis:          ") + analysisModelLabel(r.model) + '\n';
    if (!r.ok())
        return out + r.message + '\n';
    struct Line {
        std::string label, keep, fresh;
    };
    std::vector<Line> lines{{"", "Keep", "New"}};
    for (const AnalysisSideLine& s : analysisSideLines(r))
        lines.push_back({s.label + ":", s.keep, s.fresh});
    for (const AnalysisFigure& f : r.figures)
        lines.push_back({f.label + ":", analysisFigureText(f), ""});
    // The figures right-aligned in two columns past the longest label.
    std::size_t labels = 15, keeps = 16, news = 18;
    for (const Line& l : lines) {
        labels = std::max(labels, l.label.size());
        keeps = std::max(keeps, l.keep.size() + 1);
        news = std::max(news, l.fresh.size() + 2);
    }
    for (const Line& l : lines) {
        std::string text = l.label;
        text.append(labels + keeps - l.label.size() - l.keep.size(), ' ');
        text += l.keep;
        if (!l.fresh.empty()) {
            text.append(news - l.fresh.size(), ' ');
            text += l.fresh;
        }
        out += text + '\n';
    }
    return out;
}

} // namespace amortiva
