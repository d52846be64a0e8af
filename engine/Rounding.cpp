#include "engine/Rounding.h"

#include <algorithm>
#include <cmath>

#include "engine/RowSums.h"
#include "engine/TimeValue.h"

namespace amortiva {

namespace {

using Policy = RoundingPolicy;

// A difference a double's noise makes in a rounded figure of this size (in units of the
// rounding): far below any figure a payment or an interest has.
constexpr double kNoise = 1e-7;

double roundTo(double amount, double unit, int direction) {
    // Dividing by 100 (not multiplying by 0.01) gives the double nearest the cents figure.
    const double perUnit = unit == 1 ? 1 : 100;
    const double x = amount * perUnit;
    const double r = direction > 0   ? std::ceil(x - kNoise)
                     : direction < 0 ? std::floor(x + kNoise)
                                     : std::round(x);
    return r / perUnit;
}

enum class Kind : std::uint8_t { Level, InterestOnly, FixedPrincipal };

} // namespace

RoundingPolicy presetPolicy(RoundingPreset preset) {
    Policy p;
    switch (preset) {
    case RoundingPreset::Exact:
        break;
    case RoundingPreset::Statement:
        p.payment = Policy::Payment::Nearest, p.interest = Policy::Interest::Nearest;
        break;
    case RoundingPreset::Daily365:
    case RoundingPreset::DailyActual:
        p.payment = Policy::Payment::Nearest, p.interest = Policy::Interest::Nearest;
        p.accrual = Policy::Accrual::Daily;
        p.basis = preset == RoundingPreset::Daily365 ? Policy::Basis::Days365 : Policy::Basis::Actual;
        break;
    case RoundingPreset::UnitUp:
        p.payment = Policy::Payment::Up, p.unit = 1, p.interest = Policy::Interest::Nearest;
        break;
    }
    return p;
}

const char* presetLabel(RoundingPreset preset) {
    switch (preset) {
    case RoundingPreset::Exact:
        return "Exact";
    case RoundingPreset::Statement:
        return "Statement (cents)";
    case RoundingPreset::Daily365:
        return "Daily simple interest 365";
    case RoundingPreset::DailyActual:
        return "Daily actual/actual";
    case RoundingPreset::UnitUp:
        return "Payment rounded up to the unit";
    }
    return "";
}

bool presetOf(const RoundingPolicy& policy, RoundingPreset& preset) {
    for (RoundingPreset p : kRoundingPresets) {
        const Policy q = presetPolicy(p);
        // The basis plays no part with periodic accrual, and nothing does under "Exact".
        const bool same = p == RoundingPreset::Exact
                              ? policy.exact()
                              : q.payment == policy.payment && q.unit == policy.unit &&
                                    q.interest == policy.interest && q.accrual == policy.accrual &&
                                    q.last == policy.last &&
                                    (q.accrual == Policy::Accrual::Periodic ||
                                     q.basis == policy.basis);
        if (same) {
            preset = p;
            return true;
        }
    }
    return false;
}

double cents(double amount) {
    return roundTo(amount, 0.01, 0);
}

double roundPayment(double amount, const RoundingPolicy& p) {
    using P = Policy::Payment;
    if (p.payment == P::Exact)
        return amount;
    return roundTo(amount, p.unit, p.payment == P::Up ? 1 : p.payment == P::Down ? -1 : 0);
}

double roundInterest(double amount, const RoundingPolicy& p) {
    using I = Policy::Interest;
    if (p.interest == I::Exact)
        return amount;
    return roundTo(amount, 0.01, p.interest == I::Up ? 1 : p.interest == I::Down ? -1 : 0);
}

double yearFraction(long from, long to, RoundingPolicy::Basis basis) {
    const double days = double(to - from);
    if (basis == Policy::Basis::Days360)
        return days / 360;
    if (basis == Policy::Basis::Days365)
        return days / 365;
    double share = 0;
    for (long d = from; d < to;) {
        const CDate day = CDate::fromJulianDay(d);
        const long yearEnd = CDate(1, 1, day.Year + 1).JulianDay();
        const long upTo = std::min(to, yearEnd);
        share += double(upTo - d) / (CDate::isLeapYear(day.Year) ? 366 : 365);
        d = upTo;
    }
    return share;
}

// What a walk needs of the solved loan: per row its rate, its share of a year since the payment
// before, its payment as scheduled and how the payment is made.
struct RoundingWalker::Setup {
    long n = 0;
    bool usRule = false, ruleOf78 = false, advance = false;
    double pv = 0, fv = 0;
    double first = 0; // the first row's interest under periodic accrual (odd period included)
    double fixedPrincipal = 0;
    std::vector<double> annual, periodic, years, scheduled, share78;
    std::vector<Kind> kind;
    std::vector<long> dates;
    loan solved;
    loan::OddPeriod odd;

    // The first row's interest at annual rate `rate` on the amount pv.
    double firstAt(double rate) const {
        const double i = PeriodicInterest(rate, solved.NPPerYear, solved.CompoundPerYear,
                                          solved.Years);
        const double a = solved.oddPeriodInterest(rate, odd, pv, pv);
        return advance ? a : usRule ? pv * i + a : a + (pv + a) * i;
    }
    void setRate(double rate) {
        std::fill(annual.begin(), annual.end(), rate);
        std::fill(periodic.begin(), periodic.end(),
                  PeriodicInterest(rate, solved.NPPerYear, solved.CompoundPerYear, solved.Years));
        first = firstAt(rate);
    }
};

namespace {

using Setup = RoundingWalker::Setup;

struct Walked {
    loanTable t;
    double regularLast = 0; // the last row's payment as scheduled
    double left = 0;        // what the rows leave owing beyond the ending balance
};

void truncate(loanTable& t, std::uint32_t rows) {
    t.count = rows;
    for (auto* column : {&t.BegBalance, &t.InterestPaid, &t.CumInterestPaid, &t.PrincipalPaid,
                         &t.CumPrincipalPaid, &t.PaymentAmount, &t.CumPayment, &t.InterestDue,
                         &t.AccruedInterest, &t.PrincipalDue, &t.InterestCapitalized})
        column->resize(rows);
}

Walked walkRows(const Setup& s, const Policy& p, bool settle) {
    Walked out{loanTable(static_cast<unsigned int>(s.n))};
    loanTable& t = out.t;
    const bool inCents = p.payment != Policy::Payment::Exact && p.interest != Policy::Interest::Exact;
    double charge78 = s.fv - s.pv;
    if (s.ruleOf78)
        for (double m : s.scheduled)
            charge78 += roundPayment(m, p);
    double b = s.pv, carried = 0;
    long rows = s.n;
    for (long k = 0; k < s.n; ++k) {
        const std::size_t r = std::size_t(k);
        const double accrued = s.ruleOf78                         ? charge78 * s.share78[r]
                               : p.accrual == Policy::Accrual::Daily ? b * s.annual[r] * s.years[r]
                               : k == 0                              ? s.first
                                                                     : b * s.periodic[r];
        const double h = roundInterest(accrued, p);
        const double owed = carried + h;
        double m = s.kind[r] == Kind::InterestOnly ? owed
                   : s.kind[r] == Kind::FixedPrincipal
                       ? owed + (inCents ? cents(std::min(s.fixedPrincipal, std::max(b, 0.0)))
                                         : std::min(s.fixedPrincipal, std::max(b, 0.0)))
                       : roundPayment(s.scheduled[r], p);
        out.regularLast = m;
        const double settles = owed + b - s.fv; // the payment that ends the row at fv
        if (settle && (k + 1 == s.n || (s.kind[r] == Kind::Level && m >= settles && k > 0))) {
            m = settles;
            rows = k + 1;
        }
        const double principal = writeRow(t, r, b, h, m, s.usRule, carried);
        b = rows == k + 1 && settle ? s.fv : inCents ? cents(b - principal) : b - principal;
        t.PrincipalDue[r] = b;
        if (rows == k + 1)
            break;
    }
    truncate(t, std::uint32_t(rows));
    out.left = b + carried - s.fv;
    return out;
}

std::shared_ptr<Setup> makeSetup(const loan& solved, const StructuredSchedule& exact,
                                 const PaymentPlan& plan) {
    auto s = std::make_shared<Setup>();
    const loanTable& t = exact.table;
    s->solved = solved;
    s->odd = s->solved.settleOddPeriod();
    s->n = long(t.count);
    s->usRule = solved.ComputeMethod == loan::kUSRule;
    s->ruleOf78 = solved.ComputeMethod == loan::kRuleOf78;
    s->advance = s->odd.advance;
    s->pv = solved.PV;
    s->fv = solved.FV;
    s->fixedPrincipal = plan.principalAmount;
    s->annual = exact.AnnualRate;
    s->annual.resize(t.count, solved.NomAnRate);
    s->periodic.resize(t.count);
    for (std::size_t r = 0; r < t.count; ++r)
        s->periodic[r] = r > 0 && s->annual[r] == s->annual[r - 1]
                             ? s->periodic[r - 1]
                             : PeriodicInterest(s->annual[r], solved.NPPerYear,
                                                solved.CompoundPerYear, solved.Years);
    s->first = s->firstAt(solved.NomAnRate);
    s->scheduled.assign(t.PaymentAmount.begin(), t.PaymentAmount.end());
    s->kind.assign(t.count, Kind::Level);
    s->dates.resize(t.count);
    s->years.resize(t.count);
    CDate interestStart = solved.LoanStartDate;
    interestStart += solved.PrePaidIntDays;
    long before = interestStart.JulianDay();
    double charge = 0;
    for (std::size_t r = 0; r < t.count; ++r)
        charge += t.AccruedInterest[r];
    s->share78.assign(t.count, 0);
    for (std::size_t r = 0; r < t.count; ++r) {
        if (plan.covers(long(r) + 1) && plan.series == PaymentPlan::Series::InterestOnly)
            s->kind[r] = Kind::InterestOnly;
        if (plan.covers(long(r) + 1) && plan.series == PaymentPlan::Series::FixedPrincipal)
            s->kind[r] = Kind::FixedPrincipal;
        CDate d = solved.PaymentStartDate;
        d.AddTimePeriod(solved.NPPerYear, long(r));
        s->dates[r] = d.JulianDay();
        s->years[r] = yearFraction(before, std::max(before, s->dates[r]), Policy::Basis::Days365);
        before = std::max(before, s->dates[r]);
        if (charge != 0)
            s->share78[r] = t.AccruedInterest[r] / charge;
    }
    return s;
}

// The year shares of the rows under the policy's basis.
void useBasis(Setup& s, Policy::Basis basis) {
    if (basis == Policy::Basis::Days365)
        return;
    CDate interestStart = s.solved.LoanStartDate;
    interestStart += s.solved.PrePaidIntDays;
    long before = interestStart.JulianDay();
    for (std::size_t r = 0; r < s.dates.size(); ++r) {
        s.years[r] = yearFraction(before, std::max(before, s.dates[r]), basis);
        before = std::max(before, s.dates[r]);
    }
}

// The annual rate whose rows under `p`, every payment as scheduled, end at the ending balance
// within half a cent: bracketed around the exact rate, then bisected.
double solveRoundedRate(Setup& s, const Policy& p, const ComputeControl* control) {
    auto left = [&](double rate) {
        s.setRate(rate);
        return walkRows(s, p, false).left;
    };
    const double exact = s.solved.NomAnRate;
    double lo = exact, hi = exact, fLo = left(lo), fHi = fLo;
    double step = std::max(exact, 0.001) * 1e-6;
    for (int k = 0; k < 60 && fLo > 0 && !stopRequested(control); ++k)
        lo = std::max(0.0, exact - step), fLo = left(lo), step *= 2;
    step = std::max(exact, 0.001) * 1e-6;
    for (int k = 0; k < 60 && fHi < 0 && !stopRequested(control); ++k)
        hi = exact + step, fHi = left(hi), step *= 2;
    if (!(fLo <= 0 && fHi >= 0))
        return exact;
    double best = std::fabs(fLo) < std::fabs(fHi) ? lo : hi;
    for (int k = 0; k < 200 && std::fabs(left(best)) > 0.005 && !stopRequested(control); ++k) {
        const double mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi)
            break;
        const double f = left(mid);
        (f > 0 ? hi : lo) = mid;
        (f > 0 ? fHi : fLo) = f;
        best = std::fabs(fLo) < std::fabs(fHi) ? lo : hi;
    }
    return best;
}

} // namespace

RoundingWalker::RoundingWalker(const loan& solved, const StructuredSchedule& exact,
                               const PaymentPlan& plan)
    : setup_(makeSetup(solved, exact, plan)) {}

loanTable RoundingWalker::walk(const RoundingPolicy& policy) const {
    const Setup* s = setup_.get();
    Setup other;
    if (policy.accrual == Policy::Accrual::Daily && policy.basis != Policy::Basis::Days365) {
        other = *setup_;
        useBasis(other, policy.basis);
        s = &other;
    }
    Walked w = walkRows(*s, policy, policy.last == Policy::Last::Adjust);
    finishRows(w.t);
    return std::move(w.t);
}

long RoundingWalker::rowDate(long r) const {
    return r >= 0 && r < long(setup_->dates.size()) ? setup_->dates[std::size_t(r)] : 0;
}

long RoundingWalker::rows() const {
    return setup_->n;
}

bool roundSchedule(loan& l, StructuredSchedule& s, const PaymentPlan& plan,
                   const RoundingPolicy& policy, RoundingResidual& residual,
                   const ComputeControl* control) {
    residual = {policy.last, 0, policy};
    if (policy.exact() || s.table.count == 0)
        return true;
    const std::int32_t unknown = l.unknown();
    if (unknown == loan::kSolvePayment)
        l.PerPayment = roundPayment(l.PerPayment, policy);
    if (unknown == loan::kSolvePV)
        l.PV = cents(l.PV);
    std::shared_ptr<Setup> setup = makeSetup(l, s, plan);
    useBasis(*setup, policy.basis);
    Setup& w = *setup;
    if (unknown == loan::kSolveRate) {
        l.NomAnRate = solveRoundedRate(w, policy, control);
        l.derive();
        l.EffAnRate = l.CompoundPerYear > 0 ? nai2eai(l.NomAnRate, l.CompoundPerYear)
                                            : nai2eai(l.NomAnRate);
        w.setRate(l.NomAnRate);
        s.AnnualRate.assign(s.AnnualRate.size(), l.NomAnRate);
    }
    const bool toEnd = unknown == loan::kSolveFV;
    Walked walked = walkRows(w, policy, policy.last == Policy::Last::Adjust && !toEnd);
    loanTable& t = walked.t;
    if (toEnd) {
        l.FV = w.fv + walked.left;
        walked.left = 0;
    }
    const std::uint32_t last = t.count - 1;
    const bool inCents =
        policy.payment != Policy::Payment::Exact && policy.interest != Policy::Interest::Exact;
    if (inCents && toEnd)
        l.FV = cents(l.FV);
    residual.amount = policy.last == Policy::Last::Adjust
                          ? t.PaymentAmount[last] - walked.regularLast
                          : walked.left;
    if (inCents)
        residual.amount = cents(residual.amount);
    l.LastPayment = t.PaymentAmount[last];
    l.TotalPayPeriods = std::int32_t(t.count);
    // A solved term is the rows the rounded payments take.
    if (unknown == loan::kSolveTerm && l.NPPerYear > 0)
        l.Years = double(t.count) / l.NPPerYear;
    s.AnnualRate.resize(t.count);
    s.Marks.resize(t.count);
    for (std::uint32_t r = 0; r < t.count; ++r) {
        s.Marks[r] &= std::uint8_t(~kNegativeAmortization);
        if (t.PaymentAmount[r] < t.AccruedInterest[r] && t.AccruedInterest[r] > 0)
            s.Marks[r] |= kNegativeAmortization;
    }
    if (!finishRows(t) || !std::isfinite(residual.amount)) {
        s.table = loanTable(0);
        return false;
    }
    s.table = std::move(t);
    return true;
}

} // namespace amortiva
