// Runs amortiva-cli's computation in the test process, with the day it takes as today fixed, and
// keeps what it wrote to each stream.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "calendar/CDate.h"
#include "cli/CliApp.h"

namespace clitest {

inline const CDate kToday(3, 15, 2024);

struct CliRun {
    int status;
    std::string out, err;
};

inline CliRun run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CliRun r;
    r.status = amortiva::runCli(args, out, err, kToday);
    r.out = out.str();
    r.err = err.str();
    return r;
}

} // namespace clitest
