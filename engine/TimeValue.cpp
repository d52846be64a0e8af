// Closed forms of the time-value functions.
#include "engine/TimeValue.h"

#include <climits>
#include <cmath>

namespace amortiva {

namespace {

// Growth of one unit over one year.
double yearGrowth(double r, int compoundPerYear) {
    if (compoundPerYear <= 0)
        return std::pow(kE, r);
    return std::pow(1.0 + r / compoundPerYear, compoundPerYear);
}

double periodicRate(double r, int p, int m) {
    double h = yearGrowth(r, m);
    double pd = p;
    return pd * (std::pow(1.0 + (h - 1.0), 1.0 / pd) - 1.0) / pd;
}

// The quantities every closed form shares.
struct Annuity {
    double i;       // periodic rate
    double vn;      // 1 / (1 + i)^n
    double an;      // (1 - v^n) / i
    double advance; // 1 + i x t
};

Annuity annuity(double r, int timing, int p, int m, double years) {
    Annuity a;
    a.i = periodicRate(r, p, m);
    double n = double(paymentCount(p, years));
    a.vn = 1.0 / std::pow(1.0 + a.i, n);
    a.an = a.i == 0 ? n : (1.0 - a.vn) / a.i; // a rate of 0: its limit, n
    a.advance = 1.0 + a.i * double(timing & 1);
    return a;
}

} // namespace

long paymentCount(double paymentsPerYear, double years) {
    double n = std::nearbyint(paymentsPerYear * years);
    if (std::isnan(n))
        return 0;
    if (n >= double(LONG_MAX))
        return LONG_MAX;
    if (n <= double(LONG_MIN))
        return LONG_MIN;
    return long(n);
}

double PeriodicInterest(double annualRate, int paymentsPerYear, int compoundPerYear, double) {
    return periodicRate(annualRate, paymentsPerYear, compoundPerYear);
}

double fv(double annualRatePercent, int timing, double pmt, int p, int m, double years,
          double presentValue) {
    Annuity a = annuity(annualRatePercent / 100.0, timing, p, m, years);
    return (presentValue - pmt * a.advance * a.an) / a.vn;
}

double pv(double annualRatePercent, int timing, double pmt, int p, int m, double years,
          double futureValue) {
    Annuity a = annuity(annualRatePercent / 100.0, timing, p, m, years);
    return futureValue * a.vn + pmt * a.advance * a.an;
}

double payment(double annualRate, int timing, int p, int m, double years, double futureValue,
               double presentValue) {
    Annuity a = annuity(annualRate, timing, p, m, years);
    return (presentValue - futureValue * a.vn) / (a.an * a.advance);
}

double nai2eai(double annualRate) {
    return std::pow(kE, annualRate) - 1.0;
}

double nai2eai(double annualRate, int compoundPerYear) {
    return std::pow(1.0 + annualRate / compoundPerYear, compoundPerYear) - 1.0;
}

double uspv(double i, int n) {
    return i == 0 ? double(n) : (1.0 - 1.0 / std::pow(1.0 + i, n)) / i;
}
double sppv(double i, int n) {
    return 1.0 / std::pow(1.0 + i, n);
}
double usfv(double i, int n) {
    return i == 0 ? double(n) : (std::pow(1.0 + i, n) - 1.0) / i;
}
double spfv(double i, int n) {
    return std::pow(1.0 + i, n);
}

double fv(double amount, double rate, int periodsPerYear, int years) {
    return amount * std::pow(1.0 + rate, long(periodsPerYear) * long(years));
}

} // namespace amortiva
