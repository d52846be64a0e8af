// What the workbook tests share: a folder of the test's own, and one part of a workbook as
// `unzip -p` reads it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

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

// A folder of the test's own, removed with what the test put there.
class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/amortiva-xlsx-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

} // namespace workbooktest
