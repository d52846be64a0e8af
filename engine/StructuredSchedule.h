// The structured schedule: a loan whose payments follow a payment series and whose rate
// follows a rate plan, solved for its unknown on that schedule itself, with each row's rate
// and what changed at it.
//
// With the "Regular" series and a fixed rate it is the loan's own schedule (loan::amortize),
// unchanged. Otherwise each row has its own payment and periodic rate; the timing and the odd
// first period are the plain schedule's. Actuarial: a payment below its interest pays what it
// covers and capitalizes the shortfall, adding it to the balance (InterestCapitalized, negative
// amortization). U.S. Rule: interest not paid is carried,
// without earning interest, and paid first by the next payments. The Rule of 78 is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ComputeControl.h"
#include "engine/PaymentPlan.h"
#include "engine/RatePlan.h"
#include "engine/loan.h"
#include "engine/loanTable.h"

namespace amortiva {

// What a row of a structured schedule marks (bits of StructuredSchedule::Marks). Figures are
// compared as the table shows them: amounts to three decimals, rates in percent to six.
enum RowMark : std::uint8_t {
    kPaymentChange = 1,        // the payment differs from the row before's
    kRateChange = 2,           // the annual rate differs from the row before's
    kNegativeAmortization = 4, // the payment is below the row's interest: the balance grows
};

struct StructuredSchedule {
    loanTable table;                 // the rows; empty when refused or not solved
    std::vector<double> AnnualRate;  // per row: the annual rate in effect (fraction)
    std::vector<std::uint8_t> Marks; // per row: RowMark bits
    // Why the loan is refused or its solve failed, where Failure alone does not say it (a
    // failed rate or term search leaves it empty); empty when solved.
    std::string message;
    bool structured = false; // false: the loan's plain schedule
};

// Whether the plans depart from the plain schedule at all.
bool isStructured(const PaymentPlan& payments, const RatePlan& rates);

// What the loan and its plans together cannot be (each plan's own entries, a series that
// starts after the last payment, the Rule of 78 with a structured schedule, the rate as the
// unknown with an adjustable rate), as a message; empty when nothing is wrong.
std::string validate(const loan& l, const PaymentPlan& payments, const RatePlan& rates);

// Solves `l` for its unknown on the schedule the plans give and returns that schedule. Like
// loan::amortize it settles the timing and the odd first period from the dates first, and
// leaves the loan solved: PerPayment is the regular payment (the first one, when it is
// recast at the rate changes), LastPayment the last row's payment, NomAnRate, PerRate and
// EffAnRate the initial rate's. A refused loan or a failed solve gives an empty table, a
// message, Solved false and Failure set (NotComputable for a refusal).
//
// The regular payment is read off in closed form from the runs of equal payments left (a
// bracketed search of the rows where the U.S. Rule would carry interest); the loan amount (with
// its own odd-period interest) and the rate (fixed rate only) by a bracketed search (at most a
// few hundred walks of the schedule); the ending balance is what payment n leaves; the number of
// payments where the balance reaches the ending balance (rounded to whole payments, halves to
// even; the last payment settles the balance). With the payment as the unknown and an
// adjustable rate, the regular payment is recast at each rate change: solved again on the rest
// of the schedule, series included, at the new rate, so payment n still ends at the ending
// balance. After a solve the rows are worked toward balances worked back from the ending
// balance, so that long schedules at high rates still end there.
//
// With a `control`, every walk of the schedule first looks whether it asks to stop (the result is
// then of no use) and the rows with a recast report how far they have come.
StructuredSchedule amortize(loan& l, const PaymentPlan& payments, const RatePlan& rates,
                            ComputeControl* control = nullptr);

} // namespace amortiva
