// Solve1D: the one-dimensional root search every solve of the engine uses. A front end steps out
// from a guess (first step, growth, a cap on the steps, bounds) until f changes sign, then hands
// the bracket to the refinement plugged in: bisection to adjacent doubles, or regula falsi with
// the Illinois step. A search that finds no root says why. Qt-free, header only.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/ComputeControl.h"

namespace amortiva {

// -1, 0 or 1 as v is below, at or above 0 (0 for NaN).
inline int sign(double v) {
    return (v > 0) - (v < 0);
}

// How far from the ending balance a solved schedule may end, relative to the loan's size (the
// largest of the amount, the ending balance and the payment times the number of payments).
inline constexpr double kRelativeTolerance = 1e-12;

namespace solve1d {

// Why a search found no root.
enum class Failure : std::uint8_t {
    None,
    NotFinite,     // f at the guess is NaN or infinite
    Flat,          // no trial differed from f at the guess by more than the accuracy
    Bound,         // f kept its sign up to the bounds, or to where it or the distance overflows
    EvaluationCap, // f kept its sign over all maxSteps distances
    Stopped,       // the control asked the search to stop
};

// f changes sign from lo to hi (lo < hi).
struct Bracket {
    double lo, flo, hi, fhi;
};

// How the front end steps out from the guess: trials at guess + step x growth^k (above) and
// guess - step x growth^k (below, when asked), k = 0, 1, ... At each distance above is tried
// before below. A trial beyond a bound is made at the bound, the last on that side; a side ends
// too where f is not finite there (NaN or infinite), or the distance is.
struct Search {
    double step = 1;    // the first trial's distance from the guess, above 0
    double growth = 2;  // each further distance is this many times the one before
    int maxSteps = 100; // the evaluation cap: at most this many distances (each side once)
    double lowest = -std::numeric_limits<double>::infinity();
    double highest = std::numeric_limits<double>::infinity();
    bool below = true; // try below the guess too
    // The bracket runs from the last trial on its side (the tightest one known) rather than from
    // the guess.
    bool fromLastTrial = false;
    // |f(guess)| at most this is a root at the guess; a trial that differs from f(guess) by more
    // shows that f depends on x.
    double accuracy = 0;
    // A guess within the accuracy is a root only once some trial shows that f depends on x (it
    // fails Flat otherwise); the trials then look for nothing else.
    bool needsDependence = false;
    const ComputeControl* control = nullptr; // looked at before every evaluation
};

struct Result {
    double x = std::numeric_limits<double>::quiet_NaN(); // the root; NaN on a failure
    double fGuess = std::numeric_limits<double>::quiet_NaN();
    Failure failure = Failure::None;
    bool ok() const { return failure == Failure::None; }
};

// The root of f from `guess` (where f is `fGuess`, already known to the caller): the bracket the
// steps of `s` find, closed by `refine(f, bracket)`, which returns a point of it. f and the
// refinement see NaN instead of f's value once the control asks to stop.
template <class F, class Refine>
Result solve(F&& f, double guess, double fGuess, const Search& s, Refine&& refine) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    auto value = [&](double x) { return stopRequested(s.control) ? kNaN : f(x); };
    Result r;
    r.fGuess = fGuess;
    auto failWith = [&](Failure why) {
        r.failure = why;
        return r;
    };
    if (stopRequested(s.control))
        return failWith(Failure::Stopped);
    if (!std::isfinite(fGuess))
        return failWith(Failure::NotFinite);
    const bool fits = std::fabs(fGuess) <= s.accuracy;
    if (fits && !s.needsDependence) {
        r.x = guess;
        return r;
    }
    struct Side {
        double direction, bound;
        bool open;
        double near, fNear;
    };
    Side sides[2] = {{1, s.highest, s.highest > guess, guess, fGuess},
                     {-1, s.lowest, s.below && s.lowest < guess, guess, fGuess}};
    bool varies = false;
    double distance = s.step;
    int k = 0;
    for (; k < s.maxSteps && std::isfinite(distance); ++k, distance *= s.growth) {
        for (Side& side : sides) {
            if (!side.open)
                continue;
            double x = guess + side.direction * distance;
            if (side.direction > 0 ? x >= side.bound : x <= side.bound)
                x = side.bound, side.open = false;
            const double fx = value(x);
            if (!std::isfinite(fx)) {
                if (stopRequested(s.control))
                    return failWith(Failure::Stopped);
                side.open = false;
                continue;
            }
            if (std::fabs(fx - fGuess) > s.accuracy)
                varies = true;
            if (fits) {
                if (!varies)
                    continue;
                r.x = guess;
                return r;
            }
            if (sign(fx) != sign(fGuess)) {
                const Bracket b = side.direction > 0 ? Bracket{side.near, side.fNear, x, fx}
                                                     : Bracket{x, fx, side.near, side.fNear};
                r.x = refine(value, b);
                if (stopRequested(s.control))
                    return failWith(Failure::Stopped);
                return r;
            }
            if (s.fromLastTrial)
                side.near = x, side.fNear = fx;
        }
        if (!sides[0].open && !sides[1].open)
            break;
    }
    if (!varies)
        return failWith(Failure::Flat);
    return failWith(k == s.maxSteps ? Failure::EvaluationCap : Failure::Bound);
}

// Bisects the bracket until its ends are adjacent doubles (or f is 0 or NaN at a midpoint) and
// returns the end with the smaller |f|.
struct Bisection {
    static constexpr int kMaxSteps = 2200; // more than the doubles between any two ends need
    template <class F> double operator()(F&& f, Bracket b) const {
        double lo = b.lo, flo = b.flo, hi = b.hi, fhi = b.fhi;
        for (int k = 0; k < kMaxSteps; ++k) {
            const double mid = lo + (hi - lo) / 2;
            if (!(mid > lo && mid < hi))
                break;
            const double fm = f(mid);
            if (fm == 0)
                return mid;
            if (std::isnan(fm))
                break;
            if (sign(fm) == sign(flo))
                lo = mid, flo = fm;
            else
                hi = mid, fhi = fm;
        }
        return std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
    }
};

// Regula falsi with the Illinois step: stops when |f| is at most `accuracy`, when the ends are
// adjacent doubles, at a NaN, or after kMaxSteps steps, and returns the point with the smallest
// |f| seen within the bracket it ends with (the root lies there: of a function too steep for
// |f| to fall below its value at a far end, that far end is no root), else the end of that
// bracket with the smaller |f|. Every fourth step halves the bracket, so it shrinks whatever f
// looks like.
struct Illinois {
    static constexpr int kMaxSteps = 200;
    double accuracy = 0;
    template <class F> double operator()(F&& f, Bracket b) const {
        double lo = b.lo, flo = b.flo, hi = b.hi, fhi = b.fhi;
        if (lo > hi)
            std::swap(lo, hi), std::swap(flo, fhi);
        double best = std::fabs(flo) <= std::fabs(fhi) ? lo : hi;
        double fbest = std::min(std::fabs(flo), std::fabs(fhi));
        double alo = std::fabs(flo), ahi = std::fabs(fhi); // |f| at the ends, as evaluated
        int kept = 0; // which end the last step kept: -1 lo, 1 hi
        for (int k = 0; k < kMaxSteps && fbest > accuracy; ++k) {
            double x = k % 4 == 3 ? lo + (hi - lo) / 2 : (lo * fhi - hi * flo) / (fhi - flo);
            if (!(x > lo && x < hi))
                x = lo + (hi - lo) / 2;
            if (!(x > lo && x < hi))
                break;
            const double fx = f(x);
            if (std::isnan(fx))
                break;
            if (std::fabs(fx) < fbest)
                best = x, fbest = std::fabs(fx);
            if (fx == 0)
                break;
            if (sign(fx) == sign(flo)) {
                lo = x, flo = fx, alo = std::fabs(fx);
                if (kept == 1)
                    fhi /= 2;
                kept = 1;
            } else {
                hi = x, fhi = fx, ahi = std::fabs(fx);
                if (kept == -1)
                    flo /= 2;
                kept = -1;
            }
        }
        if (best >= lo && best <= hi)
            return best;
        return alo <= ahi ? lo : hi;
    }
};

} // namespace solve1d

} // namespace amortiva
