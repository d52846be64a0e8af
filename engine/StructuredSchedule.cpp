// The structured schedule: each row's payment from the payment series, each row's rate from
// the rate plan, walked forward from the loan amount; every unknown solved on that walk.
#include "engine/StructuredSchedule.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <tuple>
#include <utility>

#include "engine/RowSums.h"
#include "engine/Solve1D.h"
#include "engine/TimeValue.h"

namespace amortiva {

namespace {

using Series = PaymentPlan::Series;

constexpr double kEps = std::numeric_limits<double>::epsilon();
// Bracket widenings a search of a nearly affine function may take.
constexpr int kWidenings = 120;
// Half a mill: an amount this far below 0 still shows as 0.000.
constexpr double kHalfMill = 0.0005;

// `v` with `decimals` decimals as the table shows it, "-0.000" as "0.000".
std::string shown(double v, int decimals) {
    char text[400];
    const auto end =
        std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, decimals).ptr;
    std::string s(text, end);
    if (s.size() > 1 && s[0] == '-' && s.find_first_not_of("0.", 1) == std::string::npos)
        s.erase(0, 1);
    return s;
}

// Whether a and b show differently with `decimals` decimals: by their scaled values rounded,
// where neither lies near a half (the scaling's rounding, below 2e-4 there, cannot move them
// across one), else by their texts.
bool shownDiffer(double a, double b, int decimals) {
    if (a == b)
        return false;
    const double unit = decimals == 3 ? 1e3 : 1e6;
    const double qa = a * unit, qb = b * unit;
    if (std::fabs(qa) < 1e12 && std::fabs(qb) < 1e12) {
        const double ra = std::nearbyint(qa), rb = std::nearbyint(qb);
        if (std::fabs(std::fabs(qa - ra) - 0.5) > 1e-3 &&
            std::fabs(std::fabs(qb - rb) - 0.5) > 1e-3)
            return ra != rb;
    }
    return shown(a, decimals) != shown(b, decimals);
}

// Whether two figures show alike: amounts with three decimals, rates (fractions) in percent
// with six. What changes below that is no change a row marks.
bool amountsDiffer(double a, double b) {
    return shownDiffer(a, b, 3);
}
bool ratesDiffer(double a, double b) {
    return a != b && shownDiffer(a * 100, b * 100, 6);
}
bool paymentBelowInterest(double payment, double interest) {
    return payment < interest && amountsDiffer(payment, interest);
}

// How a row's payment follows from the regular payment P.
enum class Kind : std::uint8_t {
    Level,          // c + d x P
    InterestOnly,   // what the row owes in interest
    FixedPrincipal, // that interest + c, the principal no more than the balance
};

struct Pay {
    double c = 0, d = 1;
    Kind kind = Kind::Level;
};

// The payment of each of the first `rows` rows; outside the series the regular payment. Without
// a series one entry stands for every row (payOf).
std::vector<Pay> paysOf(const PaymentPlan& plan, long rows, int perYear) {
    if (plan.series == Series::Regular)
        return std::vector<Pay>(std::size_t(std::min(1L, std::max(0L, rows))));
    std::vector<Pay> pays(std::size_t(std::max(0L, rows)));
    const long first = plan.first();
    const long last = plan.numberOfPeriods == 0 || plan.numberOfPeriods >= rows - (first - 1)
                          ? rows
                          : first - 1 + plan.numberOfPeriods;
    const long perLevel =
        plan.numberPerLevel >= 1 && plan.numberPerLevel < 1e18 ? long(plan.numberPerLevel) : 1;
    const long cycle = plan.makeCount > std::numeric_limits<long>::max() - plan.skipCount
                           ? std::numeric_limits<long>::max()
                           : std::max(1L, plan.makeCount + plan.skipCount);
    long level = -1;
    double growth = 1;
    for (long k = first; k <= last; ++k) {
        const long j = k - first;
        Pay& p = pays[std::size_t(k - 1)];
        switch (plan.series) {
        case Series::Regular:
            break;
        case Series::AmountStep: {
            const double change = double(j / perLevel) * plan.amountChange;
            p = plan.startingAmount == 0 ? Pay{change, 1} : Pay{plan.startingAmount + change, 0};
            break;
        }
        case Series::PercentStep:
            if (j / perLevel != level) {
                level = j / perLevel;
                growth = std::pow(1 + plan.percentChange, double(level));
            }
            p = plan.startingAmount == 0 ? Pay{0, growth} : Pay{plan.startingAmount * growth, 0};
            break;
        case Series::SkipPayment:
            if (j % cycle < plan.makeCount)
                p = plan.makeAmount == 0 ? Pay{0, 1} : Pay{plan.makeAmount, 0};
            else
                p = Pay{plan.skipAmount, 0};
            break;
        case Series::InterestOnly:
            p = Pay{0, 0, Kind::InterestOnly};
            break;
        case Series::FixedPrincipal:
            p = Pay{plan.principalAmount, 0, Kind::FixedPrincipal};
            break;
        case Series::ExistingFixed: {
            const double note = std::max(0.0, plan.noteBalance - double(j) * plan.notePrincipal);
            p = Pay{plan.notePrincipal + note * plan.noteRate / perYear, 0};
            break;
        }
        }
    }
    return pays;
}

// The payment of row r of `pays` (paysOf).
const Pay& payOf(const std::vector<Pay>& pays, long r) {
    return pays[pays.size() == 1 ? 0 : std::size_t(r)];
}

// What a walk needs besides the figures being solved.
struct Walk {
    bool usRule = false;
    bool advance = false;
    const Pay* pays = nullptr;
    bool onePay = false; // pays[0] is every row's
    long lastRow = -1;   // a row whose payment is lastPayment instead (after a term solve)
    double lastPayment = 0;
    // Whether a Fixed Principal payment repays no more than the balance (the rows); the
    // solves walk without it (see amortize).
    bool capPrincipal = true;
};

// The principal and the interest carried unpaid after a row.
struct State {
    double balance = 0, carried = 0;
    double owed() const { return balance + carried; }
};

struct NoRows {
    void operator()(long, double, double, double, double, double, double) const {}
};

// Runs rows [from, to) from `s`, with regular payment P, the loan amount pv and the odd-period
// interest a (both only read by row 0), and the periodic rate of each row (`rate`, or `held`
// for every row when it is null). Tells `row` of each: (row, balance before, interest accrued,
// payment, interest paid, principal paid, interest carried after).
template <class Row>
State walk(const Walk& w, long from, long to, State s, double P, double pv, double a,
           const double* rate, double held, Row&& row) {
    double b = s.balance, carried = s.carried;
    for (long r = from; r < to; ++r) {
        const double i = rate ? rate[r] : held;
        const double h = r > 0 ? b * i : w.advance ? a : w.usRule ? pv * i + a : a + (pv + a) * i;
        const double owed = carried + h;
        const Pay& p = w.pays[w.onePay ? 0 : r];
        double m = p.kind == Kind::Level          ? p.c + p.d * P
                   : p.kind == Kind::InterestOnly ? owed
                   : w.capPrincipal               ? owed + std::min(p.c, std::max(b, 0.0))
                                                  : owed + p.c;
        if (r == w.lastRow)
            m = w.lastPayment;
        double paid, principal;
        if (!w.usRule) {
            paid = h, principal = m - h;
        } else if (m >= owed || owed <= 0) {
            // Nothing carried is ever below 0: interest the lender owes (on a balance overpaid)
            // is settled in the row.
            paid = owed, principal = m - owed, carried = 0;
        } else {
            // A negative payment (an advance) pays no interest: it adds to the principal.
            paid = std::max(m, 0.0), principal = m - paid, carried = owed - paid;
        }
        row(r, b, h, m, paid, principal, carried);
        b -= principal;
    }
    return {b, carried};
}

// The balance a stretch of rows leaves, affine in the balance b it starts from and the regular
// payment x: kb b + k0 + kx x (no interest carried: the Actuarial rows, and the U.S. Rule's while
// every payment covers its interest).
struct Affine {
    double kb = 1, k0 = 0, kx = 0;
    double at(double b, double x) const { return kb * b + k0 + kx * x; }
    // Then k more rows of payment p at periodic rate i (the Fixed Principal payment without its
    // cap at the balance): an annuity, b (1 + i)^k less the payments grown to the stretch's end.
    Affine then(const Pay& p, double i, long k) const {
        if (p.kind == Kind::InterestOnly)
            return *this;
        if (p.kind == Kind::FixedPrincipal)
            return {kb, k0 - p.c * double(k), kx};
        const double grown = i == 0 ? 0 : std::expm1(double(k) * std::log1p(i)); // (1 + i)^k - 1
        const double growth = 1 + grown, annuity = i == 0 ? double(k) : grown / i;
        return {kb * growth, k0 * growth - p.c * annuity, kx * growth - p.d * annuity};
    }
};

bool samePay(const Pay& a, const Pay& b) {
    return a.kind == b.kind && a.c == b.c && a.d == b.d;
}

// For each row, the end of the run of rows from it whose payments follow P alike.
std::vector<long> payRunEnds(const std::vector<Pay>& pays) {
    std::vector<long> ends(pays.size());
    for (long r = long(pays.size()) - 1; r >= 0; --r)
        ends[std::size_t(r)] =
            r + 1 < long(pays.size()) && samePay(pays[std::size_t(r)], pays[std::size_t(r + 1)])
                ? ends[std::size_t(r + 1)]
                : r + 1;
    return ends;
}

// The payment of row k of a walk, as it pays its principal: an Interest Only row none, a Fixed
// Principal row its own, a level row at 0 % all its payment, each exactly; a level row at a rate
// what its payment leaves of the interest (Kind::Level).
Kind principalOf(const Walk& w, const double* rate, long k) {
    const Kind kind = k == w.lastRow ? Kind::Level : w.pays[w.onePay ? 0 : k].kind;
    return kind == Kind::Level && rate[k] == 0 ? Kind::FixedPrincipal : kind;
}

// Which rows carry interest (the U.S. Rule's: a payment below what the row owes), one entry a
// row; the rows worked back go in blocks of the rows that carry, then the row that pays what
// they carried with its own interest (the last block may carry to the end).
using Carries = std::vector<char>;

// Interest carried on a balance b of no more than kCarryRounding x b (x 1 on a balance below 1)
// is the rounding of a walk, not a shortfall of the payment: a payment that falls short of what
// its row owes by that much pays it (the interest the row pays is then the interest on its
// balance to far below 10^-12 of it). So a payment that is the interest to the last digits,
// and no more, does not carry interest by the chance of its rounding.
constexpr double kCarryRounding = 1e-13;
double carryRounding(double balance) {
    return kCarryRounding * std::max(1.0, std::fabs(balance));
}
bool carriesInterest(double owed, double payment, double balance) {
    return owed > 0 && owed - payment > carryRounding(balance);
}
bool carriedInterest(const loanTable& t, long r) {
    const double due = t.InterestDue[std::size_t(r)];
    return due != 0 && due > carryRounding(t.BegBalance[std::size_t(r)]);
}

// The first row from which the rows can be worked back from the ending balance: the first after
// the first row (with its odd-period interest) that no interest is carried into (carriedInterest),
// with a level row at a rate that pays what it owes at or after it (to take up the rounding, see
// workBack); `n` when there is none.
long workedBackFrom(const loanTable& t, const Walk& w, const double* rate, long n) {
    long from = 1;
    while (from < n && carriedInterest(t, from - 1))
        ++from;
    for (long r = from; r < n; ++r)
        if (!carriedInterest(t, r) && principalOf(w, rate, r) == Kind::Level)
            return from;
    return n;
}

// The balances rows [s, n) start from, worked back from the ending balance fv, into BegBalance
// (with `carriedIn` carried into row s). A block's end is affine in the balance b it starts
// from: a row that carries keeps b (a payment below 0 adds to it) and owes b x its rate, the
// paying row owes that and pays it, so going back b is the end less that affine part over a
// factor of 1 or more, and the rounding shrinks. Returns the sum of the balances (as sizes) of
// the level rows that pay what they owe, but the last: what takes up the rounding (workToward).
double workBackBalances(loanTable& t, const Walk& w, const double* rate, const Carries& carries,
                        long s, long n, double fv, double carriedIn) {
    double after = fv, levels = 0;
    for (long e = n - 1; e >= s;) {
        long first = e;
        while (first > s && carries[std::size_t(first - 1)])
            --first;
        const std::size_t r = std::size_t(e);
        const Kind kind = principalOf(w, rate, e);
        const double in = first == s ? carriedIn : 0;
        if (first == e && !carries[r] && in == 0) {
            t.BegBalance[r] = kind == Kind::InterestOnly ? after
                              : kind == Kind::FixedPrincipal
                                  ? after + t.PrincipalPaid[r]
                                  : (after + t.PaymentAmount[r]) / (1 + rate[r]);
        } else {
            // The balance kb b + k0 and the interest carried cb b + c0 of each row of the block.
            double kb = 1, k0 = 0, cb = 0, c0 = in;
            for (long k = first; k < e || (k == e && carries[r]); ++k) {
                const double i = rate[k], m = t.PaymentAmount[std::size_t(k)];
                cb += i * kb, c0 += i * k0 - std::max(m, 0.0), k0 -= std::min(m, 0.0);
            }
            double slope = kb + cb, offset = k0 + c0; // what is owed after the block
            if (!carries[r]) {
                if (kind == Kind::Level)
                    slope += rate[e] * kb, offset += rate[e] * k0 - t.PaymentAmount[r];
                else
                    slope = kb, offset = kind == Kind::InterestOnly ? k0 : k0 - t.PrincipalPaid[r];
            }
            double b = (after - offset) / slope;
            for (long k = first; k <= e; ++k) {
                t.BegBalance[std::size_t(k)] = b;
                b -= std::min(t.PaymentAmount[std::size_t(k)], 0.0);
            }
        }
        if (!carries[r] && kind == Kind::Level && e + 1 < n)
            levels += std::fabs(t.BegBalance[r]);
        after = t.BegBalance[std::size_t(first)];
        e = first - 1;
    }
    return levels;
}

// Rows [s, n) as the U.S. Rule walks them from balance b and interest `carried` into row s:
// which carry interest (into `carries`).
void findCarries(const loanTable& t, const Walk& w, const double* rate, Carries& carries, long s,
                 long n, double b, double carried) {
    for (long k = s; k < n; ++k) {
        const std::size_t r = std::size_t(k);
        const Kind kind = principalOf(w, rate, k);
        const double owed = carried + b * rate[r], m = t.PaymentAmount[r];
        carries[r] = kind == Kind::Level && carriesInterest(owed, m, b);
        if (carries[r])
            b -= m - std::max(m, 0.0), carried = owed - std::max(m, 0.0);
        else
            b -= kind == Kind::Level            ? m - owed
                 : kind == Kind::FixedPrincipal ? t.PrincipalPaid[r]
                                                : 0.0,
                carried = 0;
    }
}

// Writes rows [s, n) from balance `before` and interest `carried` into row s toward the
// balances worked back (workBackBalances), `gap` apart at row s. A carrying row is worked as it
// accrues; a paying level row's interest is what its payment leaves of the step to the next
// balance (the interest on its balance, but for its share of the gap: `perBalance` of the gap
// for each unit of its balance, so that each such row's interest moves by the same fraction),
// any other row's what accrued; the last row's principal takes what is left. Returns -1, or
// under the U.S. Rule the first row of the block where a row does not carry or pay as `carries`
// has it (a carrying row's payment covers what it owes, a paying row's falls short by more than
// twice the rounding of carriesInterest), written up to there.
long workToward(loanTable& t, const Walk& w, const double* rate, const Carries& carries, long s,
                long n, double fv, double before, double carried, double gap, double perBalance) {
    long block = s;
    for (long k = s; k < n; ++k) {
        const std::size_t r = std::size_t(k);
        const Kind kind = principalOf(w, rate, k);
        const double m = t.PaymentAmount[r];
        double accrued = before * rate[r], principal;
        const double owed = carried + accrued;
        if (carries[r]) {
            if (owed <= 0 || m > owed)
                return block;
            const double paid = std::max(m, 0.0);
            principal = m - paid;
            t.InterestPaid[r] = paid;
            t.InterestDue[r] = k + 1 < n ? owed - paid : fv - (before - principal);
            carried = t.InterestDue[r];
        } else {
            if (w.usRule && m < owed && k + 1 < n && kind == Kind::Level &&
                carriesInterest(owed - carryRounding(before), m, before))
                return block;
            if (k + 1 == n) {
                principal = before - fv;
                t.PaymentAmount[r] = carried + accrued + principal;
            } else if (kind == Kind::Level) {
                const double here = t.BegBalance[r], next = t.BegBalance[r + 1];
                gap -= perBalance * std::fabs(here);
                const double paid = m - (before - (next + gap));
                accrued = paid - carried;
                principal = m - paid;
            } else {
                principal = kind == Kind::InterestOnly ? 0 : t.PrincipalPaid[r];
                t.PaymentAmount[r] = carried + accrued + principal;
            }
            t.InterestPaid[r] = carried + accrued;
            t.InterestDue[r] = 0;
            carried = 0;
            block = k + 1;
        }
        t.BegBalance[r] = before;
        t.AccruedInterest[r] = accrued;
        t.PrincipalPaid[r] = principal;
        t.PrincipalDue[r] = k + 1 < n || carries[r] ? before - principal : fv;
        before = t.PrincipalDue[r];
    }
    return -1;
}

// Works rows [from, n) of `t`, as walked forward, toward balances worked back from the ending
// balance fv, as the plain schedule does: going back the rounding of each row shrinks instead of
// growing, so the last row ends at fv however long the schedule. Each row keeps its payment, an
// Interest Only or Fixed Principal row its principal, and each row starts where the one before
// ended. Which rows carry interest is first taken from the rows walked forward; where the rows
// worked toward the balances carry or pay otherwise (the forward walk's rounding grown past what
// a row owes, late in a long schedule at a high rate), they are found again from there and the
// balances worked back again. Where the two meet, at row `from`, they differ by the rounding of
// the solve: false when that is more than `tolerance`, else it is spread over the level rows
// that pay what they owe in proportion to their balances, the last row taking what is left.
bool workBack(loanTable& t, const Walk& w, const double* rate, long from, long n, double fv,
              double tolerance) {
    // The balances worked back go into BegBalance; the rows worked forward overwrite them. Each
    // pass settles at least one more block; at most some millions of rows are worked in all.
    const long passes = std::max(64L, 4'000'000L / n);
    const double start = t.BegBalance[std::size_t(from)];
    const double carriedIn = t.InterestDue[std::size_t(from - 1)];
    Carries carries(std::size_t(n), 0);
    for (long r = from; r < n; ++r)
        carries[std::size_t(r)] = carriedInterest(t, r);
    for (long pass = 0; pass < passes; ++pass) {
        const double levels = workBackBalances(t, w, rate, carries, from, n, fv, carriedIn);
        const double gap = start - t.BegBalance[std::size_t(from)];
        const long again = workToward(t, w, rate, carries, from, n, fv, start, carriedIn, gap,
                                      levels > 0 ? gap / levels : 0);
        if (again < 0)
            return std::fabs(gap) <= tolerance;
        if (again == from)
            findCarries(t, w, rate, carries, from, n, start, carriedIn);
        else
            findCarries(t, w, rate, carries, again, n, t.PrincipalDue[std::size_t(again - 1)], 0);
    }
    return false;
}

// A root of f, a function close to affine: the secant through 0 and `unit` first, then a
// bracket widened around it (doubling, at most kWidenings times) and closed by the Illinois
// step. Nothing when f does not change sign, or does not depend on its argument.
template <class F>
std::optional<double> solveNearAffine(F f, double unit, double tolerance,
                                      const ComputeControl* control) {
    const double f0 = f(0), f1 = f(unit);
    if (!std::isfinite(f0) || !std::isfinite(f1) || f0 == f1)
        return std::nullopt;
    if (std::fabs(f0) <= tolerance)
        return 0.0;
    const double x0 = -f0 * unit / (f1 - f0);
    const solve1d::Search s{.step = std::max(std::fabs(x0), std::fabs(unit)) * 1e-9,
                            .maxSteps = kWidenings,
                            .accuracy = tolerance,
                            .control = control};
    const solve1d::Result r = solve1d::solve(f, x0, f(x0), s, solve1d::Illinois{tolerance});
    return r.ok() ? std::optional<double>(r.x) : std::nullopt;
}

// Periodic rates for annual ones, converted once per run of equal rates.
std::vector<double> periodicRates(const std::vector<double>& annual, const loan& l) {
    std::vector<double> out(annual.size());
    double last = std::numeric_limits<double>::quiet_NaN(), periodic = 0;
    for (std::size_t k = 0; k < annual.size(); ++k) {
        if (!(annual[k] == last)) {
            last = annual[k];
            periodic = PeriodicInterest(last, l.NPPerYear, l.CompoundPerYear, l.Years);
        }
        out[k] = periodic;
    }
    return out;
}

// "Payment 3 would be -300.000: ...", the figure with three decimals whatever the locale.
std::string belowZero(long payment, double amount) {
    char figure[64];
    const auto end =
        std::to_chars(figure, figure + sizeof figure, amount, std::chars_format::fixed, 3);
    return "Payment " + std::to_string(payment) + " would be " +
           std::string(figure, end.ec == std::errc() ? end.ptr : figure) +
           ": a payment cannot be below 0.";
}

// Why the regular payment cannot be the unknown: the series sets every payment. Empty when it
// enters some row.
std::string noRegularPayment(const PaymentPlan& plan, const std::vector<Pay>& pays) {
    const bool enters = std::any_of(pays.begin(), pays.end(),
                                    [](const Pay& p) { return p.kind == Kind::Level && p.d != 0; });
    return enters ? std::string()
                  : std::string("The ") + seriesLabel(plan.series) +
                        " series sets every payment: no regular payment takes part, so the "
                        "payment cannot be the unknown.";
}

// What the payments of the series cannot be, as far as the entries set them (`P` is the
// regular payment, unless it is the unknown): every payment set by the series while the
// regular payment is the unknown, or a payment below 0.
std::string paymentProblem(const PaymentPlan& plan, const std::vector<Pay>& pays,
                           bool paymentUnknown, double P) {
    if (paymentUnknown)
        if (std::string why = noRegularPayment(plan, pays); !why.empty())
            return why;
    for (std::size_t k = 0; k < pays.size(); ++k) {
        const Pay& p = pays[k];
        if (p.kind != Kind::Level || (paymentUnknown && p.d != 0))
            continue;
        if (const double m = p.c + p.d * P; m < -kHalfMill)
            return belowZero(long(k) + 1, m);
    }
    return {};
}

// What the loan and its plans together cannot be, but for the payments the series gives
// (paymentProblem); `n` is the number of payments, 0 while it is the unknown.
std::string planProblem(const loan& l, const PaymentPlan& payments, const RatePlan& rates, long n) {
    if (std::string why = validate(rates); !why.empty())
        return why;
    if (std::string why = validate(payments, n); !why.empty())
        return why;
    if (!isStructured(payments, rates))
        return {};
    if (l.ComputeMethod == loan::kRuleOf78)
        return "The Rule of 78 spreads a precomputed charge over level payments: a payment "
               "series or an adjustable rate needs the Actuarial method or the U.S. Rule.";
    if (rates.adjustable && l.unknown() == loan::kSolveRate)
        return "With an adjustable rate the annual rate is an entry: choose another unknown.";
    return {};
}

void refuse(loan& l, StructuredSchedule& out, std::string why, loan::SolveFailure failure) {
    l.Failure = failure;
    l.Solved = false;
    out.table = loanTable(0);
    out.AnnualRate.clear();
    out.Marks.clear();
    out.message = std::move(why);
}

} // namespace

bool isStructured(const PaymentPlan& payments, const RatePlan& rates) {
    return payments.series != PaymentPlan::Series::Regular || rates.adjustable;
}

std::string validate(const loan& l, const PaymentPlan& payments, const RatePlan& rates) {
    const long n = l.unknown() == loan::kSolveTerm ? 0 : paymentCount(l.NPPerYear, l.Years);
    if (std::string why = planProblem(l, payments, rates, n); !why.empty())
        return why;
    if (!isStructured(payments, rates) || n < 1 || n > long(loan::kMaxPayments))
        return {}; // plain, refused by its size, or the term is the unknown
    return paymentProblem(payments, paysOf(payments, n, l.NPPerYear),
                          l.unknown() == loan::kSolvePayment, l.PerPayment);
}

StructuredSchedule amortize(loan& l, const PaymentPlan& payments, const RatePlan& rates,
                            ComputeControl* control) {
    StructuredSchedule out;
    if (!isStructured(payments, rates)) {
        out.table = l.amortize();
        out.AnnualRate.assign(out.table.count, l.NomAnRate);
        out.Marks.assign(out.table.count, 0);
        const loanTable& t = out.table;
        for (std::uint32_t r = 0; r < t.count; ++r) {
            if (r > 0 && amountsDiffer(t.PaymentAmount[r], t.PaymentAmount[r - 1]))
                out.Marks[r] |= kPaymentChange;
            if (paymentBelowInterest(t.PaymentAmount[r], t.AccruedInterest[r]))
                out.Marks[r] |= kNegativeAmortization;
        }
        return out;
    }
    out.structured = true;
    const long entered = l.unknown() == loan::kSolveTerm ? 0 : paymentCount(l.NPPerYear, l.Years);
    if (std::string why = planProblem(l, payments, rates, entered); !why.empty()) {
        refuse(l, out, why, loan::SolveFailure::NotComputable);
        return out;
    }

    l.AccumInt = 0;
    l.FVAdjust = 0;
    l.Failure = loan::SolveFailure::None;
    const loan::OddPeriod odd = l.settleOddPeriod();
    const std::int32_t unknown = l.unknown();
    l.derive();
    const bool termUnknown = unknown == loan::kSolveTerm;
    const long limit = long(loan::kMaxPayments);
    long n = termUnknown ? limit + 1 : long(l.TotalPayPeriods);
    if (!termUnknown && (n < 1 || n > limit)) {
        refuse(l, out,
               n < 1 ? "The schedule has no payments."
                     : "A schedule holds at most 100,000 payments.",
               loan::SolveFailure::NotComputable);
        return out;
    }

    const std::vector<Pay> pays = paysOf(payments, n, l.NPPerYear);
    // (validate checks the payments the entries set; one below 0 that the solve gives is found
    // as the rows are written.)
    if (unknown == loan::kSolvePayment) {
        if (std::string why = noRegularPayment(payments, pays); !why.empty()) {
            refuse(l, out, why, loan::SolveFailure::NotComputable);
            return out;
        }
    }
    std::vector<double> annual = annualRates(rates, l.NomAnRate, n);
    std::vector<double> periodic = periodicRates(annual, l);
    Walk w;
    w.usRule = l.ComputeMethod == loan::kUSRule;
    w.advance = odd.advance;
    w.pays = pays.data();
    w.onePay = pays.size() == 1;

    double P = l.PerPayment, pv = l.PV, fv = l.FV;
    double a = l.oddPeriodInterest(l.NomAnRate, odd, pv, pv);
    auto scaleOf = [&](double pmt, long rows) {
        return std::max({1.0, std::fabs(pv), std::fabs(fv), std::fabs(pmt) * double(rows)});
    };
    // Rounding noise of a walk over `rows` rows of figures of size `scale`.
    auto noise = [](double scale, long rows) {
        return 4 * kEps * scale * std::sqrt(double(std::max(rows, 1L)));
    };
    // The solves walk Fixed Principal payments without their cap at the balance. With the cap
    // the ending balance of a series that pays the loan off is 0 over a whole stretch of the
    // unknown (each trial pays it off early, with payments of 0 after); without it the ending
    // balance crosses 0 at the stretch's edge, where the schedule runs its full term: the least
    // payment, the largest amount, the highest rate. Elsewhere the cap does not bind.
    constexpr double kStopped = std::numeric_limits<double>::quiet_NaN(); // ends every search
    Walk trial = w;
    trial.capPrincipal = false;
    auto endingOf = [&](const Walk& with, double pmt, double amount, double accrued,
                        const double* rate, double held, long rows) {
        return walk(with, 0, rows, State{amount, 0}, pmt, amount, accrued, rate, held, NoRows{})
            .owed();
    };
    auto ending = [&](double pmt, double amount, double accrued, const double* rate, double held,
                      long rows) {
        if (stopRequested(control))
            return kStopped;
        return endingOf(trial, pmt, amount, accrued, rate, held, rows);
    };
    const bool recast = unknown == loan::kSolvePayment && rates.adjustable;
    // With a recast: a change after the last row the regular payment enters cannot be met by a
    // recast, so from the first such change on every solve takes the rates as the plan has them.
    long planRatesFrom = n;
    if (recast) {
        long lastEntered = -1;
        for (long r = n - 1; r >= 0 && lastEntered < 0; --r)
            if (payOf(pays, r).kind == Kind::Level && payOf(pays, r).d != 0)
                lastEntered = r;
        for (long r = std::max(1L, lastEntered + 1); r < n && planRatesFrom == n; ++r)
            if (annual[std::size_t(r)] != annual[std::size_t(r - 1)])
                planRatesFrom = r;
    }
    // What rows [from, n) leave owing with regular payment x, the rate of row `from` held until
    // planRatesFrom and the plan's after.
    auto recastEnding = [&](long from, State s, double x) {
        if (stopRequested(control))
            return kStopped;
        const long mid = std::max(from, planRatesFrom);
        const State held =
            walk(trial, from, mid, s, x, pv, a, nullptr, periodic[std::size_t(from)], NoRows{});
        return walk(trial, mid, n, held, x, pv, a, periodic.data(), 0, NoRows{}).owed();
    };

    // A recast in closed form: the rows left, run by run of equal payments at the rate held,
    // then the rows at the plan's rates (which the regular payment no longer enters), all affine
    // in the balance and the regular payment, so the payment that ends them at the ending
    // balance is read off. Each takes the runs of payments left, not the rows. Under the U.S.
    // Rule this holds while no row carries interest; else the rows are searched as they are.
    const bool oneRun = w.onePay;
    // (With the payment as the unknown and a fixed rate the first solve is this one too.)
    const bool closedSolve = unknown == loan::kSolvePayment;
    const std::vector<long> runEnds =
        closedSolve && !oneRun ? payRunEnds(pays) : std::vector<long>();
    auto runEnd = [&](long r) { return oneRun ? n : runEnds[std::size_t(r)]; };
    Affine planTail; // rows [planRatesFrom, n)
    for (long r = planRatesFrom; closedSolve && r < n; ++r)
        planTail = planTail.then(payOf(pays, r), periodic[std::size_t(r)], 1);
    // The first row from the loan amount, with its odd-period interest: what it leaves, affine
    // in the regular payment, and that interest.
    auto firstRow = [&](double i) {
        const double h = w.advance ? a : w.usRule ? pv * i + a : a + (pv + a) * i;
        const Pay& p = pays[0];
        const double paid = p.kind == Kind::InterestOnly     ? h
                            : p.kind == Kind::FixedPrincipal ? h + p.c
                                                             : p.c;
        return std::pair{Affine{0, pv + h - paid, p.kind == Kind::Level ? -p.d : 0}, h};
    };
    // Whether the U.S. Rule's rows [from, n), from `b` with nothing carried, carry nothing with
    // regular payment x at the rate of row `held` held: a run of one payment at one rate carries
    // nothing when the payment covers its first row's interest `h` (the balance then falls, and
    // the interest with it).
    auto carriesNothing = [&](long held, long from, double b, double h, double x) {
        for (long r = from; r < n;) {
            const Pay& p = payOf(pays, r);
            const long to = r < planRatesFrom ? std::min(runEnd(r), planRatesFrom) : r + 1;
            const double i = periodic[std::size_t(r < planRatesFrom ? held : r)];
            const double m = p.c + p.d * x;
            if (r > 0)
                h = b * i;
            if (p.kind == Kind::Level && (m < 0 || (h > 0 && m < h)))
                return false;
            if (r == 0)
                b = firstRow(i).first.at(0, x), r = 1;
            else if (to < n)
                b = Affine{}.then(p, i, to - r).at(b, x), r = to;
            else
                r = to;
        }
        return true;
    };
    // What rows [from, n) leave, the rate of row `held` held until planRatesFrom, affine in the
    // balance and the regular payment, and the first row's interest when `from` is 0.
    auto rest = [&](long from, long held) {
        const double i = periodic[std::size_t(held)];
        Affine part;
        long r = from;
        double h = 0;
        if (from == 0)
            std::tie(part, h) = firstRow(i), r = 1;
        for (; r < planRatesFrom;) {
            const long to = std::min(runEnd(r), planRatesFrom);
            part = part.then(payOf(pays, r), i, to - r);
            r = to;
        }
        const Affine end{planTail.kb * part.kb, planTail.kb * part.k0 + planTail.k0,
                         planTail.kb * part.kx + planTail.kx};
        return std::pair{end, h};
    };
    auto closedRecast = [&](long from, State s) -> std::optional<double> {
        const auto [end, h] = rest(from, from);
        const double x = (fv - end.kb * s.balance - end.k0) / end.kx;
        if (std::isfinite(x) && end.kx != 0 &&
            (!w.usRule || (s.carried == 0 && carriesNothing(from, from, s.balance, h, x))))
            return x;
        return std::nullopt;
    };
    // The balance at row `from` > 0 from which regular payment x, at the rate of row `held` held
    // as it was solved, ends the rows at the ending balance: worked back, so that its rounding
    // does not grow by the rate over the rows before as the balance walked forward does.
    auto balanceLeft = [&](long from, long held, double x) -> std::optional<double> {
        const Affine end = rest(from, held).first;
        const double b = (fv - end.k0 - end.kx * x) / end.kb;
        if (std::isfinite(b) && end.kb != 0 && (!w.usRule || carriesNothing(held, from, b, 0, x)))
            return b;
        return std::nullopt;
    };
    // A recast at row `from`, the payment before solved at the rate of row `held`. The balance
    // walked forward carries the rounding of the rows since, grown by their rate: where it grew
    // more than some ten thousandfold, the recast starts from the balance worked back instead.
    auto recastPayment = [&](long from, long held, State s) -> std::optional<double> {
        if (stopRequested(control))
            return std::nullopt;
        if (s.carried == 0 && double(from - held) * periodic[std::size_t(held)] > 9)
            if (const auto b = balanceLeft(from, held, P))
                if (const auto x = closedRecast(from, State{*b, 0}))
                    return x;
        if (const auto x = closedRecast(from, s))
            return x;
        const double unit = std::max(1.0, std::fabs(P));
        const long rows = n - from;
        return solveNearAffine([&](double y) { return recastEnding(from, s, y) - fv; }, unit,
                               noise(std::max(scaleOf(unit, rows), std::fabs(s.owed())), rows),
                               control);
    };

    switch (unknown) {
    case loan::kSolvePayment: {
        // Without a recast at the rates of the plan; with one, at the initial rate held: it is
        // solved again at each change.
        const double unit = std::max(1.0, std::fabs(pv) / double(n));
        const auto closed = closedRecast(0, State{pv, 0});
        const auto root = closed
                              ? closed
                              : solveNearAffine(
                                    [&](double x) {
                                        return (recast ? recastEnding(0, State{pv, 0}, x)
                                                       : ending(x, pv, a, periodic.data(), 0, n)) -
                                               fv;
                                    },
                                    unit, noise(scaleOf(unit, n), n), control);
        if (!root) {
            refuse(l, out, "No regular payment brings this schedule to the ending balance.",
                   loan::SolveFailure::NotComputable);
            return out;
        }
        P = *root;
        break;
    }
    case loan::kSolvePV: {
        const double perUnit = l.oddPeriodInterest(l.NomAnRate, odd, 1.0, 1.0);
        const double unit = std::max({1.0, std::fabs(P) * double(n), std::fabs(fv)});
        const auto root = solveNearAffine(
            [&](double x) { return ending(P, x, perUnit * x, periodic.data(), 0, n) - fv; }, unit,
            noise(scaleOf(P, n), n), control);
        if (!root) {
            refuse(l, out, "No loan amount is repaid by these payments.",
                   loan::SolveFailure::NotComputable);
            return out;
        }
        pv = *root;
        a = perUnit * pv;
        break;
    }
    case loan::kSolveRate: {
        // Fixed rate only: one periodic rate for every row, the odd interest at each trial.
        auto f = [&](double r) {
            const double i = PeriodicInterest(r, l.NPPerYear, l.CompoundPerYear, l.Years);
            return ending(P, pv, l.oddPeriodInterest(r, odd, pv, pv), nullptr, i, n) - fv;
        };
        const loan::RateSolve rate =
            loan::searchRate(f, kRelativeTolerance * scaleOf(P, n),
                             solve1d::Illinois{noise(scaleOf(P, n), n)}, control);
        if (rate.failure == loan::SolveFailure::NotComputable) {
            refuse(l, out, "The figures of this loan are too large to compute.", rate.failure);
            return out;
        }
        if (rate.failure != loan::SolveFailure::None) {
            l.NomAnRate = -0.01;
            l.derive();
            refuse(l, out, {}, rate.failure);
            return out;
        }
        l.NomAnRate = rate.rate;
        l.derive();
        annual.assign(std::size_t(n), l.NomAnRate);
        periodic.assign(std::size_t(n), l.PerRate);
        a = l.oddPeriodInterest(l.NomAnRate, odd, pv, pv);
        break;
    }
    case loan::kSolveTerm: {
        // Walk until the balance reaches the ending balance, from above or, for an ending
        // balance above the amount, from below (a balance growing toward it); the count there,
        // with the part of a payment the annuity of that row's payment and rate would take,
        // rounded.
        const bool rising = fv > pv;
        State s{pv, 0};
        long crossing = -1;
        double mCross = 0, before = 0, iCross = 0, mPrev = 0, ePrev = 0, eCross = 0;
        for (long r = 0; r < n && crossing < 0; ++r) {
            if (r % 4096 == 0 && stopRequested(control))
                break;
            double m = 0;
            const State next =
                walk(w, r, r + 1, s, P, pv, a, periodic.data(), 0,
                     [&](long, double, double, double pay, double, double, double) { m = pay; });
            if (!std::isfinite(next.owed()))
                break;
            if (rising ? next.owed() >= fv : next.owed() <= fv) {
                crossing = r, mCross = m, before = next.owed() + m, iCross = periodic[r];
                eCross = next.owed();
            } else {
                mPrev = m, ePrev = next.owed();
            }
            s = next;
        }
        if (crossing < 0) {
            l.Years = -1;
            refuse(l, out, {}, loan::SolveFailure::NoTerm);
            return out;
        }
        double rest;
        const double settled = (before - fv) / mCross;
        if (iCross == 0) {
            rest = settled;
        } else {
            const double owedAtStart = before / (1 + iCross);
            const double num = mCross - fv * iCross, den = mCross - owedAtStart * iCross;
            rest = num / den > 0 ? std::log(num / den) / std::log1p(iCross) : settled;
        }
        if (!std::isfinite(rest))
            rest = 1;
        rest = std::clamp(rest, 0.0, 1.0);
        const long count = std::clamp(long(std::nearbyint(double(crossing) + rest)),
                                      std::max(1L, crossing), crossing + 1);
        if (count == crossing + 1) {
            w.lastRow = crossing, w.lastPayment = mCross + (eCross - fv);
        } else {
            w.lastRow = crossing - 1, w.lastPayment = mPrev + (ePrev - fv);
        }
        n = count;
        l.Years = double(n) / l.NPPerYear;
        l.derive();
        if (payments.series != Series::Regular && payments.first() > n) {
            refuse(l, out,
                   "The series starts at payment " + std::to_string(payments.first()) +
                       ", after the last payment (payment " + std::to_string(n) + ").",
                   loan::SolveFailure::NotComputable);
            return out;
        }
        break;
    }
    case loan::kSolveFV:
        fv = endingOf(w, P, pv, a, periodic.data(), 0, n);
        break;
    default:
        refuse(l, out, "No unknown is chosen.", loan::SolveFailure::NotComputable);
        return out;
    }

    // The rows, forward; with a recast, the regular payment solved again at each change.
    loanTable& t = out.table;
    t = loanTable(static_cast<unsigned int>(n));
    annual.resize(std::size_t(n));
    out.AnnualRate = std::move(annual);
    const std::vector<double>& rate = out.AnnualRate;
    out.Marks.assign(std::size_t(n), 0);
    long belowZeroRow = -1; // the first row whose payment is below 0
    auto write = [&](long r, double b, double h, double m, double paid, double principal,
                     double carried) {
        setRow(t, std::size_t(r), b, h, m, paid, principal, carried);
        t.PrincipalDue[r] = b - principal;
        if (paymentBelowInterest(m, h))
            out.Marks[r] |= kNegativeAmortization;
        if (m < -kHalfMill && belowZeroRow < 0)
            belowZeroRow = r;
    };
    const double firstPayment = P;
    State s{pv, 0};
    long from = 0, held = 0;
    bool recastFailed = false;
    while (from < n) {
        long to = from + 1;
        while (to < n && rate[to] == rate[from])
            ++to;
        if (recast && from > 0 && from < planRatesFrom) {
            if (control)
                control->report(double(from) / double(n));
            const auto root = recastPayment(from, held, s);
            if (!root) {
                recastFailed = true;
                break;
            }
            P = *root;
            held = from;
        }
        s = walk(w, from, to, s, P, pv, a, periodic.data(), 0, write);
        from = to;
    }
    if (recastFailed) {
        refuse(l, out, "No recast payment brings this schedule to the ending balance.",
               loan::SolveFailure::NotComputable);
        return out;
    }

    // The marks, of the payments as the plans give them.
    for (long r = 1; r < n; ++r) {
        if (amountsDiffer(t.PaymentAmount[r], t.PaymentAmount[r - 1]))
            out.Marks[r] |= kPaymentChange;
        if (ratesDiffer(rate[r], rate[r - 1]))
            out.Marks[r] |= kRateChange;
    }
    // The last row ends at the ending balance. With a solve, the rows that can be are worked
    // toward balances worked back from it (workBack). Else what the walk leaves over is the
    // rounding of the solve, settled in the last row's principal, and its payment with it; its
    // interest stays what accrued. Either allows half a mill plus kRelativeTolerance of the
    // loan's size (more means the figures are not computable).
    const long last = n - 1;
    const double tolerance = kHalfMill + kRelativeTolerance * scaleOf(firstPayment, n);
    const long back = unknown == loan::kSolveFV ? n : workedBackFrom(t, w, periodic.data(), n);
    bool computable = std::isfinite(s.owed());
    if (back < n) {
        computable = computable && workBack(t, w, periodic.data(), back, n, fv, tolerance);
        for (long r = back; r < n; ++r)
            if (paymentBelowInterest(t.PaymentAmount[r], t.AccruedInterest[r]))
                out.Marks[r] |= kNegativeAmortization;
            else
                out.Marks[r] &= std::uint8_t(~kNegativeAmortization);
    } else {
        const double gap = t.PrincipalDue[last] + t.InterestDue[last] - fv;
        computable = computable && std::fabs(gap) <= tolerance;
        if (gap != 0) {
            const double principal = t.BegBalance[last] - (fv - t.InterestDue[last]);
            t.PaymentAmount[last] += principal - t.PrincipalPaid[last];
            t.PrincipalPaid[last] = principal;
            t.PrincipalDue[last] = fv - t.InterestDue[last];
        }
    }
    if (belowZeroRow < 0 && t.PaymentAmount[last] < -kHalfMill)
        belowZeroRow = last;
    // A payment below 0 is the reason, also where the rows it gives do not end where they should.
    if (belowZeroRow >= 0) {
        refuse(l, out, belowZero(belowZeroRow + 1, t.PaymentAmount[belowZeroRow]),
               loan::SolveFailure::NotComputable);
        return out;
    }
    if (!computable || !finishRows(t)) {
        refuse(l, out, "The figures of this loan are too large to compute.",
               loan::SolveFailure::NotComputable);
        return out;
    }

    l.PV = pv;
    l.PerPayment = firstPayment;
    l.FV = fv;
    l.AccumInt = a;
    l.LastPayment = t.PaymentAmount[last];
    l.EffAnRate =
        l.CompoundPerYear > 0 ? nai2eai(l.NomAnRate, l.CompoundPerYear) : nai2eai(l.NomAnRate);
    l.Failure = loan::SolveFailure::None;
    l.Solved = true;
    return out;
}

} // namespace amortiva
