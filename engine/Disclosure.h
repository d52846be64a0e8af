// Disclosure: what a loan costs, by the actuarial method on unit periods: the prepaid finance
// charges, the amount financed, the total of payments, the finance charge and the annual
// percentage rate at which the payments, each discounted over its whole unit periods and the
// fraction of the odd one, are worth the amount financed on the loan date. Qt-free.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "calendar/CDate.h"

namespace amortiva {

// The unit period of a schedule: one payment period of `frequency` (as CDate::AddTimePeriod
// takes it), or a span of its own for a single payment.
struct UnitPeriod {
    long frequency = 12;    // the period CDate steps by
    double perYear = 12;    // unit periods in a year
    double days = 30;       // the days a fraction of the period is counted in (30 per month)
    long spanDays = 0;      // a period of this many days instead of the frequency's (single payment)
    long spanMonths = 0;    // a period of this many months instead of the frequency's
};

// The unit period of payments made `frequency` times a year: a month counts as a month (its
// fraction in 30ths), a multiple of a month likewise, a week or other days-long period in days;
// a day is a 365th of a year, whatever the frequency's day count.
UnitPeriod unitPeriodOf(long frequency);
// The unit period of a single payment due `to`, on a loan made `from`: the whole term when it is
// at most a year (in months when it is whole months, else in days), else a year.
UnitPeriod singlePaymentPeriod(const CDate& from, const CDate& to);

// A time from the loan date: whole unit periods and the fraction of the odd one before them.
struct UnitTime {
    long periods = 0;
    double fraction = 0;
};
UnitTime unitTime(const CDate& from, const CDate& to, const UnitPeriod& unit);

// An amount due at a time from the loan date.
struct Flow {
    double amount = 0;
    UnitTime time;
};

// What `flows` (in time order) are worth on the loan date at rate `i` per unit period:
// each amount / ((1 + fraction x i) (1 + i)^periods).
double presentValue(std::span<const Flow> flows, double i);

// The annual rate (fraction: the unit-period rate times the unit periods in a year) at which
// `flows` are worth `advance` on the loan date, solved to 1e-10 from `guess` (annual, fraction);
// NaN when no rate of 0 or more does.
double actuarialRate(double advance, std::span<const Flow> flows, const UnitPeriod& unit,
                     double guess = 0);

// The tolerance of a disclosed annual percentage rate, as fractions: 1/8 of a percentage point,
// 1/4 for an irregular transaction.
inline constexpr double kRegularTolerance = 0.00125;
inline constexpr double kIrregularTolerance = 0.0025;

// A loan as its disclosure sees it.
struct DisclosureTerms {
    double amount = 0;         // the amount lent
    double prepaidCharges = 0; // points, prepaid interest and other prepaid finance charges
    CDate loanDate, firstPayment;
    long frequency = 12;    // payments a year, as CDate::AddTimePeriod takes it
    bool irregular = false; // a payment series or a rate change
    double guess = 0;       // where the rate search starts (annual, fraction): the note rate
};

struct Disclosure {
    double prepaidCharges = 0;
    double amountFinanced = 0;
    double totalOfPayments = 0;
    double financeCharge = 0;
    double apr = std::numeric_limits<double>::quiet_NaN(); // fraction; NaN: cannot be computed
    bool irregular = false;
    double tolerance = kRegularTolerance; // fraction
    bool aprKnown() const { return std::isfinite(apr); }
};

// The disclosure of a loan whose scheduled payments are `payments`, one a period from the first
// payment date, and whose balance `endingBalance`, owed right after the last payment, is due with
// it.
Disclosure disclose(const DisclosureTerms& terms, std::span<const double> payments,
                    double endingBalance);

// Whether `disclosedApr` (fraction) lies within the tolerance of the computed one; false when
// the rate cannot be computed.
bool aprWithinTolerance(const Disclosure& d, double disclosedApr);

} // namespace amortiva
