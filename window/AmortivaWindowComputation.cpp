// The widget half of the document window's calculation: starting it on the worker, its progress
// and Cancel, showing what it computed, and whether the results shown are of the present entries.
#include "window/AmortivaWindow.h"

#include <QtCore/QFileInfo>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>

#include <utility>

#include "chart/ChartData.h"
#include "chart/LoanChartView.h"
#include "document/LoanDocumentFile.h"
#include "input/AnalysisInputBox.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "table/AmortizeTableView.h"
#include "window/AnalysisView.h"
#include "window/ScheduleComputation.h"

using amortiva::DocumentState;
using amortiva::Message;
namespace code = amortiva::code;

void AmortivaWindow::updateStatusStrip() {
    statusBar()->setVisible(!entryMessage_->text().isEmpty() || !calculationProgress_->isHidden());
}

void AmortivaWindow::showProgress(std::optional<double> share) {
    if (!share) {
        calculationProgress_->hide();
        cancelCalculation_->hide();
        calculationProgress_->reset();
    } else if (*share < 0) {
        calculationProgress_->setRange(0, 0); // busy
    } else {
        calculationProgress_->setRange(0, 1000);
        calculationProgress_->setValue(int(*share * 1000));
    }
    const bool appearing = share && calculationProgress_->isHidden();
    if (share) {
        calculationProgress_->show();
        cancelCalculation_->show();
    }
    updateStatusStrip();
    if (appearing)
        showWhetherResultsAreCurrent();
}

void AmortivaWindow::UpdateSolveFor(const std::optional<amortiva::SolvedValue>& solved) {
    if (!solved)
        return;
    Message update(solved->code);
    if (solved->isCount)
        update.AddInt32(solved->field, solved->count);
    else
        update.AddDouble(solved->field, solved->value);
    amortiva::Messenger(loanBox_).SendMessage(update);
}

void AmortivaWindow::ShowCharts(bool charts) {
    showInScheduleArea(charts ? static_cast<QWidget*>(chartView_) : table_);
}

void AmortivaWindow::ShowAnalysis(bool analysis) {
    showInScheduleArea(analysis ? static_cast<QWidget*>(analysisView_) : table_);
}

void AmortivaWindow::showInScheduleArea(QWidget* shown) {
    const bool hadFocus = scheduleArea_->currentWidget()->hasFocus();
    scheduleArea_->setCurrentWidget(shown);
    chartItem_->setChecked(shown == chartView_);
    analysisItem_->setChecked(shown == analysisView_);
    if (hadFocus)
        shown->setFocus();
}

void AmortivaWindow::Amortize(bool fill) {
    // A calculation of these very entries is under way already.
    if (const DocumentState* running = computation_->request();
        running && computation_->requestFill() == fill && inputsOf(*running) == currentInputs())
        return;
    computation_->start(doc_, fill,
                        doc_.Analysis.model == amortiva::AnalysisModel::Comparison
                            ? comparedLoans()
                            : std::vector<amortiva::ComparedLoan>{});
    cancelCalcItem_->setEnabled(true);
    showWhetherResultsAreCurrent();
}

std::vector<const AmortivaWindow*> AmortivaWindow::otherSavedWindows() const {
    std::vector<const AmortivaWindow*> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* other = qobject_cast<AmortivaWindow*>(w);
            other && other != this && !other->DocumentPath().isEmpty())
            windows.push_back(other);
    return windows;
}

std::vector<amortiva::ComparedLoan> AmortivaWindow::comparedLoans() const {
    std::vector<amortiva::ComparedLoan> loans;
    for (const QString& path : analysisBox_->comparedDocuments()) {
        const std::string name = QFileInfo(path).completeBaseName().toStdString();
        const AmortivaWindow* open = nullptr;
        for (const AmortivaWindow* other : otherSavedWindows())
            if (QFileInfo(other->DocumentPath()) == QFileInfo(path))
                open = other;
        if (open) {
            loans.push_back({name, open->doc_.loan, open->doc_.scheduleInputs()});
            continue;
        }
        Message document(0);
        amortiva::LoanDocument stored;
        QString error;
        std::string why;
        if (!amortiva::readDocumentFile(path, document, &error) ||
            !amortiva::parseDocument(document, stored, &why))
            continue;
        DocumentState state(doc_.loan.LoanStartDate);
        amortiva::applyDocument(stored, state);
        loans.push_back({name, state.loan, state.scheduleInputs()});
    }
    return loans;
}

bool AmortivaWindow::isComputing() const {
    return computation_->isRunning();
}

void AmortivaWindow::CancelComputation() {
    if (!computation_->isRunning())
        return;
    computation_->cancel();
    computationEnded(false);
    showWhetherResultsAreCurrent();
}

void AmortivaWindow::afterComputation(std::function<void()> step, bool needsCurrent) {
    if (!step)
        return;
    if (!computation_->isRunning()) {
        if (!needsCurrent || doc_.scheduleCurrent())
            step();
        return;
    }
    pendingSteps_.push_back({std::move(step), needsCurrent});
}

void AmortivaWindow::computationEnded(bool shown) {
    showProgress(std::nullopt);
    cancelCalcItem_->setEnabled(false);
    std::vector<PendingStep> steps;
    steps.swap(pendingSteps_);
    for (PendingStep& step : steps)
        if (!step.needsCurrent || shown)
            step.run();
    emit computationIdle();
}

void AmortivaWindow::showComputed(amortiva::ComputedSchedule& done) {
    doc_.setOpenedUncalculated(false);
    amortiva::AmortizeResult& result = done.result;
    const bool solved = result.status == amortiva::SolveStatus::Solved;
    // With Auto Calculate off the entries may have changed while it ran: the figures are then
    // shown as those of earlier entries, and the document keeps its own values.
    const bool ofPresentEntries = inputsOf(done.request) == currentInputs();
    if (ofPresentEntries)
        doc_.takeSolution(result);
    // The solved value goes to the field that shows the unknown, while it still does.
    if (done.request.loan.unknown() == doc_.loan.unknown())
        UpdateSolveFor(result.solved);
    loanBox_->SetInfoText(result.summary);
    showSummary();

    table_->MakeEmpty();
    DeleteAmortizationItems(0);
    scheduleRows_ = std::move(result.rows);
    amortiva::applyLatch(scheduleRows_, table_->DriverLatch());
    scheduleLoan_ = result.loan;
    scheduleSummary_ = result.summary;
    scheduleValues_ = done.values;
    scheduleRates_ = result.annualRates;
    if (!scheduleRows_.empty())
        table_->AddList(&scheduleRows_);
    scheduleItemCount_ = table_->FullListCountItems();
    chartView_->setData(amortiva::loanChartData(done.values, result.annualRates,
                                                done.request.Payments, done.request.Rates));
    analysisView_->setResult(std::move(done.analysis));

    // Current only with the rows the schedule switch now asks for.
    doc_.setScheduleCurrent(solved && ofPresentEntries && done.fill == doc_.TableCalculate);
    // What the summary and the rows now show is of the entries asked for, or nothing when they
    // failed.
    if (solved) {
        amortiva::DocumentState shown = done.request;
        shown.takeSolution(result);
        resultInputs_ = inputsOf(shown);
    } else {
        resultInputs_.reset();
    }
    showWhetherResultsAreCurrent();
    if (!solved) {
        // The unknown shows no made-up value.
        loanBox_->SetSolveFor(std::uint32_t(doc_.loan.SFlag), true);
        showAlert(QStringLiteral("SolveAlert"), QString::fromStdString(result.message));
    }
    computationEnded(solved);
}

amortiva::Message AmortivaWindow::currentInputs() const {
    return inputsOf(doc_);
}

amortiva::Message AmortivaWindow::inputsOf(const DocumentState& document) {
    // Everything a calculation takes; the two switches only say when it runs and what it fills.
    DocumentState inputs = document;
    inputs.AutoCalculate = false;
    inputs.TableCalculate = true;
    return amortiva::documentMessage(inputs, amortiva::DocumentLayout());
}

void AmortivaWindow::showWhetherResultsAreCurrent() {
    const bool changed = resultInputs_ && !(*resultInputs_ == currentInputs());
    const DocumentState* running = computation_->request();
    const bool calculatingThese = running && inputsOf(*running) == currentInputs();
    // A calculation of the present entries that is done at once changes nothing on the screen
    // but the figures: those shown are dimmed only once it shows its progress.
    const bool outdated =
        doc_.reviewResults({changed, calculatingThese, !calculationProgress_->isHidden()});
    if (doc_.openedUncalculated()) {
        outdatedNote_->setText(
            doc_.canCalculate()
                ? tr("The figures of this document are not calculated: Calculate computes them.")
                : tr("The figures of this document cannot be calculated until every entry holds "
                     "an acceptable value."));
    } else if (outdated) {
        // Which way back there is.
        outdatedNote_->setText(
            calculatingThese
                ? tr("The figures shown are of the entries before the last change; those of the "
                     "present entries are being calculated.")
            : doc_.canCalculate()
                ? tr("The figures shown are of the entries before the last change: Calculate "
                     "brings them up to date.")
                : tr("The figures shown are of the entries before the last change; they can be "
                     "calculated again once every entry holds an acceptable value."));
    }
    outdatedNote_->setVisible(outdated);
    auto dim = [](QWidget* view, bool dimmed) {
        const QPalette standard = QApplication::palette(view);
        QPalette colours = view->palette();
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            colours.setColor(group, QPalette::Text,
                             standard.color(dimmed ? QPalette::Disabled : group, QPalette::Text));
        if (colours != view->palette())
            view->setPalette(colours);
    };
    dim(loanBox_->infoView(), outdated);
    // The solved value is a result as well; the fields typed into are not.
    for (amortiva::NumberInputControl* field :
         loanBox_->findChildren<amortiva::NumberInputControl*>())
        dim(field->lineEdit(), outdated && field->lineEdit()->isReadOnly());
    table_->SetDimmed(outdated);
    chartView_->setStale(outdated);
    analysisView_->setStale(outdated);
}

AmortivaWindow::ScheduleState AmortivaWindow::EnsureCurrentSchedule(const QString& command,
                                                                    std::function<void()> retry) {
    // The export and copy commands the table handles come here without this window's
    // MessageReceived, which would show what a committed entry makes of the results.
    if (commitTypedEntry())
        showWhetherResultsAreCurrent();
    if (doc_.scheduleCurrent())
        return ScheduleState::Current;
    if (!calculable()) {
        // Name the entries that keep the loan from being computed.
        showAlert(QStringLiteral("ScheduleAlert"),
                  tr("%1 needs the schedule of the loan the entries show, and it cannot be "
                     "computed until these entries hold acceptable values: %2.")
                      .arg(command, entryProblems().join(QStringLiteral(", "))));
        return ScheduleState::Refused;
    }
    // The command goes on once the schedule is there; a loan that does not solve is explained
    // then (showComputed), and the command dropped.
    Amortize(doc_.TableCalculate);
    afterComputation(std::move(retry), true);
    return ScheduleState::Computing;
}

void AmortivaWindow::DeleteAmortizationItems(long from) {
    if (from < 0)
        from = 0;
    if (std::size_t(from) < scheduleRows_.size())
        scheduleRows_.erase(scheduleRows_.begin() + from, scheduleRows_.end());
}
