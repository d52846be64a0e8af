// AmortivaWindow: the window of one loan document: its menus, the input tabs, the status box
// and the schedule table (or in its place the charts), and the one dispatcher for every command
// that reaches it.
//
// How an entry reaches the table: the user types a loan amount and presses Enter. The number
// field posts 'LBen' (with "source" = the field) to the Loan tab, whose handler passes it up to
// this window. MessageReceived reads and validates the field's value and hands it to the
// DocumentState's entry procedure, which sets the validity bit and the loan's amount. With
// automatic calculation on and all nine bits set, Amortize hands a copy of the document to the
// window's worker (ScheduleComputation), which runs the shared driver (amortizeLoan) on a thread
// of its own while the window stays live, its progress and Cancel in the status strip. When it is
// done, showComputed takes the result on the window's thread: the solved value goes back to the
// Loan tab as an 'UP..' message, the summary is rewritten, the table is refilled with the new
// rows, each year row expanded or collapsed as the table's latch says, and the charts get the
// rows' figures. Until then the figures shown are the last complete ones.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtWidgets/QMainWindow>

#include <functional>
#include <optional>
#include <vector>

#include "document/DocumentState.h"
#include "platform/Handler.h"
#include "platform/Message.h"
#include "schedule/AmorTableItem.h"
#include "schedule/ScheduleDriver.h"
#include "window/Help.h"

class QAction;
class QFileDialog;
class QLabel;
class QKeyEvent;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QUndoStack;
namespace amortiva {
class TextControl;
class InputTabView;
class LoanChartView;
class LoanInputBox;
class InterestInputBox;
class PaymentInputBox;
class AnalysisInputBox;
class AnalysisView;
class LenderInputBox;
class BorrowerInputBox;
} // namespace amortiva
class LoanStatusBox;
class AmortizeTableView;
namespace amortiva {
struct DocumentLayout;
struct LoanDocument;
class MenuBuilder;
class ScheduleComputation;
struct ComputedSchedule;
} // namespace amortiva

class AmortivaWindow : public QMainWindow, public amortiva::Handler {
    Q_OBJECT
    // Read by the schedule table's export panel, which opens there.
    Q_PROPERTY(QString documentFolder READ DocumentFolder)
    // Read by the export panel, which proposes "NAME schedule.csv".
    Q_PROPERTY(QString documentName READ DocumentName)
public:
    // A document window with the given frame; `path` empty for a new untitled document.
    explicit AmortivaWindow(const QRect& frame, const QString& path = QString());
    ~AmortivaWindow() override;

    void MessageReceived(amortiva::Message& message) override;

    // Whether the window may close now.
    bool QuitRequested();
    // Closes and deletes the window.
    void Quit();
    bool isClosing() const { return closing_; }

    void MenusBeginning();
    void SwapMenuMark(QMenu* menu, std::uint32_t code);
    void UpdateStatusBar();
    // Starts solving and amortizing the entries on the window's worker, which cancels the
    // calculation under way; nothing when that is of these very entries already. The results are
    // shown when it is done (showComputed); until then the window shows the last complete ones.
    void Amortize(bool fill);
    // The loans the Analysis tab compares this one with: an open window's entries as they stand,
    // else the saved document's; a document that cannot be read is left out.
    std::vector<amortiva::ComparedLoan> comparedLoans() const;
    // The other document windows whose documents have a file.
    std::vector<const AmortivaWindow*> otherSavedWindows() const;
    // Whether a calculation is under way; computationIdle() is emitted when none is any more.
    bool isComputing() const;
    // Stops the calculation under way ("Cancel", Esc): the figures shown stay as they are.
    void CancelComputation();
    // Before printing, export and copy: Current when the schedule shown is the one the entries
    // give. When the entries changed and are complete, Computing: the schedule is being computed,
    // and `retry` runs once it is there. Otherwise Refused, after an alert that says why
    // `command` cannot go on.
    enum class ScheduleState { Current, Computing, Refused };
    ScheduleState EnsureCurrentSchedule(const QString& command, std::function<void()> retry);
    bool ScheduleIsCurrent() const { return doc_.scheduleCurrent(); }
    // Whether the summary and the schedule shown are of entries that have changed since they
    // were calculated: they are then dimmed under a note that says so (OutdatedNote).
    bool ResultsOutdated() const { return doc_.resultsOutdated(); }
    void DeleteAmortizationItems(long from);
    void Arrange(std::int32_t mode);
    void MoveToCascadePosition(bool restart);
    // Gives the window the size a new one opens with from a frame of `given` size.
    void RestoreStandardSize(const QSize& given);
    void SetLoanModified(bool modified);
    void HelpTopics();
    // "Page Setup…" and "Print…".
    void SetupPage();
    void PrintLoan();
    // Keeps page settings a dialog confirmed; with `markChange`, different ones mark the
    // document changed.
    void keepPageSettings(const amortiva::Message& settings, bool markChange);
    bool HasSaveDestination() const;
    // The document's name as its title shows it, without the modified-state mark.
    const QString& DocumentTitle() const { return documentTitle_; }
    // The title without the document file's suffix: "Loan" for "Loan.amortiva".
    QString DocumentName() const;

    // Writes the document to the file a save request names ('SAVE' with "directory" and "name"),
    // or to the file it came from for any other request. False, after an alert that names the file
    // and the reason, when the file could not be written; the document then stays modified.
    bool SaveLoan(const amortiva::Message& request);
    // Reads the document at `path` into this freshly built window. A file that is no loan
    // document shows the damaged-file alert and leaves a new document titled with its name.
    void OpenLoan(const QString& path);
    void QuitOnceSaved() { quitAfterSave_ = true; }
    // The file the document was opened from; empty for a new one (or one whose file was damaged).
    const QString& FileRef() const { return fileRef_; }
    // The file the document was last saved to, else the one it was opened from; empty for
    // neither.
    QString DocumentPath() const;
    QFileDialog* SavePanel() const { return savePanel_; }

    // State, for the document file, printing and tests.
    amortiva::DocumentState& state() { return doc_; }
    const std::vector<AmorTableItem>& ScheduleRows() const { return scheduleRows_; }
    // The solved loan the schedule rows were built from (the last successful calculation).
    const ::loan& ScheduleLoan() const { return scheduleLoan_; }
    std::int32_t ScheduleItemCount() const { return scheduleItemCount_; }
    bool LoanModified() const { return doc_.modified(); }
    amortiva::LoanInputBox* loanBox() const { return loanBox_; }
    LoanStatusBox* statusBox() const { return statusBox_; }
    AmortizeTableView* table() const { return table_; }
    // The status strip's line that says what is wrong with the entries.
    QLabel* entryMessage() const { return entryMessage_; }
    // At the status strip's end while a calculation runs: how far it has come, and "Cancel".
    QProgressBar* calculationProgress() const { return calculationProgress_; }
    QPushButton* cancelCalculationButton() const { return cancelCalculation_; }
    // The charts of the last calculation, shown in place of the table by "Chart".
    amortiva::LoanChartView* chartView() const { return chartView_; }
    // Shows the charts (true) or the schedule table in the schedule's area.
    void ShowCharts(bool charts);
    // The analysis of the last calculation, shown in place of the table by "Analysis".
    amortiva::AnalysisView* analysisView() const { return analysisView_; }
    // Shows the analysis (true) or the schedule table in the schedule's area.
    void ShowAnalysis(bool analysis);
    amortiva::InputTabView* tabView() const { return tabView_; }
    // Edit > Undo and Redo: one command per committed entry and per setting changed.
    QUndoStack* UndoStack() const { return undoStack_; }
    QAction* action(std::uint32_t code) const;
    // The page settings of "Page Setup…", kept with the document; none until set.
    std::optional<amortiva::Message>& PrintConfig() { return printConfig_; }
    QMenu* menu(const char* name) const;

    // The document windows that are open (not closing), in the order they were made.
    static QList<AmortivaWindow*> OpenWindows();
    // The document's folder, where its file dialogs open; empty for a document without a file.
    QString DocumentFolder() const;
    // Takes the display preferences (the table's font, thousands separators) as they are stored.
    void ApplyDisplayPreferences();

signals:
    // No calculation is under way any more: the last one was shown, failed or was cancelled.
    void computationIdle();

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Keeps the menu shortcuts working while a field has the focus (see menuTakesKey).
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Shows `shown` (the table, the charts or the analysis) in the schedule's area.
    void showInScheduleArea(QWidget* shown);
    // Command handling: one handler a menu or a kind of notice, found through one table.
    using CommandHandler = void (AmortivaWindow::*)(amortiva::Message&);
    static CommandHandler commandHandler(std::uint32_t what);
    // The messages that are a change to the document as they arrive.
    static bool changesDocument(std::uint32_t what);
    void entryCommand(amortiva::Message& message);
    void fileCommand(amortiva::Message& message);
    void editCommand(amortiva::Message& message);
    void computeCommand(amortiva::Message& message);
    void choiceCommand(amortiva::Message& message);
    void unknownCommand(amortiva::Message& message);
    void windowCommand(amortiva::Message& message);
    void helpCommand(amortiva::Message& message);
    // Edit > Undo and Redo: the document's, or the own undo of a field being typed in.
    void undoCommand(amortiva::Message& message);
    void documentNotice(amortiva::Message& message);
    void paymentTabCommand(amortiva::Message& message);
    void analysisTabCommand(amortiva::Message& message);
    // The Loan tab's "Rounding…": the rounding sheet, with the reconcile.
    void roundingCommand(amortiva::Message& message);
    // Takes `policy` as the document's rounding (an undoable change) and recalculates.
    void applyRounding(const amortiva::RoundingPolicy& policy);
    void setRounding(const amortiva::RoundingPolicy& policy);
    void interestTabCommand(amortiva::Message& message);
    // An entry of the Payment tab, the Interest tab or the Analysis tab's rate index.
    void planEntry(amortiva::Message& message);
    // Takes the payment series and the rate plan the tabs show into the document.
    void readPlans();
    // Shows the payment series and the rate plan of the document in the tabs.
    void showPlans();

    void SetupMenus();
    // The File, Edit, Compute and Window menus, each added to the menu bar.
    QMenu* setupFileMenu(const amortiva::MenuBuilder& build);
    QMenu* setupEditMenu(const amortiva::MenuBuilder& build);
    QMenu* setupComputeMenu(const amortiva::MenuBuilder& build);
    QMenu* setupWindowMenu(const amortiva::MenuBuilder& build);
    // Whether a key pressed in one of this window's fields goes to a menu item rather than to
    // the field's own editing.
    bool menuTakesKey(const QKeyEvent* key) const;
    // The Window menu's list of the open document windows, and File > Open Recent, rebuilt each
    // time their menu opens.
    void updateWindowList();
    void updateRecentMenu();
    void openRecent(const QString& path);
    // Marks the Unknown Value item of the quantity the loan solves for.
    void markUnknown();
    // Starts a new document from the stored preferences.
    void applyNewDocumentPreferences();
    // Shows the Loan tab's summary, with thousands separators when the preferences ask for them.
    void showSummary();
    void InitTabView();
    void InitTableView();
    // Whether every entry of every tab is acceptable and the plans fit the loan.
    bool calculable() const;
    // The entries that keep the loan from being computed, as their labels in quotes, each with
    // its problem where one is known; and what keeps the plans from the loan.
    QStringList entryProblems() const;
    // Enables Calculate as calculable() says, tells in its tooltip what is missing, and shows
    // the entries' problems in the status strip.
    void updateEntryState();
    void enableAndRecalculate();
    void numberEntry(amortiva::Message& message);
    void dateEntry(amortiva::Message& message);
    // Shows the payment start the document moved (it was `before`) in the Loan tab.
    void showFollowedPaymentStart(std::int32_t before);
    void applyChoice(std::uint32_t code);
    void applyUnknown(std::uint32_t code);
    void clipboard(std::uint32_t code);

    // Undo. An entry's text and, in a number field, the value it stands for (a solved figure's
    // whole value).
    struct FieldState;
    static FieldState fieldState(amortiva::TextControl* field, const QString& text);
    // What the field held before the user's entry that `message` carries ("typed", "previous");
    // none for a message the program sent.
    static std::optional<FieldState> typedBefore(amortiva::TextControl* field,
                                                 const amortiva::Message& message);
    // Records the entry just handled as one undo command, when it changed the field's entry.
    void recordEntry(amortiva::TextControl* field, const std::optional<FieldState>& before);
    // Records a setting changed from the code `before` to `after`: undone and redone by
    // handling those codes as a menu choice is handled.
    void recordSetting(const QString& what, std::uint32_t before, std::uint32_t after);
    // Records a change of the Payment tab's series or the Interest tab's pattern from the plans
    // given to the document's present ones: undone and redone by showing the plans in the tabs.
    void recordPlans(const QString& what, const amortiva::PaymentPlan& payments,
                     const amortiva::RatePlan& rates);
    // Records a change of the Analysis tab's model, effect or costs from `before` to the
    // document's present analysis, undone and redone by showing it in the tab.
    void recordAnalysis(const QString& what, const amortiva::AnalysisPlan& before);
    void recordUndo(const QString& what, std::function<void()> undo, std::function<void()> redo);
    // Shows `state` in the field and enters it as the field's own message does.
    void restoreEntry(amortiva::TextControl* field, const FieldState& state);
    void dispatch(std::uint32_t code);
    // The field whose own undo Ctrl+Z is (the focused line edit holding an entry being typed, or
    // an editable note); null when Undo is the document's.
    QWidget* fieldBeingTyped() const;
    void updateUndoItems();
    // The code of the choice or unknown in effect in the group of `code`; 0 for another code.
    std::uint32_t settingInEffect(std::uint32_t code) const;
    QMenu* choiceMenu(std::uint32_t code) const;
    // The view of this window the Edit menu's commands act on: the focused one, or while the menu
    // bar has the keyboard the one that had it before; null when there is none.
    QWidget* editFocus() const;
    void showAlert(const QString& objectName, const QString& text);
    // Says that the guide could not be shown, and where it is or was looked for.
    void showHelpFailure(amortiva::help::Opening opening);
    // Shows a change of the document's own state: the title's modified-state mark and "Save".
    void showDocumentState(amortiva::DocumentState::StateChange change);
    // Titles the window with the document's name and the modified-state mark.
    void setDocumentTitle(const QString& name);
    // "Save" is offered while there are changes to save, and always for a document without a
    // file, where it asks where to save.
    void updateSaveItem();
    // Takes a Loan tab entry that is typed but not yet committed (the focus is still in its
    // field) into the document now, as leaving the field would. True when there was one.
    bool commitTypedEntry();
    // `frame` (the window's own geometry) moved and shrunk onto the screen that shows most of it;
    // nothing when it lies on no screen.
    std::optional<QRect> keptOnScreen(const QRect& frame) const;
    // The size a window opens with: at least `given`, and large enough for the input tabs, the
    // status strip and 15 schedule rows, as far as the screen's free area allows.
    QSize defaultSize(const QSize& given) const;
    void showSavePanel();
    // What a document keeps besides the DocumentState and the contact texts: the tab shown, the
    // page settings, the window's frame, the table's columns and year-row latch.
    amortiva::DocumentLayout documentLayout() const;
    // A file OpenLoan could not read: the alert that names it and `error`, and a new document
    // titled with its name.
    void showDamagedFile(const QString& path, const QString& error);
    // Places the window and lays out the table and the contact tabs as a document read keeps.
    void showStoredLayout(const amortiva::LoanDocument& stored);
    // A document read shows the figures of its loan, or under the note none when its entries
    // cannot be calculated.
    void showOpenedResults();
    // Brings the window forward, out of the dock if need be, with its save prompt over it.
    void showWithPrompt();
    void quitAfterSaveStep();
    void UpdateSolveFor(const std::optional<amortiva::SolvedValue>& solved);
    // The entries and settings a calculation takes, in the form a document keeps them.
    amortiva::Message currentInputs() const;
    static amortiva::Message inputsOf(const amortiva::DocumentState& document);
    // Shows a finished calculation: its summary, solved value, rows and charts.
    void showComputed(amortiva::ComputedSchedule& done);
    // After a calculation ended: the strip's progress goes, and the steps that waited for it
    // run; those that need the schedule only when it was `shown` (not failed or cancelled).
    void computationEnded(bool shown);
    // Shows how far the calculation has come (`share` 0 to 1, busy while below 0) and "Cancel"
    // in the status strip, or (`share` absent) takes them away.
    void showProgress(std::optional<double> share);
    // The status strip shows while it has something to say.
    void updateStatusStrip();
    // Runs `step` once the calculation under way has ended. One that `needsCurrent` runs only
    // after a calculation that was shown (it looks again whether the schedule is current), or
    // at once when none is under way and the schedule is current.
    void afterComputation(std::function<void()> step, bool needsCurrent);
    // Dims the summary and the schedule, under a note, while they are of other entries than the
    // present ones; shows them plainly again once they are calculated from these.
    void showWhetherResultsAreCurrent();

    amortiva::DocumentState doc_;
    std::uint64_t creationNumber_ = 0;
    std::int32_t scheduleItemCount_ = 0;
    std::vector<AmorTableItem> scheduleRows_;
    ::loan scheduleLoan_;
    amortiva::SummaryFigures scheduleSummary_; // of the schedule rows, for the report
    // The values of the schedule rows and the annual rate of each payment, for the workbook.
    std::vector<amortiva::RowValues> scheduleValues_;
    std::vector<double> scheduleRates_;
    // Writes the workbook of the schedule shown (File > Export as Workbook).
    bool writeWorkbook(const QString& path, bool charts, QString* error);
    std::optional<amortiva::Message> printConfig_;
    QString fileName_;
    amortiva::Message saveMessage_{0};
    QString fileRef_;
    bool quitAfterSave_ = false;
    bool closing_ = false;
    bool opening_ = false; // from reading a document until its 'OLco' is handled
    QFileDialog* savePanel_ = nullptr;
    QPointer<QMessageBox> savePrompt_; // the one save prompt of the window, while it shows
    QPointer<QWidget> lastFocus_;      // the last view of this window that had the keyboard
    // The inputs of the summary and rows shown; none before a calculation or after a failed one.
    std::optional<amortiva::Message> resultInputs_;
    QLabel* outdatedNote_ = nullptr;
    QString documentTitle_;
    bool replayingSettings_ = false; // UpdateStatusBar brings the menus in line; no change
    QUndoStack* undoStack_ = nullptr;
    bool undoing_ = false; // an undo or redo is being carried out: it records nothing itself
    amortiva::ScheduleComputation* computation_ = nullptr;
    struct PendingStep {
        std::function<void()> run;
        bool needsCurrent = false;
    };
    std::vector<PendingStep> pendingSteps_; // waiting for the calculation under way

    QWidget* backView_ = nullptr;
    amortiva::InputTabView* tabView_ = nullptr;
    amortiva::LoanInputBox* loanBox_ = nullptr;
    amortiva::InterestInputBox* interestBox_ = nullptr;
    amortiva::PaymentInputBox* paymentBox_ = nullptr;
    amortiva::AnalysisInputBox* analysisBox_ = nullptr;
    amortiva::LenderInputBox* lenderBox_ = nullptr;
    amortiva::BorrowerInputBox* borrowerBox_ = nullptr;
    LoanStatusBox* statusBox_ = nullptr;
    AmortizeTableView* table_ = nullptr;
    QLabel* entryMessage_ = nullptr;
    QProgressBar* calculationProgress_ = nullptr;
    QPushButton* cancelCalculation_ = nullptr;
    QStackedWidget* scheduleArea_ = nullptr; // the table or the charts
    amortiva::LoanChartView* chartView_ = nullptr;
    QAction* chartItem_ = nullptr;
    amortiva::AnalysisView* analysisView_ = nullptr;
    QAction* analysisItem_ = nullptr;
    // The plan field the engine's reason for refusing the plans names, marked with that reason.
    QPointer<amortiva::TextControl> planMarked_;
    QString planMarkedText_;

    QMenu* computeMethodMenu_ = nullptr;
    QMenu* unknownMenu_ = nullptr;
    QMenu* compoundMenu_ = nullptr;
    QMenu* paymentMenu_ = nullptr;
    QMenu* basisMenu_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QAction* windowListSeparator_ = nullptr;
    QList<QAction*> windowListItems_;
    QAction* autoCalcItem_ = nullptr;
    QAction* calcNowItem_ = nullptr;
    QAction* cancelCalcItem_ = nullptr;
    QAction* tableCalcItem_ = nullptr;
    QAction* cutItem_ = nullptr;
    QAction* copyItem_ = nullptr;
    QAction* pasteItem_ = nullptr;
    QAction* undoItem_ = nullptr;
    QAction* redoItem_ = nullptr;
    QAction* saveItem_ = nullptr;
};
