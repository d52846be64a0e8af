// What the workbook tests share: a folder of the test's own, and one part of a workbook as
// `unzip -p` reads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "tests/core/ScratchFolder.h"

namespace workbooktest {

// The standard output of a command.
inline std::string commandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[65536];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            text.append(buffer, got);
        ::pclose(pipe);
    }
    return text;
}

// The part `name` of the workbook `file`; empty when it has none.
inline std::string part(const std::string& file, const std::string& name) {
    return commandOutput("unzip -p '" + file + "' '" + name + "' 2>/dev/null");
}

using clitest::ScratchFolder;

} // namespace workbooktest
