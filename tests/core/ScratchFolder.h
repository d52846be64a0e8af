// A GoogleTest fixture with a folder of the test's own, removed with what the test put there.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

namespace clitest {

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/amortiva-test-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

} // namespace clitest
