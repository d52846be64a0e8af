// The engine's one-dimensional search: the brackets its front end finds from a guess, its bounds,
// its evaluation cap, a flat function, a stop request, and the rate search that the plain and the
// structured schedules share on top of it.
#include "engine/Solve1D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/loan.h"

using namespace amortiva;
using solve1d::Bracket;
using solve1d::Failure;
using solve1d::Search;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Runs the front end on f from `guess`, recording every point f is evaluated at (the guess
// first) and the bracket the refinement is given; the refinement bisects.
struct Trace {
    std::vector<double> trials;
    Bracket bracket{kNaN, kNaN, kNaN, kNaN};
    solve1d::Result result;
};
Trace trace(const std::function<double(double)>& f, double guess, const Search& s) {
    Trace r;
    auto counted = [&](double x) {
        r.trials.push_back(x);
        return f(x);
    };
    const double fGuess = counted(guess);
    r.result = solve1d::solve(counted, guess, fGuess, s, [&](auto&& g, Bracket b) {
        r.bracket = b;
        return solve1d::Bisection{}(g, b);
    });
    return r;
}

Search search(double step, int maxSteps, bool below = true, bool fromLastTrial = false) {
    return Search{
        .step = step, .maxSteps = maxSteps, .below = below, .fromLastTrial = fromLastTrial};
}

struct BracketCase {
    std::string name;
    std::function<double(double)> f;
    double guess;
    Search s;
    double lo, hi; // the bracket handed to the refinement
    double root;
    std::size_t evaluations; // the front end's, the guess included
};

class FrontEnd : public ::testing::TestWithParam<BracketCase> {};

TEST_P(FrontEnd, FindsTheBracketAndItsRoot) {
    const BracketCase& c = GetParam();
    const Trace r = trace(c.f, c.guess, c.s);
    ASSERT_TRUE(r.result.ok());
    EXPECT_EQ(r.bracket.lo, c.lo);
    EXPECT_EQ(r.bracket.hi, c.hi);
    EXPECT_NE(sign(r.bracket.flo), sign(r.bracket.fhi));
    EXPECT_NEAR(r.result.x, c.root, 1e-12 * std::max(1.0, std::fabs(c.root)));
    // The front end's last trial is the bracket's far end; the bisection's trials follow it.
    ASSERT_GT(r.trials.size(), c.evaluations);
    const double last = r.trials[c.evaluations - 1];
    EXPECT_TRUE(last == c.lo || last == c.hi) << last;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrontEnd,
    ::testing::Values(
        // Trials 1, -1, 2, -2, 4: the sign changes between the guess and 4.
        BracketCase{"Above", [](double x) { return x - 3; }, 0, search(1, 10), 0, 4, 3, 6},
        // ... and between -8 and the guess, below.
        BracketCase{"Below", [](double x) { return x + 5; }, 0, search(1, 10), -8, 0, -5, 9},
        // From the last trial: 2 kept the sign, so the bracket is [2, 4].
        BracketCase{"FromLastTrial", [](double x) { return x - 3; }, 0, search(1, 10, false, true),
                    2, 4, 3, 4},
        // Growth of 10 from a guess of 100.
        BracketCase{"Growth", [](double x) { return std::log(x) - std::log(2500.0); }, 100,
                    [] {
                        Search s = search(1, 10, false);
                        s.growth = 10;
                        return s;
                    }(),
                    100, 10100, 2500, 6},
        // Not finite above 2: that side ends at 4, the other goes on to -4.
        BracketCase{"SideEndsWhereFIsNotFinite", [](double x) { return x > 2 ? kNaN : x + 3; }, 0,
                    search(1, 10), -4, 0, -3, 7},
        // The bound itself is tried: trials 1, 2, 4, then 7 instead of 8.
        BracketCase{"RootBetweenLastStepAndBound", [](double x) { return x - 6.5; }, 0,
                    [] {
                        Search s = search(1, 10, false, true);
                        s.highest = 7;
                        return s;
                    }(),
                    4, 7, 6.5, 5}),
    [](const auto& info) { return info.param.name; });

TEST(FrontEnd, GrowsToTheBoundAndNoFurther) {
    Search s = search(0.01, 64, false, true);
    s.highest = 10;
    const Trace r = trace([](double x) { return x - 50; }, 0, s);
    EXPECT_EQ(r.result.failure, Failure::Bound);
    EXPECT_TRUE(std::isnan(r.result.x));
    // 0, then 0.01 x 2^k up to 5.12, then the bound.
    std::vector<double> expected{0};
    for (double x = 0.01; x < 10; x *= 2)
        expected.push_back(x);
    expected.push_back(10);
    EXPECT_EQ(r.trials, expected);
}

TEST(FrontEnd, EvaluationCapFailsTyped) {
    const Trace r = trace([](double x) { return x - 1e6; }, 0, search(1, 5));
    EXPECT_EQ(r.result.failure, Failure::EvaluationCap);
    EXPECT_TRUE(std::isnan(r.result.x));
    EXPECT_EQ(r.result.fGuess, -1e6);
    EXPECT_EQ(r.trials.size(), 1u + 2 * 5); // the guess, then each distance on both sides
    EXPECT_EQ(r.trials.back(), -16);
}

struct FlatCase {
    std::string name;
    double value; // f's value everywhere
    bool needsDependence;
    Failure failure;
    std::size_t evaluations;
};

class FlatFunction : public ::testing::TestWithParam<FlatCase> {};

TEST_P(FlatFunction, FailsFlatOrStopsAtTheGuess) {
    const FlatCase& c = GetParam();
    Search s = search(1, 20);
    s.accuracy = 1e-9;
    s.needsDependence = c.needsDependence;
    const Trace r = trace([&](double) { return c.value; }, 1, s);
    EXPECT_EQ(r.result.failure, c.failure);
    EXPECT_EQ(r.trials.size(), c.evaluations);
    EXPECT_EQ(r.result.x == 1, c.failure == Failure::None);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlatFunction,
    ::testing::Values(
        // Away from 0 everywhere: no sign change, and no trial says f depends on x.
        FlatCase{"NonZero", 5, false, Failure::Flat, 41},
        // Within the accuracy at the guess: a root there, without a trial...
        FlatCase{"FitsAtTheGuess", 1e-12, false, Failure::None, 1},
        // ... unless f must be shown to depend on x.
        FlatCase{"FitsButDoesNotDependOnX", 1e-12, true, Failure::Flat, 41}),
    [](const auto& info) { return info.param.name; });

TEST(FrontEnd, FitsAtTheGuessOnceADependenceIsSeen) {
    Search s = search(1, 20, false);
    s.accuracy = 1e-9;
    s.needsDependence = true;
    const Trace r = trace([](double x) { return x > 3 ? x : 1e-12; }, 0, s);
    ASSERT_TRUE(r.result.ok());
    EXPECT_EQ(r.result.x, 0);
    EXPECT_EQ(r.trials, (std::vector<double>{0, 1, 2, 4}));
}

TEST(FrontEnd, GuessNotFinite) {
    for (double v : {kNaN, kInf, -kInf}) {
        const Trace r = trace([&](double) { return v; }, 0, search(1, 10));
        EXPECT_EQ(r.result.failure, Failure::NotFinite) << v;
        EXPECT_EQ(r.trials.size(), 1u) << v;
    }
}

struct StopCase {
    std::string name;
    std::size_t cancelAt; // the evaluation (1 = the guess) after which the control cancels
};

class StopRequest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopRequest, EndsTheSearchAtTheNextEvaluation) {
    // x - 1000.1 from 0: the front end's trials reach 1024 on the 22nd evaluation, then some 50
    // of bisection.
    const StopCase& c = GetParam();
    ComputeControl control;
    std::size_t evaluations = 0;
    auto f = [&](double x) {
        if (++evaluations == c.cancelAt)
            control.cancel();
        return x - 1000.1;
    };
    Search s = search(1, 64);
    s.control = &control;
    const solve1d::Result r = solve1d::solve(f, 0, f(0), s, solve1d::Bisection{});
    EXPECT_EQ(r.failure, Failure::Stopped);
    EXPECT_EQ(evaluations, c.cancelAt);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopRequest,
                         ::testing::Values(StopCase{"AtTheGuess", 1},
                                           StopCase{"WhileBracketing", 6},
                                           StopCase{"WhileRefining", 30}),
                         [](const auto& info) { return info.param.name; });

TEST(Refinements, CloseTheBracket) {
    auto f = [](double x) { return x * x * x - 2; };
    const Bracket b{0, -2, 2, 6};
    const double cubeRoot = std::cbrt(2.0);
    // Bisection to adjacent doubles, the end with the smaller |f|.
    const double bisected = solve1d::Bisection{}(f, b);
    EXPECT_NEAR(bisected, cubeRoot, 1e-15);
    // The Illinois step to its accuracy, in far fewer evaluations.
    int evaluations = 0;
    const double illinois = solve1d::Illinois{1e-9}(
        [&](double x) {
            ++evaluations;
            return f(x);
        },
        b);
    EXPECT_LE(std::fabs(f(illinois)), 1e-9);
    EXPECT_LT(evaluations, 20);
}

struct RateCase {
    std::string name;
    std::function<double(double)> excess;
    double rate; // NaN when it fails
    loan::SolveFailure failure;
};

class RateSearch : public ::testing::TestWithParam<RateCase> {};

TEST_P(RateSearch, SolvesOrSaysWhy) {
    const RateCase& c = GetParam();
    const loan::RateSolve r = loan::searchRate(c.excess, 1e-9, solve1d::Bisection{});
    EXPECT_EQ(r.failure, c.failure);
    if (std::isnan(c.rate)) {
        EXPECT_TRUE(std::isnan(r.rate));
    } else {
        EXPECT_NEAR(r.rate, c.rate, 1e-12 * std::max(1.0, c.rate));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RateSearch,
    ::testing::Values(
        RateCase{"Root", [](double r) { return r - 0.0675; }, 0.0675, loan::SolveFailure::None},
        // Above the highest rate an entry takes, within the search's bound: solved, and left to
        // the caller's range.
        RateCase{"AboveTheEntryRange", [](double r) { return r - 337.85; }, 337.85,
                 loan::SolveFailure::None},
        // Between the last doubling (655.36) and the bound itself.
        RateCase{"JustBelowTheBound", [](double r) { return r - 999; }, 999,
                 loan::SolveFailure::None},
        RateCase{"BeyondTheBound", [](double r) { return r - 2000; }, kNaN,
                 loan::SolveFailure::NoRate},
        RateCase{"ZeroFits", [](double r) { return 1e-12 + r; }, 0, loan::SolveFailure::None},
        RateCase{"RateDoesNotMatter", [](double) { return 0.0; }, kNaN,
                 loan::SolveFailure::RateDoesNotMatter},
        RateCase{"FlatAwayFromZero", [](double) { return -3.0; }, kNaN, loan::SolveFailure::NoRate},
        RateCase{"OnlyANegativeRate", [](double r) { return 1 + r; }, kNaN,
                 loan::SolveFailure::NegativeRate},
        RateCase{"NotComputableAtZero", [](double) { return kInf; }, kNaN,
                 loan::SolveFailure::NotComputable}),
    [](const auto& info) { return info.param.name; });

} // namespace
