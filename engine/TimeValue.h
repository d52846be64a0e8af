// Time-value-of-money functions for a level-payment loan: closed forms for the balance, the
// present value and the payment, and the periodic and effective rates. Pure functions; nothing
// here allocates. (The solves search with engine/Solve1D.h.)
//
// Units, as each function's comment says: the annual rate is in PERCENT for fv and pv and
// a FRACTION elsewhere. Compoundings per year of 0 or less mean continuous compounding.
// Timing flags: only bit 0 is read; set means payments at the start of each period.
#pragma once

namespace amortiva {

// e as the engine takes it for continuous compounding.
inline constexpr double kE = 2.718281828459045;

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
