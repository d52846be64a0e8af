// The rounding policy of a loan: how a lender rounds the payment and each row's interest, how
// interest accrues (per period or per day) and what the last payment does with what rounding
// leaves. roundSchedule rewrites a solved schedule under a policy; the exact policy leaves the
// schedule as it is, bit for bit.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ComputeControl.h"
#include "engine/PaymentPlan.h"
#include "engine/StructuredSchedule.h"
#include "engine/loan.h"

namespace amortiva {

struct RoundingPolicy {
    enum class Payment : std::int32_t { Exact, Nearest, Up, Down };
    enum class Interest : std::int32_t { Exact, Nearest, Down, Up };
    enum class Accrual : std::int32_t { Periodic, Daily };
    enum class Basis : std::int32_t { Days360, Days365, Actual };
    enum class Last : std::int32_t { Adjust, Level };

    Payment payment = Payment::Exact;
    double unit = 0.01; // the payment's rounding unit: 0.01 or 1
    Interest interest = Interest::Exact;
    Accrual accrual = Accrual::Periodic;
    Basis basis = Basis::Days365; // for daily accrual
    Last last = Last::Adjust;

    // Exact figures: nothing rounded, interest per period (the basis and the last payment
    // then change nothing).
    bool exact() const {
        return payment == Payment::Exact && interest == Interest::Exact &&
               accrual == Accrual::Periodic;
    }
    bool operator==(const RoundingPolicy&) const = default;
};

enum class RoundingPreset : std::int32_t { Exact, Statement, Daily365, DailyActual, UnitUp };
inline constexpr RoundingPreset kRoundingPresets[] = {
    RoundingPreset::Exact, RoundingPreset::Statement, RoundingPreset::Daily365,
    RoundingPreset::DailyActual, RoundingPreset::UnitUp};

RoundingPolicy presetPolicy(RoundingPreset preset);
// "Exact", "Statement (cents)", "Daily simple interest 365", "Daily actual/actual", "Payment
// rounded up to the unit".
const char* presetLabel(RoundingPreset preset);
// The preset a policy is, if it is one (false otherwise).
bool presetOf(const RoundingPolicy& policy, RoundingPreset& preset);

// `amount` rounded as the policy rounds the payment (to its unit) and the interest (to the
// cent). Rounding directions take off the noise of a double first, so 1,803.04 stays 1,803.04.
double roundPayment(double amount, const RoundingPolicy& policy);
// `amount` to the nearest cent, as a policy of cents keeps a balance.
double cents(double amount);
double roundInterest(double amount, const RoundingPolicy& policy);

// The share of a year from one date to the next (Julian day numbers) for daily accrual: days
// over 360 or 365, or under actual/actual each day over its own calendar year's length.
double yearFraction(long from, long to, RoundingPolicy::Basis basis);

// What rounding leaves visible: under "adjust" the last payment less the regular one, under
// "level" the balance left beyond the ending balance.
struct RoundingResidual {
    RoundingPolicy::Last kind = RoundingPolicy::Last::Adjust;
    double amount = 0;
    RoundingPolicy policy; // the policy that left it
};

// Rewrites the rows of `s`, which `amortize` solved for `l` with plan `plan`, under `policy`
// and settles the solve on the rounded rows: the payment unknown becomes the rounded payment,
// the amount unknown the amount to the cent, the ending balance unknown what the rounded rows
// leave, and the rate unknown the rate whose rounded rows end at the ending balance within half
// a cent. Under "adjust" the last payment, or the first earlier one that can, settles the
// balance (the schedule then ends there); under "level" every payment is as scheduled. Nothing
// happens under the exact policy. False, with `s` emptied, when the rows cannot be computed.
bool roundSchedule(loan& l, StructuredSchedule& s, const PaymentPlan& plan,
                   const RoundingPolicy& policy, RoundingResidual& residual,
                   const ComputeControl* control = nullptr);

// A solved schedule ready to be walked again under any policy, each walk one pass over its rows
// (the reconcile tries many policies on one loan).
class RoundingWalker {
public:
    RoundingWalker(const loan& solved, const StructuredSchedule& exact, const PaymentPlan& plan);
    // The rows under `policy` at the loan's solved figures (the rate as solved).
    loanTable walk(const RoundingPolicy& policy) const;
    // The date of row r (Julian day number).
    long rowDate(long r) const;
    long rows() const;

    struct Setup;

private:
    std::shared_ptr<const Setup> setup_;
};

} // namespace amortiva
