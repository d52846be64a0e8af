// ComputeControl: how a computation that runs on one thread is stopped from another, and how far
// it has come. The computation looks at it between pieces of work (every so many rows, every
// walk of a search); a computation given no control runs to its end.
#pragma once

#include <algorithm>
#include <atomic>

namespace amortiva {

class ComputeControl {
public:
    // Any thread: asks the computation to stop. It returns unfinished at its next look, with a
    // result its caller must drop.
    void cancel() noexcept { cancelled_.store(true, std::memory_order_relaxed); }
    bool cancelled() const noexcept { return cancelled_.load(std::memory_order_relaxed); }

    // Any thread: the share of the whole work done, 0 to 1; below 0 while no part has said.
    double progress() const noexcept {
        return double(done_.load(std::memory_order_relaxed)) / kScale;
    }

    // The computing thread: the work that follows makes up the shares `from` to `to` (0 to 1) of
    // the whole.
    void beginStage(double from, double to) noexcept {
        from_ = std::clamp(from, 0.0, 1.0);
        to_ = std::clamp(to, from_, 1.0);
    }
    // The computing thread: `fraction` (0 to 1) of the present stage is done. What is shown never
    // goes back.
    void report(double fraction) noexcept {
        const int done = int((from_ + (to_ - from_) * std::clamp(fraction, 0.0, 1.0)) * kScale);
        if (done > done_.load(std::memory_order_relaxed))
            done_.store(done, std::memory_order_relaxed);
    }

private:
    static constexpr double kScale = 10000;
    std::atomic<bool> cancelled_{false};
    std::atomic<int> done_{-1}; // in 1/kScale of the whole
    double from_ = 0, to_ = 1;  // the computing thread's alone
};

// Whether `control` (may be null) asks its computation to stop.
inline bool stopRequested(const ComputeControl* control) {
    return control && control->cancelled();
}

} // namespace amortiva
