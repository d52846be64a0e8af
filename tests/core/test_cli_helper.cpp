// Which runs amortiva-cli hands to its drawing program, and where it finds that program: as
// installed (a path relative to its own folder), else beside itself, never a file it cannot run.
#include "cli/CliHelper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct DrawingCase {
    std::vector<std::string> args;
    bool draws;
};

class AsksForDrawing : public testing::TestWithParam<DrawingCase> {};

TEST_P(AsksForDrawing, OnlyParsedRunsWithADrawnOutput) {
    EXPECT_EQ(amortiva::asksForDrawing(GetParam().args), GetParam().draws);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, AsksForDrawing,
    testing::Values(DrawingCase{{"--amount", "1000", "--payments", "12"}, false},
                    DrawingCase{{"--amount", "1000", "--format", "csv"}, false},
                    DrawingCase{{"--amount", "1000", "--format", "json", "-o", "x.pdf"}, false},
                    DrawingCase{{"--amount", "1000", "--pdf", "r.pdf"}, true},
                    DrawingCase{{"--chart", "c.svg", "--format", "csv"}, true},
                    DrawingCase{{"loan.amortiva", "--pdf", "r.pdf", "--pages", "1-2"}, true},
                    DrawingCase{{"--amount", "1000", "--format", "xlsx", "-o", "s.xlsx"}, true},
                    // Help, and what does not parse, stay with the command line itself.
                    DrawingCase{{"--help", "--pdf", "r.pdf"}, false},
                    DrawingCase{{"--pdf"}, false},
                    DrawingCase{{"--pdf", "r.pdf", "--no-such-option"}, false}));

// A scratch tree: bin/amortiva-cli, and the files each case puts around it.
class DrawingProgram : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/amortiva-helper-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "libexec/amortiva");
    }
    void TearDown() override { fs::remove_all(root_); }

    std::string put(const std::string& relative, bool executable) {
        const fs::path path = root_ / relative;
        std::ofstream(path) << "#!/bin/sh\n";
        fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read);
        return path.string();
    }
    std::string find() const {
        return amortiva::drawingProgram((root_ / "bin/amortiva-cli").string(),
                                        "../libexec/amortiva/amortiva-cli-draw");
    }

    fs::path root_;
};

TEST_F(DrawingProgram, TheInstalledPlaceFirst) {
    const std::string installed = put("libexec/amortiva/amortiva-cli-draw", true);
    put("bin/amortiva-cli-draw", true);
    EXPECT_EQ(find(), (root_ / "bin/../libexec/amortiva/amortiva-cli-draw").string());
    EXPECT_TRUE(fs::equivalent(find(), installed));
}

TEST_F(DrawingProgram, BesideItselfAsBuilt) {
    EXPECT_EQ(find(), "");
    const std::string beside = put("bin/amortiva-cli-draw", true);
    EXPECT_EQ(find(), beside);
}

TEST_F(DrawingProgram, NeverAFileItCannotRun) {
    put("libexec/amortiva/amortiva-cli-draw", false);
    put("bin/amortiva-cli-draw", false);
    EXPECT_EQ(find(), "");
}

TEST(RunDrawingProgram, NoProgramIsAFailureWithAMessage) {
    std::ostringstream err;
    char name[] = "amortiva-cli";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(amortiva::runDrawingProgram("", argv, err), 1);
    EXPECT_EQ(err.str(), "amortiva-cli: cannot draw: amortiva-cli-draw is not installed beside "
                         "this program\n");
}

} // namespace
