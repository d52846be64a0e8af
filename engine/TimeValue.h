// Time-value-of-money functions for a level-payment loan: closed forms for the balance, the
// present value and the payment, the periodic and effective rates, and the two stepping
// searches for the term and the rate. Pure functions; nothing here allocates.
//
// Units, as each function's comment says: the annual rate is in PERCENT for fv, pv and irr and
// a FRACTION elsewhere. Compoundings per year of 0 or less mean continuous compounding.
// Timing flags: only bit 0 is read; set means payments at the start of each period.
#pragma once

namespace amortiva {

// e as the engine takes it for continuous compounding.
inline constexpr double kE = 2.718281828459045;

// Forward steps each search may take before giving up with -1. The term search walks one year
// per step, the rate search 0.1 percent per step before its first refinement, so every loan
// crossed within 10,000 years or 100,000 percent is solved.
inline constexpr long kTermSearchMaxSteps = 10'000;
inline constexpr long kRateSearchMaxSteps = 1'000'000;

// Number of payments: p x years rounded to the nearest whole number, halves to even.
// Not-a-number gives 0; values beyond the long range saturate.
long paymentCount(double paymentsPerYear, double years);

// Periodic rate (fraction) for an annual rate (fraction), p payments and m compoundings a year.
double PeriodicInterest(double annualRate, int paymentsPerYear, int compoundPerYear, double years);

// Balance left after n payments. annualRatePercent in percent.
double fv(double annualRatePercent, int timing, double payment, int paymentsPerYear,
          int compoundPerYear, double years, double presentValue);

// Amount that n payments and the final balance repay. annualRatePercent in percent.
double pv(double annualRatePercent, int timing, double payment, int paymentsPerYear,
          int compoundPerYear, double years, double futureValue);

// Level payment. annualRate as a fraction. At a rate of 0 the closed forms take their limits:
// the payment is (PV - FV) / n, and so on.
double payment(double annualRate, int timing, int paymentsPerYear, int compoundPerYear,
               double years, double futureValue, double presentValue);

// Term in years for which the level payment equals targetPayment; annualRate a fraction;
// step and start (years) are in/out and left as the search ended. Returns -1 when the trial
// point leaves (0, inf) or after kTermSearchMaxSteps forward steps without a crossing.
double TermsInYears(double presentValue, double annualRate, double* step, int paymentsPerYear,
                    int compoundPerYear, double* start, int timing, double targetPayment,
                    double futureValue);

// Annual rate in percent at which the payments and the final balance are worth
// targetPresentValue; rate and step (percent) are in/out. Returns -1 when the trial point is
// not above -100 % or after kRateSearchMaxSteps forward steps without a crossing.
double irr(double targetPresentValue, double* rate, double* step, int paymentsPerYear,
           int compoundPerYear, double years, int timing, double payment, double futureValue);

// Effective annual rate (fraction) of a nominal rate (fraction): continuous, and m a year.
double nai2eai(double annualRate);
double nai2eai(double annualRate, int compoundPerYear);

// Factors for a periodic rate i (fraction) over n periods; at i = 0 the two series give n.
double uspv(double i, int n); // (1 - 1/(1+i)^n) / i
double sppv(double i, int n); // 1 / (1+i)^n
double usfv(double i, int n); // ((1+i)^n - 1) / i
double spfv(double i, int n); // (1+i)^n
// amount x (1 + rate)^(periodsPerYear x years), the exponent an integer product.
double fv(double amount, double rate, int periodsPerYear, int years);

} // namespace amortiva
