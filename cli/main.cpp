// Entry point of amortiva-cli.
#include <iostream>

#include "cli/CliApp.h"

// Skips the program name; a default CDate() serves as today's date.
int main(int argc, char** argv) {
    return amortiva::runCli(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr,
                            CDate());
}
