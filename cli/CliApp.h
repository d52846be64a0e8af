// amortiva-cli: solves one loan headless, the way a new document window would, and prints the
// solved value with the summary, the schedule as delimited text, or everything as JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "calendar/CDate.h"

namespace amortiva {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the output could not be written
inline constexpr int kExitUsage = 2;   // bad input
inline constexpr int kExitNoSolve = 3; // the loan cannot be solved or its schedule not built
// the disclosed annual percentage rate (--check-apr) is outside the tolerance, or none is computed
inline constexpr int kExitAprOutside = 4;

// Runs the command line `args` (without the program name). `today` stands in for the default
// loan start date.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CDate& today);

} // namespace amortiva
