// Solving a loan for its unknown, and amortizing it into a schedule.
#include "engine/loan.h"

#include <cmath>
#include <optional>

#include "engine/TimeValue.h"

using namespace amortiva;

namespace {

int sign(double v) {
    return (v > 0) - (v < 0);
}

// Finds a root of f near x0: widens a bracket around x0 (starting at +-width, doubling) until f
// changes sign, then bisects until the bracket is two adjacent doubles. Returns the end with
// the smaller |f|, or nothing when no sign change is found above `lowerBound`.
template <class F>
std::optional<double> refineRoot(F f, double x0, double width, double lowerBound) {
    const double f0 = f(x0);
    if (f0 == 0)
        return x0;
    if (std::isnan(f0))
        return std::nullopt;
    double lo = 0, hi = 0, flo = 0, fhi = 0;
    bool found = false;
    for (int k = 0; k < 200 && !found; ++k, width *= 2) {
        double up = x0 + width;
        double fup = f(up);
        if (!std::isnan(fup) && sign(fup) != sign(f0)) {
            lo = x0, flo = f0, hi = up, fhi = fup;
            found = true;
            break;
        }
        double down = x0 - width;
        if (down > lowerBound) {
            double fdown = f(down);
            if (!std::isnan(fdown) && sign(fdown) != sign(f0)) {
                lo = down, flo = fdown, hi = x0, fhi = f0;
                found = true;
            }
        }
        if (!std::isfinite(up))
            break;
    }
    if (!found)
        return std::nullopt;
    for (;;) {
        double mid = lo + (hi - lo) / 2;
        if (!(mid > lo && mid < hi))
            break;
        double fm = f(mid);
        if (fm == 0)
            return mid;
        if (std::isnan(fm))
            break;
        if (sign(fm) == sign(flo))
            lo = mid, flo = fm;
        else
            hi = mid, fhi = fm;
    }
    return std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
}

// Lowest annual rate (fraction) the rate solve considers: -100 %.
constexpr double kLowestRate = -1.0;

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

void loan::solveRate() {
    double rate = 0.0001, step = 0.1;
    const double target = PV + AccumInt;
    const double found =
        irr(target, &rate, &step, NPPerYear, CompoundPerYear, Years, SFlag, PerPayment, FV);
    std::optional<double> refined;
    if (found != -1) {
        auto excess = [&](double r) {
            return pv(r * 100, SFlag, PerPayment, NPPerYear, CompoundPerYear, Years, FV) - target;
        };
        // The search's last step is in percent; the bracket starts ten of them wide.
        refined = refineRoot(excess, found / 100, std::fabs(step) / 10, kLowestRate);
    }
    NomAnRate = refined ? *refined : -0.01;
    derive();
    Solved = refined.has_value();
}

void loan::solveTerm() {
    double start = 0.0, step = 1.0;
    const double target = PV + AccumInt;
    const double y = TermsInYears(target, NomAnRate, &step, NPPerYear, CompoundPerYear, &start,
                                  SFlag, PerPayment, FV);
    Years = y;
    if (!(y > 0)) {
        Solved = false;
        return;
    }
    // The search lands within its tolerance; the exact count comes from the annuity equation
    // target = FV v^n + PMT (1 + i t) (1 - v^n) / i, then rounded to whole payments.
    const double i = PeriodicInterest(NomAnRate, NPPerYear, CompoundPerYear, y);
    const double pmt = PerPayment * (1.0 + i * double(SFlag & kAdvance));
    double n;
    if (i == 0)
        n = (target - FV) / pmt;
    else
        n = std::log((pmt - FV * i) / (pmt - target * i)) / std::log1p(i);
    const double whole = std::nearbyint(n);
    if (!std::isfinite(n) || whole < 1 || NPPerYear <= 0) {
        Years = -1;
        Solved = false;
        return;
    }
    Years = whole / NPPerYear;
    derive();
    Solved = true;
}

bool loan::recalc() {
    switch (std::int32_t(SFlag)) {
    case 30:
    case 31:
        derive();
        PV = pv(NomAnRate * 100, SFlag, PerPayment, NPPerYear, CompoundPerYear, Years, FV) -
             AccumInt;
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
        PerPayment = payment(NomAnRate, SFlag, NPPerYear, CompoundPerYear, Years, FV + FVAdjust,
                             PV + AccumInt);
        break;
    case 60:
    case 61:
        derive();
        FV = fv(NomAnRate * 100, SFlag, PerPayment, NPPerYear, CompoundPerYear, Years,
                PV + AccumInt);
        break;
    default:
        break;
    }
    EffAnRate = CompoundPerYear > 0 ? nai2eai(NomAnRate, CompoundPerYear) : nai2eai(NomAnRate);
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

void loan::solveRateWithOddPeriod(const OddPeriod& odd, double pv0) {
    if (!Solved)
        return;
    auto excess = [&](double r) {
        return pv(r * 100, SFlag, PerPayment, NPPerYear, CompoundPerYear, Years, FV) -
               (PV + oddPeriodInterest(r, odd, pv0, PV));
    };
    const double start = NomAnRate;
    std::optional<double> rate =
        refineRoot(excess, start, std::max(std::fabs(start) * 1e-3, 1e-9), kLowestRate);
    if (!rate) {
        Solved = false;
        return;
    }
    NomAnRate = *rate;
    AccumInt = oddPeriodInterest(*rate, odd, pv0, PV);
    derive();
    EffAnRate = CompoundPerYear > 0 ? nai2eai(NomAnRate, CompoundPerYear) : nai2eai(NomAnRate);
    Solved = true;
}

void loan::solveAmountWithOddPeriod(const OddPeriod& odd) {
    // The accrued interest is proportional to the amount lent, so the amount that the payments
    // repay together with its own odd-period interest follows directly.
    const double perUnit = oddPeriodInterest(NomAnRate, odd, 1.0, 1.0);
    const double repaid = PV + AccumInt; // the last recalc left PV = pv(...) - AccumInt
    const double amount = repaid / (1.0 + perUnit);
    AccumInt = perUnit * amount;
    recalc();
}

loanTable loan::amortize() {
    const double pv0 = PV;
    AccumInt = 0;
    FVAdjust = 0;

    // Step 1: timing and the odd first period.
    CDate interestStart = LoanStartDate;
    interestStart += PrePaidIntDays;
    CDate firstPeriodEnd = interestStart;
    firstPeriodEnd.AddTimePeriod(NPPerYear, 1);
    const long ps = PaymentStartDate.JulianDay();
    const long ls = LoanStartDate.JulianDay();

    OddPeriod odd;
    odd.advance = ps == ls || ps < long(firstPeriodEnd.JulianDay());
    SFlag = kSolveType(odd.advance ? (SFlag | kAdvance) : (SFlag & ~kAdvance));
    recalc();
    CDate::PeriodDays(interestStart, PaymentStartDate, odd.wholePeriods, odd.oddDays,
                      (unsigned long)(NPPerYear));
    odd.accrues = odd.advance ? ps < long(firstPeriodEnd.JulianDay())
                              : !(odd.wholePeriods == 1 && odd.oddDays == 0);
    if (odd.accrues) {
        if (unknown() == kSolvePV) {
            solveAmountWithOddPeriod(odd);
        } else {
            AccumInt += oddPeriodInterest(NomAnRate, odd, pv0, PV);
            recalc();
            if (unknown() == kSolveRate)
                solveRateWithOddPeriod(odd, pv0);
        }
    }

    // Step 2 onwards: the rows.
    const std::int32_t n = TotalPayPeriods;
    if (n <= 0 || n > kMaxPayments)
        return loanTable(0);
    loanTable table(static_cast<unsigned int>(n));
    buildRows(table, odd);
    return table;
}

void loan::buildRows(loanTable& t, const OddPeriod& odd) {
    const std::int32_t n = TotalPayPeriods;
    const double nd = n;
    const double i = PerRate;
    const bool advance = (SFlag & kAdvance) != 0;

    // Rule of 78: sum of the digits and the odd-period weight.
    const double sod = nd * (nd + 1) / 2;
    const int periodLength = NPPerYear > 0 ? DayCountBasis / NPPerYear : 0;
    const double weight =
        (double(odd.wholePeriods) - 1) * nd + (double(odd.oddDays) / double(periodLength)) * nd;
    const double total = sod + weight;

    double runInterest = 0, runPrincipal = 0, runPayment = 0;
    double b = PV, m = PerPayment, h = 0, carried = 0, g = 0;
    std::int32_t r = 0;

    if (ComputeMethod == kRuleOf78) {
        double balance = PV;
        double l = advance ? AccumInt : AccumInt + (PV + AccumInt) * i;
        g = l;
        for (std::int32_t k = 0; k < n; ++k) {
            balance -= PerPayment - l;
            l = balance * i;
            g += l;
        }
        h = (weight + nd) / total * g;
    } else if (advance) {
        h = AccumInt;
    } else if (ComputeMethod == kActuarial) {
        h = AccumInt + (PV + AccumInt) * i;
    } else {
        // U.S. Rule in arrears: adjust the payment so the deferred interest is paid off, then
        // write the rows whose payment does not cover the interest due.
        double u = PV * i + AccumInt - PerPayment;
        std::int32_t k = 1;
        while (u > 0 && k < n) {
            u += PV * i - PerPayment;
            ++k;
        }
        double c = std::fabs(u);
        double bal = PV;
        for (std::int32_t j = k; j < n; ++j) {
            bal -= c;
            c = PerPayment - bal * i;
        }
        FVAdjust = PerPayment - bal;
        recalc();
        FVAdjust = 0;

        const double pmt = PerPayment;
        const double periodInterest = PV * i;
        runInterest = periodInterest;
        runPrincipal = 0;
        runPayment = pmt;
        u = periodInterest + AccumInt - pmt;
        while (u > 0 && r < n) {
            t.BegBalance[r] = PV;
            t.InterestPaid[r] = pmt;
            t.CumInterestPaid[r] = runInterest;
            t.PrincipalPaid[r] = 0;
            t.CumPrincipalPaid[r] = 0;
            t.PaymentAmount[r] = pmt;
            t.CumPayment[r] = runPayment;
            t.InterestDue[r] = u;
            t.AccruedInterest[r] = periodInterest + (r == 0 ? AccumInt : 0);
            t.PrincipalDue[r] = PV;
            runInterest += periodInterest;
            runPayment += pmt;
            u += periodInterest - pmt;
            ++r;
        }
        b = PV;
        m = pmt;
        h = periodInterest;
        carried = r > 0 ? t.InterestDue[r - 1] : AccumInt;
    }

    if (runInterest == 0)
        runInterest = h;
    if (runPrincipal == 0)
        runPrincipal = m - h;
    if (runPayment == 0)
        runPayment = m;

    const double pmt = PerPayment;
    for (; r < n; ++r) {
        const double p = m - h;
        t.BegBalance[r] = b;
        t.PaymentAmount[r] = m;
        t.AccruedInterest[r] = h;
        t.InterestPaid[r] = h + carried;
        t.PrincipalPaid[r] = p - carried;
        t.InterestDue[r] = 0;
        t.CumInterestPaid[r] = runInterest;
        t.CumPrincipalPaid[r] = runPrincipal - carried;
        t.CumPayment[r] = runPayment;
        b -= p - carried;
        t.PrincipalDue[r] = b;
        h = ComputeMethod == kRuleOf78 ? (nd - r - 1) / total * g : b * i;
        runInterest += h;
        runPayment += m;
        runPrincipal += (pmt - h) - carried;
        carried = 0;
    }
}
