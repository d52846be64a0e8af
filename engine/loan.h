// loan: the terms of one loan and the solver for the one quantity left unknown (loan amount,
// annual rate, term, payment or ending balance), plus the derived periodic, daily and effective
// rates and the payment count. amortize() turns a solved loan into its schedule.
//
// Rates are fractions here (0.075 for 7.5 %); dates are Julian day numbers at the interface.
#pragma once

#include <cmath>
#include <cstdint>

#include "calendar/CDate.h"
#include "engine/ComputeControl.h"
#include "engine/Solve1D.h"
#include "engine/loanTable.h"

class loan {
public:
    // Which quantities are known, plus the payment timing in bit 0. Exactly one of bits 1..5 is
    // clear in a valid value: that bit names the unknown.
    enum kSolveType : std::int32_t {
        kAdvance = 1,
        kFVKnown = 2,
        kPaymentKnown = 4,
        kTermKnown = 8,
        kRateKnown = 16,
        kPVKnown = 32,
        kSolvePV = 30,
        kSolveRate = 46,
        kSolveTerm = 54,
        kSolvePayment = 58,
        kSolveFV = 60,
    };
    enum { kActuarial = 0, kUSRule = 1, kRuleOf78 = 2 };

    // Why the last solve failed; None while Solved is true.
    enum class SolveFailure {
        None,
        NoRate,            // no annual rate reproduces the payments
        NegativeRate,      // only a rate below 0 % would: the payments repay less than the amount
        RateDoesNotMatter, // every rate gives the same payments: the rate is not determined
        NoTerm,            // no number of payments pays the loan down to the ending balance
        NotComputable,     // the figures would leave the range a double holds (NaN or infinite)
    };

    // Largest schedule amortize() builds: enough for daily payments over 270 years.
    static constexpr std::int32_t kMaxPayments = 100'000;

    // The highest annual rate (fraction) an entry takes and a solve may give: 1,000 %.
    static constexpr double kHighestRate = 10;
    // How far up a rate search looks (fraction): 100 x kHighestRate, 100,000 %. A loan that only a
    // rate between the two fits is solved, and then refused by its range; so it is told from one
    // that no rate fits.
    static constexpr double kRateSearchBound = 100 * kHighestRate;

    // A rate search's outcome: the annual rate (fraction), or why there is none (rate NaN).
    struct RateSolve {
        double rate;
        SolveFailure failure;
    };
    // The annual rate at which `excess(rate)` (what the payments leave owing beyond the ending
    // balance) is 0, as the plain and the structured schedules solve it: bracketed upwards from
    // 0 % (1 %, 2 %, 4 %, ..., kRateSearchBound) and closed by `refine`. An excess within
    // `tolerance` of 0 at 0 % is solved at 0 %, provided the rate matters at all. NotComputable
    // when the excess at 0 % is not finite or the control stopped the search.
    template <class F, class Refine>
    static RateSolve searchRate(F&& excess, double tolerance, Refine&& refine,
                                const amortiva::ComputeControl* control = nullptr);

    // A new loan: the given dates (Julian day numbers), basis and method, SFlag 59, monthly
    // payments and compounding, every amount 0. Solves once.
    loan(long loanStartDate, long paymentStartDate, int dayCountBasis = 365,
         int computeMethod = kActuarial);
    // The same with today as the loan start and one month later as the payment start.
    loan();
    virtual ~loan() = default;

    // Each setter stores its value and, when recalcNow is true, returns recalc(); else false.
    bool setPV(double value, bool recalcNow);
    bool setNomAnRate(double fraction, bool recalcNow);
    bool setPerPayment(double value, bool recalcNow);
    bool setFV(double value, bool recalcNow);
    bool setYears(double years, bool recalcNow);
    bool setSFlag(kSolveType flag, bool recalcNow);
    bool setNPPerYear(int perYear, bool recalcNow);
    bool setCompoundPerYear(int perYear, bool recalcNow);
    bool setDayCountBasis(int days, bool recalcNow);
    bool setComputeMethod(int method, bool recalcNow);
    bool setPrePaidIntDays(long days, bool recalcNow);
    bool setAccumInt(double value, bool recalcNow);
    bool setLoanStartDate(long julianDay, bool recalcNow);
    bool setPaymentStartDate(long julianDay, bool recalcNow);

    // Stores the terms (the method argument is ignored; ComputeMethod changes only through
    // setComputeMethod), clears FVAdjust and solves.
    bool set(double pv, double annualRate, double years, double perPayment, kSolveType flag,
             int paymentsPerYear, int compoundPerYear, double fv, int dayCountBasis, int method);

    // Solves for the unknown named by SFlag and refreshes the derived fields, on the schedule of
    // ComputeMethod with AccumInt as the interest accrued before the first regular period.
    // Every solve sets Failure (None when it succeeded) and Solved = (Failure == None): a rate
    // or term that does not exist, or figures a double cannot hold, fail. Returns Solved.
    bool recalc();

    // Settles the payment timing and the odd first period from the dates, solves for the
    // unknown so that it agrees with the odd-period interest it accrues, and returns the
    // schedule. Its last row ends at FV; after a term solve the last payment (LastPayment) is
    // the one that brings the balance there. A failed solve, a payment count outside
    // 1..kMaxPayments, or a schedule that cannot be computed (Failure NotComputable) gives an
    // empty table.
    loanTable amortize();

    // The unknown named by SFlag without the timing bit (kSolvePV .. kSolveFV, or another value).
    std::int32_t unknown() const { return std::int32_t(SFlag) & ~std::int32_t(kAdvance); }

    CDate LoanStartDate;
    CDate PaymentStartDate;
    double PV = 0;
    double NomAnRate = 0;
    double PerPayment = 0;
    double FV = 0;
    double FVAdjust = 0;    // always 0: every unknown is solved on the method's own schedule
    double LastPayment = 0; // the last row's payment: PerPayment, except after a term solve
    kSolveType SFlag = kSolveType(kSolvePayment | kAdvance);
    double Years = 0;
    std::int32_t NPPerYear = 12;
    std::int32_t CompoundPerYear = 12;
    std::int32_t DayCountBasis = 365;
    std::int32_t PrePaidIntDays = 0;
    std::int32_t TotalPayPeriods = 0;
    double EffAnRate = 0;
    double PerRate = 0;
    double DailyRate = 0;
    double AccumInt = 0;
    std::int32_t ComputeMethod = kActuarial;
    bool Solved = true;
    SolveFailure Failure = SolveFailure::None;

    // The odd first period found from the dates.
    struct OddPeriod {
        unsigned long wholePeriods = 0;
        unsigned long oddDays = 0;
        bool advance = false;
        bool accrues = false; // false for a regular first period
    };

    // Settles the payment timing from the dates (sets or clears kAdvance in SFlag) and returns
    // the odd first period, as amortize() does before it solves.
    OddPeriod settleOddPeriod();
    // Interest the odd first period accrues at annual rate `rate` (fraction) on a loan of `pv0`
    // (`principal` is the amount the U.S. Rule charges simple interest on).
    double oddPeriodInterest(double rate, const OddPeriod& odd, double pv0, double principal) const;
    // Refreshes PerRate, DailyRate and TotalPayPeriods from the rate, the term and the counts.
    void derive();

private:
    void solvePV();
    void solveRate();
    void solveTerm();
    void solvePayment();
    void solveFV();
    void fail(SolveFailure why);
    bool advance() const { return (SFlag & kAdvance) != 0; }
    // Interest accrued before the regular schedule at annual rate `rate` on an amount `pv`:
    // the odd first period's while amortize() solves, else AccumInt as it stands.
    double accrued(double rate, double pv) const;
    // The balance (principal and unpaid interest) after n payments of `pmt`, the last one
    // `last`, on the schedule of ComputeMethod: amount pv, periodic rate i, accrued interest a.
    double endBalance(double pv, double i, double a, double pmt, double last, long n) const;
    // That balance less FV, discounted to the start of the schedule's regular part: its sign
    // is the sign of endBalance - FV, and it stays finite where endBalance would overflow.
    double excess(double pv, double i, double a, double pmt, long n) const;
    // Writes the rows; false when they cannot be computed to the cent.
    bool buildRows(loanTable& table, const OddPeriod& odd) const;
    bool buildRuleOf78Rows(loanTable& table, const OddPeriod& odd) const;

    const OddPeriod* odd_ = nullptr; // the odd first period while amortize() solves
};

template <class F, class Refine>
loan::RateSolve loan::searchRate(F&& excess, double tolerance, Refine&& refine,
                                 const amortiva::ComputeControl* control) {
    namespace solve1d = amortiva::solve1d;
    const solve1d::Search s{.step = 0.01,
                            .maxSteps = 64, // the bound comes first: 1 % x 2^17 is above it
                            .lowest = 0,
                            .highest = kRateSearchBound,
                            .below = false,
                            .fromLastTrial = true,
                            .accuracy = tolerance,
                            .needsDependence = true,
                            .control = control};
    const solve1d::Result r = solve1d::solve(excess, 0.0, excess(0.0), s, refine);
    const bool fitsAtZero = std::fabs(r.fGuess) <= tolerance;
    switch (r.failure) {
    case solve1d::Failure::None:
        return {r.x, SolveFailure::None};
    case solve1d::Failure::NotFinite:
    case solve1d::Failure::Stopped:
        return {r.x, SolveFailure::NotComputable};
    case solve1d::Failure::Flat:
        return {r.x, fitsAtZero ? SolveFailure::RateDoesNotMatter : SolveFailure::NoRate};
    case solve1d::Failure::Bound:
    case solve1d::Failure::EvaluationCap:
        break;
    }
    // At 0 % the payments leave more than the ending balance owing: only a negative rate fits.
    return {r.x, r.fGuess > 0 ? SolveFailure::NegativeRate : SolveFailure::NoRate};
}
