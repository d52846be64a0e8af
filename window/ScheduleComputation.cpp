// The document window's worker: a calculation on the thread pool, handed back by a future.
#include "window/ScheduleComputation.h"

#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace amortiva {

ScheduleComputation::ScheduleComputation(QObject* parent) : QObject(parent) {
    progressTimer_.setInterval(kProgressInterval);
    connect(&progressTimer_, &QTimer::timeout, this, [this] { emit progressed(progress()); });
}

ScheduleComputation::~ScheduleComputation() {
    cancel();
}

const DocumentState* ScheduleComputation::request() const {
    return watcher_ ? request_.get() : nullptr;
}

void ScheduleComputation::start(const DocumentState& document, bool fill,
                                std::vector<ComparedLoan> compared) {
    cancel();
    auto control = std::make_shared<ComputeControl>();
    auto request = std::make_shared<const DocumentState>(document);
    control_ = control;
    request_ = request;
    fill_ = fill;
    // The thread holds its own share of the control and the request, so it outlives this object
    // safely; it touches nothing else.
    watcher_ = new QFutureWatcher<ComputedSchedule>(this);
    connect(watcher_, &QFutureWatcherBase::finished, this, &ScheduleComputation::finish);
    watcher_->setFuture(QtConcurrent::run([control, request, fill, compared = std::move(compared)] {
        if (const Hold hold = holdForTests_.load())
            hold(*request, *control);
        ComputedSchedule done{*request, fill, {}, {}, {}};
        MemoryLatch latch; // the window applies its own latch to the rows
        done.result = amortizeLoan(request->loan, request->scheduleInputs(), fill, latch,
                                   &done.values, control.get());
        if (request->Analysis.model != AnalysisPlan::Model::None)
            done.analysis = runAnalysis(done.result, request->scheduleInputs(), request->Analysis,
                                        control.get(), compared);
        done.analysis.model = request->Analysis.model;
        return done;
    }));
    progressTimer_.start();
}

void ScheduleComputation::cancel() {
    progressTimer_.stop();
    if (control_)
        control_->cancel();
    control_.reset();
    if (watcher_) {
        // Its future may still be running: without the watcher its result goes nowhere.
        watcher_->disconnect(this);
        watcher_->deleteLater();
        watcher_ = nullptr;
    }
}

void ScheduleComputation::finish() {
    QFutureWatcher<ComputedSchedule>* watcher = watcher_;
    const bool stopped = !control_ || control_->cancelled();
    watcher_ = nullptr;
    progressTimer_.stop();
    control_.reset();
    watcher->deleteLater();
    if (stopped || watcher->future().resultCount() == 0)
        return;
    ComputedSchedule done = watcher->future().takeResult();
    emit computed(done);
}

} // namespace amortiva
