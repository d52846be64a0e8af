// Entry point of amortiva-cli, and of amortiva-cli-draw (built with AMORTIVA_CLI_PDF), which
// takes the runs that draw.
#include <iostream>
#include <string>

#include <unistd.h>

#include "cli/CliApp.h"
#ifdef AMORTIVA_CLI_DRAWING_PROGRAM
#include "cli/CliHelper.h"
#endif

namespace {

#ifdef AMORTIVA_CLI_DRAWING_PROGRAM
// This program's own path, as the system started it.
std::string ownPath() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}
#endif

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
#ifdef AMORTIVA_CLI_DRAWING_PROGRAM
    if (amortiva::asksForDrawing(args))
        return amortiva::runDrawingProgram(
            amortiva::drawingProgram(ownPath(), AMORTIVA_CLI_DRAWING_PROGRAM), argv, std::cerr);
#endif
    return amortiva::runCli(args, std::cout, std::cerr, CDate());
}
