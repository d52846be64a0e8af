// The reconcile: which rounding policies reproduce rows of a lender's statement, tried by
// walking a solved schedule once under each combination of the choices.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/Rounding.h"

namespace amortiva {

// One row of a statement: the payment it is (by number from 1, or by date) and its four figures.
struct StatementRow {
    long payment = 0; // 0 when the row gives a date
    long date = 0;    // Julian day number; 0 when the row gives a payment number
    double amount = 0, interest = 0, principal = 0, balance = 0;
    int line = 0; // the line of the text it was read from (1-based); 0 when typed
};

// The rows of a statement as text, one a line: payment number or date (MM/DD/CCYY or
// CCYY-MM-DD), payment, interest, principal and balance, separated by commas, semicolons or tabs
// (a figure quoted may group its digits with commas: "1,803.04"); a header line first is allowed,
// blank lines are skipped. False with a message naming the line for a row that is not five figures,
// and for fewer than three or more than six rows.
bool parseStatement(std::string_view text, std::vector<StatementRow>& rows, std::string& error);
// One row of five fields as typed: false with a message that starts "<what> <line>: " for a row
// that is not five figures.
bool parseStatementRow(const std::vector<std::string>& fields, int line, const char* what,
                       StatementRow& row, std::string& error);
// A figure with its digit groups' commas taken out where they stand as groups of three
// ("239,846.96"); any other text as it is ("1803,04" is no figure with "." as the point).
std::string ungrouped(std::string_view text);
// The count of rows a statement holds: three to six; otherwise a message.
std::string statementSizeProblem(std::size_t rows);

// The four figures of a row, in its order.
enum class StatementColumn { Payment, Interest, Principal, Balance };
const char* columnName(StatementColumn c); // "payment", "interest", ...

struct ReconcileResult {
    std::string error; // a row outside the schedule, a statement of another loan; empty if none
    std::vector<RoundingPolicy> matches; // every policy that reproduces each row to the cent
    // When none does: the policy that comes closest, and where it misses most.
    RoundingPolicy nearest;
    std::size_t row = 0; // index into the rows
    StatementColumn column = StatementColumn::Payment;
    double difference = 0; // the statement's figure less the schedule's
    double scheduled = 0;  // the schedule's figure
    int walks = 0;         // schedule walks made (at most kMaxReconcileWalks)
};

inline constexpr int kMaxReconcileWalks = 128;

// Tries every combination of the choices on the schedule `exact` that `amortize` solved for
// `solved` with plan `plan` (the figures as solved: the payment unknown gives each policy's
// rounded payment) against `rows`. A row's problem is told as "<what> <its line>: ..." ("Row
// <its place>: ..." for a row of no line).
ReconcileResult reconcile(const loan& solved, const StructuredSchedule& exact,
                          const PaymentPlan& plan, const std::vector<StatementRow>& rows,
                          const char* what = "Line");

} // namespace amortiva
