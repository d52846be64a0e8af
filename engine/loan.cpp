// Solving a loan for its unknown, and amortizing it into a schedule.
//
// Every unknown is solved on the schedule of the loan's own method, and the rows are written so
// that they keep the schedule's identities exactly: each payment is its interest plus its
// principal, the running totals are the sums of the rows, each row starts where the one before
// ended, and the last row ends at the ending balance.
#include "engine/loan.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/RowSums.h"
#include "engine/TimeValue.h"

using namespace amortiva;

namespace {

// (1 + i)^n, v^n = (1 + i)^-n, a_n = (1 - v^n) / i and s_n = ((1 + i)^n - 1) / i, with their
// limits n and n at a rate of 0. log1p and expm1 keep small rates exact.
double growth(double i, double n) {
    return std::exp(n * std::log1p(i));
}
double discount(double i, double n) {
    return std::exp(-n * std::log1p(i));
}
double presentFactor(double i, double n) {
    return i == 0 ? n : -std::expm1(-n * std::log1p(i)) / i;
}
double futureFactor(double i, double n) {
    return i == 0 ? n : std::expm1(n * std::log1p(i)) / i;
}

// The root of f near `guess`: the guess itself where f is within `tolerance` of 0, else a
// bracket widened around it (from +-10^-6 of its size, doubling) and bisected. NaN when none.
template <class F> double rootNear(F f, double guess, double tolerance) {
    const solve1d::Search s{
        .step = std::max(std::fabs(guess), 1.0) * 1e-6, .maxSteps = 1100, .accuracy = tolerance};
    return solve1d::solve(f, guess, f(guess), s, solve1d::Bisection{}).x;
}

// U.S. Rule rows from the start until the schedule is regular (each later payment of the
// level amount covers its period's interest, nothing is carried), or all n rows.
struct USRulePrefix {
    double balance; // principal owed after the rows
    double carried; // interest accrued and not yet paid
    long rows;      // rows run
    bool regular;   // the rest of the schedule is regular
};

USRulePrefix usRulePrefix(double pv, double i, double a, double pmt, double last, long n,
                          bool advance) {
    double b = pv, carried = 0;
    for (long k = 0; k < n; ++k) {
        const double accrued = k == 0 ? (advance ? a : pv * i + a) : b * i;
        const double pay = k == n - 1 ? last : pmt;
        const double due = accrued + carried;
        if (!std::isfinite(due))
            return {b, due, n, false};
        if (pay < due) {
            carried = due - pay;
            if (k > 0 && !(pmt > accrued)) {
                // No later payment covers its period's interest either: all is carried.
                const double rest = double(n - 1 - k);
                if (rest > 0)
                    carried += rest * (accrued - pmt) - (last - pmt);
                return {b, carried, n, false};
            }
            continue;
        }
        b -= pay - due;
        carried = 0;
        if (b * i <= pmt)
            return {b, 0, k + 1, true};
    }
    return {b, carried, n, false};
}

} // namespace

loan::loan(long loanStartDate, long paymentStartDate, int dayCountBasis, int computeMethod)
    : LoanStartDate(), PaymentStartDate() {
    LoanStartDate = loanStartDate;
    PaymentStartDate = paymentStartDate;
    DayCountBasis = dayCountBasis;
    ComputeMethod = computeMethod;
    recalc();
}

loan::loan() : loan(CDate().JulianDay(), CDate().AddMonth(1).JulianDay()) {}

bool loan::setPV(double v, bool now) {
    PV = v;
    return now ? recalc() : false;
}
bool loan::setNomAnRate(double v, bool now) {
    NomAnRate = v;
    return now ? recalc() : false;
}
bool loan::setPerPayment(double v, bool now) {
    PerPayment = v;
    return now ? recalc() : false;
}
bool loan::setFV(double v, bool now) {
    FV = v;
    return now ? recalc() : false;
}
bool loan::setYears(double v, bool now) {
    Years = v;
    return now ? recalc() : false;
}
bool loan::setSFlag(kSolveType v, bool now) {
    SFlag = v;
    return now ? recalc() : false;
}
bool loan::setNPPerYear(int v, bool now) {
    NPPerYear = v;
    return now ? recalc() : false;
}
bool loan::setCompoundPerYear(int v, bool now) {
    CompoundPerYear = v;
    return now ? recalc() : false;
}
bool loan::setDayCountBasis(int v, bool now) {
    DayCountBasis = v;
    return now ? recalc() : false;
}
bool loan::setComputeMethod(int v, bool now) {
    ComputeMethod = v;
    return now ? recalc() : false;
}
bool loan::setAccumInt(double v, bool now) {
    AccumInt = v;
    return now ? recalc() : false;
}

bool loan::setPrePaidIntDays(long v, bool now) {
    PrePaidIntDays = std::int32_t(v);
    return now ? recalc() : false;
}

bool loan::setLoanStartDate(long jd, bool now) {
    LoanStartDate = jd;
    return now ? recalc() : false;
}

bool loan::setPaymentStartDate(long jd, bool now) {
    PaymentStartDate = jd;
    return now ? recalc() : false;
}

bool loan::set(double pv, double annualRate, double years, double perPayment, kSolveType flag,
               int paymentsPerYear, int compoundPerYear, double fv, int dayCountBasis, int) {
    PV = pv;
    NomAnRate = annualRate;
    Years = years;
    PerPayment = perPayment;
    SFlag = flag;
    NPPerYear = paymentsPerYear;
    CompoundPerYear = compoundPerYear;
    FV = fv;
    DayCountBasis = dayCountBasis;
    FVAdjust = 0;
    return recalc();
}

void loan::derive() {
    PerRate = PeriodicInterest(NomAnRate, NPPerYear, CompoundPerYear, Years);
    DailyRate = NomAnRate / DayCountBasis;
    long n = paymentCount(NPPerYear, Years);
    TotalPayPeriods = n > INT32_MAX ? INT32_MAX : n < INT32_MIN ? INT32_MIN : std::int32_t(n);
}

void loan::fail(SolveFailure why) {
    Failure = why;
}

double loan::accrued(double rate, double pv) const {
    return odd_ ? oddPeriodInterest(rate, *odd_, pv, pv) : AccumInt;
}

double loan::endBalance(double pv, double i, double a, double pmt, double last, long n) const {
    if (ComputeMethod == kUSRule) {
        const USRulePrefix p = usRulePrefix(pv, i, a, pmt, last, n, advance());
        if (!p.regular || p.rows >= n)
            return p.balance + p.carried;
        const double m = double(n - p.rows);
        return p.balance * growth(i, m) - pmt * futureFactor(i, m) + (pmt - last);
    }
    // Actuarial (and the Rule of 78, whose balance follows the actuarial one): the accrued
    // interest is part of the amount; in advance the last payment falls a period earlier.
    const double nd = double(n);
    return (pv + a) * growth(i, advance() ? nd - 1 : nd) - pmt * futureFactor(i, nd) + (pmt - last);
}

double loan::excess(double pv, double i, double a, double pmt, long n) const {
    if (ComputeMethod == kUSRule) {
        const USRulePrefix p = usRulePrefix(pv, i, a, pmt, pmt, n, advance());
        if (!p.regular || p.rows >= n)
            return p.balance + p.carried - FV;
        const double m = double(n - p.rows);
        return p.balance - pmt * presentFactor(i, m) - FV * discount(i, m);
    }
    const double nd = double(n);
    if (advance())
        return pv + a - pmt * (1 + i) * presentFactor(i, nd) - FV * discount(i, nd - 1);
    return pv + a - pmt * presentFactor(i, nd) - FV * discount(i, nd);
}

void loan::solvePV() {
    const long n = TotalPayPeriods;
    const double i = PerRate;
    // The accrued interest is either fixed or proportional to the amount (the odd period's).
    const double fixed = odd_ ? 0.0 : AccumInt;
    const double perUnit = odd_ ? oddPeriodInterest(NomAnRate, *odd_, 1.0, 1.0) : 0.0;
    const double nd = double(n);
    const double repaid =
        advance() ? PerPayment * (1 + i) * presentFactor(i, nd) + FV * discount(i, nd - 1)
                  : PerPayment * presentFactor(i, nd) + FV * discount(i, nd);
    // Under the U.S. Rule in arrears the accrued interest is paid with the first payment and
    // earns nothing: it counts discounted by one period.
    const double weight = ComputeMethod == kUSRule && !advance() ? 1 / (1 + i) : 1.0;
    double amount = (repaid - fixed * weight) / (1 + perUnit * weight);
    if (ComputeMethod == kUSRule) {
        auto f = [&](double pv) { return excess(pv, i, fixed + perUnit * pv, PerPayment, n); };
        const double scale =
            std::max({1.0, std::fabs(amount), std::fabs(FV), std::fabs(PerPayment) * nd});
        amount = rootNear(f, amount, kRelativeTolerance * scale);
    }
    PV = amount;
}

void loan::solvePayment() {
    const long n = TotalPayPeriods;
    const double i = PerRate, nd = double(n);
    const double a = accrued(NomAnRate, PV);
    double pmt;
    if (advance())
        pmt = (PV + a - FV * discount(i, nd - 1)) / ((1 + i) * presentFactor(i, nd));
    else if (ComputeMethod == kUSRule)
        pmt = (PV + a / (1 + i) - FV * discount(i, nd)) / presentFactor(i, nd);
    else
        pmt = (PV + a - FV * discount(i, nd)) / presentFactor(i, nd);
    if (ComputeMethod == kUSRule && n > 0) {
        // Exact unless interest is carried: then found on the schedule itself.
        auto f = [&](double x) { return excess(PV, i, a, x, n); };
        const double scale = std::max({1.0, std::fabs(PV), std::fabs(FV), std::fabs(pmt) * nd});
        pmt = rootNear(f, pmt, kRelativeTolerance * scale);
    }
    PerPayment = n > 0 ? pmt : std::numeric_limits<double>::quiet_NaN();
}

void loan::solveFV() {
    const long n = TotalPayPeriods;
    FV = endBalance(PV, PerRate, accrued(NomAnRate, PV), PerPayment, PerPayment, n);
}

void loan::solveRate() {
    derive();
    const long n = TotalPayPeriods;
    auto f = [&](double r) {
        const double i = PeriodicInterest(r, NPPerYear, CompoundPerYear, Years);
        return excess(PV, i, accrued(r, PV), PerPayment, n);
    };
    const double scale = std::max(
        {1.0, std::fabs(PV), std::fabs(FV), std::fabs(PerPayment) * std::max(double(n), 1.0)});
    const double tolerance = kRelativeTolerance * scale;
    auto settle = [&](double rate) {
        NomAnRate = rate;
        derive();
    };
    auto failWith = [&](SolveFailure why) {
        settle(-0.01);
        fail(why);
    };
    if (n <= 0) {
        failWith(SolveFailure::NotComputable);
        return;
    }

    const RateSolve solved = searchRate(f, tolerance, solve1d::Bisection{});
    if (solved.failure == SolveFailure::None)
        settle(solved.rate);
    else
        failWith(solved.failure);
}

void loan::solveTerm() {
    const double i = PeriodicInterest(NomAnRate, NPPerYear, CompoundPerYear, Years);
    const double a = accrued(NomAnRate, PV);
    const double pmt = PerPayment;
    auto failWith = [&](SolveFailure why) {
        Years = -1;
        fail(why);
    };
    // The rows before the schedule turns regular (the first under Actuarial and Rule of 78 in
    // advance; those carrying interest under the U.S. Rule), then the annuity count from the
    // balance they leave: n = ln((PMT - FV i) / (PMT - B i)) / ln(1 + i), rounded.
    double balance;
    long head = 0;
    if (ComputeMethod == kUSRule) {
        const long limit = long(kMaxPayments) + 1;
        const USRulePrefix p = usRulePrefix(PV, i, a, pmt, pmt, limit, advance());
        if (!p.regular) {
            failWith(p.rows >= limit ? SolveFailure::NoTerm : SolveFailure::NotComputable);
            return;
        }
        balance = p.balance;
        head = p.rows;
    } else if (advance()) {
        balance = PV + a - pmt;
        head = 1;
    } else {
        balance = PV + a;
    }
    const double rest = i == 0 ? (balance - FV) / pmt
                               : std::log((pmt - FV * i) / (pmt - balance * i)) / std::log1p(i);
    const double exact = double(head) + rest;
    if (!std::isfinite(exact) || !(exact > 0) || NPPerYear <= 0) {
        failWith(SolveFailure::NoTerm);
        return;
    }
    // At least one payment: a payment above the whole balance pays it off at once.
    const double whole = std::max(1.0, std::nearbyint(exact));
    Years = whole / NPPerYear;
    derive();
    if (TotalPayPeriods > kMaxPayments)
        return; // solved; the schedule is refused by its size
    // The last payment brings the balance to the ending balance exactly.
    const double left = endBalance(PV, PerRate, a, pmt, pmt, TotalPayPeriods);
    LastPayment = pmt + (left - FV);
}

bool loan::recalc() {
    Failure = SolveFailure::None;
    bool solving = true;
    switch (std::int32_t(SFlag)) {
    case 30:
    case 31:
        derive();
        solvePV();
        break;
    case 46:
    case 47:
        solveRate();
        break;
    case 54:
    case 55:
        solveTerm();
        break;
    case 58:
    case 59:
        derive();
        solvePayment();
        break;
    case 60:
    case 61:
        derive();
        solveFV();
        break;
    default:
        solving = false;
        break;
    }
    if (unknown() != kSolveTerm || Failure != SolveFailure::None || TotalPayPeriods > kMaxPayments)
        LastPayment = PerPayment;
    if (odd_ && Failure == SolveFailure::None)
        AccumInt = oddPeriodInterest(NomAnRate, *odd_, PV, PV);
    EffAnRate = CompoundPerYear > 0 ? nai2eai(NomAnRate, CompoundPerYear) : nai2eai(NomAnRate);
    if (solving && Failure == SolveFailure::None) {
        const bool finite = std::isfinite(PV) && std::isfinite(NomAnRate) &&
                            std::isfinite(PerPayment) && std::isfinite(FV) &&
                            std::isfinite(Years) && std::isfinite(LastPayment) &&
                            std::isfinite(EffAnRate) && std::isfinite(PerRate) &&
                            std::isfinite(DailyRate) && std::isfinite(AccumInt);
        if (!finite)
            fail(SolveFailure::NotComputable);
    }
    Solved = Failure == SolveFailure::None;
    return Solved;
}

double loan::oddPeriodInterest(double rate, const OddPeriod& odd, double pv0,
                               double principal) const {
    if (!odd.accrues)
        return 0;
    const double d = rate / DayCountBasis;
    const double t = double(odd.oddDays) * d * pv0;
    if (odd.advance)
        return t;
    const double i = PeriodicInterest(rate, NPPerYear, CompoundPerYear, Years);
    double accrued = t;
    if (ComputeMethod == kUSRule) {
        if (odd.wholePeriods >= 2)
            accrued += double(odd.wholePeriods - 1) * principal * i;
    } else {
        double x = pv0 + t;
        for (unsigned long k = 2; k <= odd.wholePeriods; ++k) {
            accrued += x * i;
            x *= 1.0 + i;
        }
    }
    return accrued;
}

loan::OddPeriod loan::settleOddPeriod() {
    CDate interestStart = LoanStartDate;
    interestStart += PrePaidIntDays;
    CDate firstPeriodEnd = interestStart;
    firstPeriodEnd.AddTimePeriod(NPPerYear, 1);
    const long ps = PaymentStartDate.JulianDay();
    const long ls = LoanStartDate.JulianDay();

    OddPeriod odd;
    odd.advance = ps == ls || ps < long(firstPeriodEnd.JulianDay());
    SFlag = kSolveType(odd.advance ? (SFlag | kAdvance) : (SFlag & ~kAdvance));
    CDate::PeriodDays(interestStart, PaymentStartDate, odd.wholePeriods, odd.oddDays,
                      (unsigned long)(NPPerYear));
    odd.accrues = odd.advance ? ps < long(firstPeriodEnd.JulianDay())
                              : !(odd.wholePeriods == 1 && odd.oddDays == 0);
    return odd;
}

loanTable loan::amortize() {
    AccumInt = 0;
    FVAdjust = 0;

    // Timing and the odd first period.
    const OddPeriod odd = settleOddPeriod();

    // One solve, with the odd-period interest a function of the rate and the amount it is
    // solved at, so the unknown agrees with the interest it accrues.
    odd_ = &odd;
    recalc();
    odd_ = nullptr;

    const std::int32_t n = TotalPayPeriods;
    if (!Solved || n <= 0 || n > kMaxPayments)
        return loanTable(0);
    loanTable table(static_cast<unsigned int>(n));
    if (!buildRows(table, odd)) {
        fail(SolveFailure::NotComputable);
        Solved = false;
        return loanTable(0);
    }
    return table;
}

bool loan::buildRows(loanTable& t, const OddPeriod& odd) const {
    if (ComputeMethod == kRuleOf78)
        return buildRuleOf78Rows(t, odd) && amortiva::finishRows(t);

    const long n = long(t.count);
    const double i = PerRate, pmt = PerPayment, last = LastPayment, a = AccumInt;
    const bool inAdvance = advance();
    auto pay = [&](long k) { return k == n - 1 ? last : pmt; };

    // The head: the rows before the schedule turns regular, written forward. Under the
    // Actuarial method that is the first row (the odd-period interest, compounded into the
    // first period in arrears); under the U.S. Rule every row up to the one after which each
    // payment covers its period's interest and nothing is carried.
    long regularFrom = 1;
    double headDue = 0; // interest the head's last row owes
    if (ComputeMethod == kActuarial) {
        headDue = inAdvance ? a : a + (PV + a) * i;
        t.BegBalance[0] = PV;
        t.PaymentAmount[0] = pay(0);
        t.AccruedInterest[0] = headDue;
    } else {
        double b = PV, carried = 0;
        for (long k = 0; k < n; ++k) {
            const double accrued = k == 0 ? (inAdvance ? a : PV * i + a) : b * i;
            const double due = accrued + carried;
            const double p = pay(k);
            t.BegBalance[k] = b;
            t.PaymentAmount[k] = p;
            t.AccruedInterest[k] = accrued;
            regularFrom = k + 1;
            if (p < due) {
                carried = due - p;
                t.InterestPaid[k] = p;
                t.InterestDue[k] = carried;
                t.PrincipalDue[k] = b;
                headDue = carried;
                continue;
            }
            headDue = due;
            b -= p - due;
            carried = 0;
            t.InterestPaid[k] = due;
            t.PrincipalPaid[k] = p - due;
            t.PrincipalDue[k] = b;
            if (b * i <= pmt)
                break;
        }
    }

    // The regular part, each balance worked back from the ending balance: errors shrink going
    // backwards, so the rows end at FV exactly, however long the schedule.
    double after = FV;
    for (long k = n - 1; k >= regularFrom; --k) {
        after = (after + pay(k)) / (1 + i);
        t.BegBalance[k] = after;
    }

    const long h = regularFrom - 1; // the head's last row
    const double scale = std::max({1.0, std::fabs(PV), std::fabs(FV), std::fabs(pmt) * double(n)});
    const double tolerance = 0.0005 + kRelativeTolerance * scale;
    if (h == n - 1) {
        // No regular part: the head's last row is the last row and ends at FV. Interest still
        // carried after it is part of the ending balance; otherwise it pays the rest of its
        // payment as interest. Either differs from what the row owes by the rounding of the
        // solve; more than half a mill means the figures are not computable.
        if (t.InterestDue[h] > 0) {
            const double due = FV - t.BegBalance[h];
            if (!(std::fabs(due - headDue) <= tolerance))
                return false;
            t.InterestDue[h] = due;
        } else {
            const double principal = t.BegBalance[h] - FV;
            if (!(std::fabs(t.PaymentAmount[h] - principal - headDue) <= tolerance))
                return false;
            t.PrincipalPaid[h] = principal;
            t.InterestPaid[h] = t.PaymentAmount[h] - principal;
            t.PrincipalDue[h] = FV;
        }
        return amortiva::finishRows(t);
    }

    // The head's last row pays the interest it owes, and the regular part begins where it
    // ends. The balance worked forward and the one worked back differ by the rounding of the
    // solve (more than half a mill means the figures are not computable); that difference
    // fades out over the regular rows, so each row still starts where the one before ended.
    const double head = t.BegBalance[h] - (t.PaymentAmount[h] - headDue);
    const double gap = head - t.BegBalance[regularFrom];
    if (!(std::fabs(gap) <= tolerance))
        return false;
    t.InterestPaid[h] = headDue;
    t.PrincipalPaid[h] = t.PaymentAmount[h] - headDue;
    t.InterestDue[h] = 0;
    t.PrincipalDue[h] = head;
    const double span = double(n - regularFrom);
    double before = head;
    for (long k = regularFrom; k < n; ++k) {
        const double next = k + 1 < n ? t.BegBalance[k + 1] + gap * (double(n - k - 1) / span) : FV;
        const double principal = before - next;
        t.BegBalance[k] = before;
        t.PaymentAmount[k] = pay(k);
        t.PrincipalPaid[k] = principal;
        t.InterestPaid[k] = pay(k) - principal;
        t.AccruedInterest[k] = t.InterestPaid[k];
        t.InterestDue[k] = 0;
        t.PrincipalDue[k] = next;
        before = next;
    }
    return amortiva::finishRows(t);
}

bool loan::buildRuleOf78Rows(loanTable& t, const OddPeriod& odd) const {
    const long n = long(t.count);
    const double nd = double(n), pmt = PerPayment, last = LastPayment;
    // Sum of the digits and the odd-period weight; one period is DayCountBasis / NPPerYear
    // days, at least one.
    const double sod = nd * (nd + 1) / 2;
    const int periodLength = NPPerYear > 0 ? std::max(1, DayCountBasis / NPPerYear) : 1;
    const double weight =
        (double(odd.wholePeriods) - 1) * nd + (double(odd.oddDays) / double(periodLength)) * nd;
    const double total = sod + weight;
    // The finance charge: the interest of the n payments on the actuarial schedule, which
    // repays the amount down to the ending balance.
    const double charge = pmt * (nd - 1) + last + FV - PV;

    double b = PV;
    for (long k = 0; k < n; ++k) {
        const double digits = k == 0 ? weight + nd : nd - double(k);
        // No weight at all (one payment on the loan date): no interest to spread.
        const double share = total > 0 ? digits / total : (k == 0 ? 1.0 : 0.0);
        const double p = k == n - 1 ? last : pmt;
        double interest = charge * share;
        double principal = p - interest;
        if (k == n - 1) {
            principal = b - FV;
            interest = p - principal;
        }
        t.BegBalance[k] = b;
        t.PaymentAmount[k] = p;
        t.AccruedInterest[k] = interest;
        t.InterestPaid[k] = interest;
        t.PrincipalPaid[k] = principal;
        t.InterestDue[k] = 0;
        b = k == n - 1 ? FV : b - principal;
        t.PrincipalDue[k] = b;
    }
    return true;
}
