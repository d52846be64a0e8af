// amortiva-cli's output files: a FIFO that nobody reads is refused instead of waited on for
// ever, two outputs never share a file, and a link of another user in a shared sticky folder is
// not followed.
#include "cli/CliApp.h"
#include "tests/core/CliRun.h"
#include "tests/core/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/SafeFile.h"

using namespace amortiva;

namespace {

using clitest::CliRun;
using clitest::run;

const std::vector<std::string> kLoan = {"--amount",   "100000", "--rate",       "7.5",
                                        "--payments", "360",    "--loan-start", "01/01/2024"};

std::vector<std::string> loanWith(std::initializer_list<std::string> more) {
    std::vector<std::string> args = kLoan;
    args.insert(args.end(), more);
    return args;
}

// A folder of the test's own; what the test makes in it goes with it.
class OutputFolder : public clitest::ScratchFolder {
protected:
    static bool exists(const std::string& p) {
        struct stat st {};
        return ::lstat(p.c_str(), &st) == 0;
    }
    // True when the drawn outputs are there (amortiva-cli built with the desktop program).
    static bool draws(const CliRun& r) {
        return r.err.find("was built without the desktop program") == std::string::npos;
    }
};

struct FifoCase {
    const char* option;
    const char* name;
};

class CliFifoOutput : public OutputFolder, public ::testing::WithParamInterface<FifoCase> {};

TEST_P(CliFifoOutput, NoReaderIsRefusedWithAMessage) {
    const std::string fifo = path(GetParam().name);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Nothing reads the FIFO: the run must come back, refusing it.
    const CliRun r = run(loanWith({GetParam().option, fifo}));
    if (!draws(r))
        GTEST_SKIP() << r.err;
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find("It is a FIFO that no program reads from"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Outputs, CliFifoOutput,
                         ::testing::Values(FifoCase{"-o", "out.csv"},
                                           FifoCase{"--save", "loan.amortiva"},
                                           FifoCase{"--pdf", "report.pdf"},
                                           FifoCase{"--chart", "charts.svg"}),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             name[name.find('.')] = '_';
                             return name;
                         });

TEST_F(OutputFolder, TwoOutputsOnOneFileAreRefused) {
    ASSERT_EQ(mkdir(path("sub").c_str(), 0700), 0);
    ASSERT_EQ(run(loanWith({"--save", path("old.amortiva")})).status, kExitOk);
    ASSERT_EQ(symlink(path("old.amortiva").c_str(), path("link.amortiva").c_str()), 0);
    ASSERT_EQ(link(path("old.amortiva").c_str(), path("hard.amortiva").c_str()), 0);
    ASSERT_EQ(symlink(path("new.csv").c_str(), path("dangling.csv").c_str()), 0);
    struct Case {
        std::vector<std::string> outputs;
        const char* refusal;
    };
    const Case cases[] = {
        {{"--save", path("x.amortiva"), "-o", path("x.amortiva")}, "--save, -o: both name "},
        {{"--save", path("x"), "-o", path("./x")}, "--save, -o: both name "},
        {{"-o", path("a.svg"), "--chart", path("sub/../a.svg")}, "-o, --chart: both name "},
        {{"--save", path("old.amortiva"), "--pdf", path("link.amortiva")},
         "--save, --pdf: both name "},
        {{"--save", path("hard.amortiva"), "-o", path("old.amortiva")}, "--save, -o: both name "},
        {{"-o", path("dangling.csv"), "--save", path("new.csv")}, "--save, -o: both name "},
        {{"--pdf", path("r.svg"), "--chart", path("r.svg")}, "--pdf, --chart: both name "},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = kLoan;
        args.insert(args.end(), c.outputs.begin(), c.outputs.end());
        const CliRun r = run(args);
        EXPECT_EQ(r.status, kExitUsage) << c.outputs[1] << ' ' << c.outputs[3];
        EXPECT_NE(r.err.find(c.refusal), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("; each output needs a file of its own"), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(exists(path("x.amortiva")));
    EXPECT_FALSE(exists(path("new.csv")));
    // Outputs of their own are written.
    const CliRun fine =
        run(loanWith({"--save", path("y.amortiva"), "--format", "csv", "-o", path("y.csv")}));
    EXPECT_EQ(fine.status, kExitOk) << fine.err;
    EXPECT_TRUE(exists(path("y.amortiva")) && exists(path("y.csv")));
}

TEST_F(OutputFolder, ALinkOfAnotherUserInASharedStickyFolderIsNotFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a link to another user; mayFollowLink's "
                        "own test covers the rule";
    const std::string shared = path("shared");
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    for (const char* option : {"-o", "--save"}) {
        const std::string victim = path(std::string("victim") + option);
        const std::string link = shared + "/planted" + option;
        ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
        ASSERT_EQ(lchown(link.c_str(), 4242, 4242), 0);
        const CliRun r = run(loanWith({option, link}));
        EXPECT_EQ(r.status, kExitFailure) << option;
        EXPECT_NE(r.err.find("cannot write " + link +
                             ": It is a symbolic link of another user in a folder that everyone "
                             "may write to"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(exists(victim)) << option;
    }
}

} // namespace
