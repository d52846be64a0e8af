// ScheduleComputation: the one worker of a document window. It solves and amortizes a copy of the
// document's state on a thread of the pool, tells how far it has come, and hands the finished
// schedule back on the window's thread. A newer request cancels the one before; a cancelled
// request's result is dropped. Deleting the computation cancels it without waiting: the thread
// works on its own copies only and stops at its next look at the cancel flag.
#pragma once

#include <QtCore/QFutureWatcher>
#include <QtCore/QObject>
#include <QtCore/QTimer>

#include <atomic>
#include <memory>
#include <vector>

#include "document/DocumentState.h"
#include "engine/ComputeControl.h"
#include "schedule/Analysis.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

// A finished calculation: the request it answers and what it gave. The year rows are all
// expanded; the window gives them its latch (applyLatch).
struct ComputedSchedule {
    DocumentState request; // the document as it was asked for
    bool fill = true;      // whether rows were asked for
    AmortizeResult result;
    std::vector<RowValues> values; // the values of the rows, for the charts
    AnalysisResult analysis;       // the answer of the document's analysis model, if any
};

class ScheduleComputation : public QObject {
    Q_OBJECT
public:
    explicit ScheduleComputation(QObject* parent = nullptr);
    ~ScheduleComputation() override;

    // Starts calculating `document`, the rows too when `fill` is true, and cancels any
    // calculation under way; a Loan Comparison sets the document's loan beside `compared`.
    void start(const DocumentState& document, bool fill, std::vector<ComparedLoan> compared = {});
    // Stops the calculation under way, if any; its result never arrives.
    void cancel();
    bool isRunning() const { return watcher_ != nullptr; }
    // The request under way; only while running.
    const DocumentState* request() const;
    bool requestFill() const { return fill_; }
    // The share done of the calculation under way, 0 to 1; below 0 while unknown.
    double progress() const { return control_ ? control_->progress() : -1; }

    // Tests only: a function the computing thread calls with the request and its control before
    // calculating, so that a test can hold a calculation under way for as long as it needs it
    // (telling progress, returning once cancelled), however fast the calculation itself is.
    // Null (the default): none. Set it while no calculation runs.
    using Hold = void (*)(const DocumentState& request, ComputeControl& control);
    static void setHoldForTests(Hold hold) { holdForTests_.store(hold); }

signals:
    // A calculation ended with its result; the receiver may take the schedule's parts.
    void computed(amortiva::ComputedSchedule& schedule);
    // While running, every kProgressInterval: how far it has come (progress()).
    void progressed(double share);

private:
    static constexpr int kProgressInterval = 100; // ms
    void finish();

    std::shared_ptr<ComputeControl> control_;
    std::shared_ptr<const DocumentState> request_;
    bool fill_ = true;
    QFutureWatcher<ComputedSchedule>* watcher_ = nullptr;
    QTimer progressTimer_;
    static inline std::atomic<Hold> holdForTests_{nullptr};
};

} // namespace amortiva
