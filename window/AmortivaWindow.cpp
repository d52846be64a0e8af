// Construction, views and command handling of the document window; closing, placement,
// printing and help.
#include "window/AmortivaWindow.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "chart/LoanChartView.h"
#include "codes/CommandCodes.h"
#include "document/LoanDocumentFile.h"
#include "input/AnalysisInputBox.h"
#include "input/ContactInputBox.h"
#include "input/InputCodes.h"
#include "input/InputTabView.h"
#include "input/InterestInputBox.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "input/PaymentInputBox.h"
#include "input/TextControl.h"
#include "platform/MenuItems.h"
#include "print/PrintLoan.h"
#include "table/AmortizeTableView.h"
#include "table/ScheduleModel.h"
#include "window/AmortivaWindowParts.h"
#include "window/AnalysisView.h"
#include "window/ApplicationShell.h"
#include "window/Help.h"
#include "window/LoanStatusBox.h"
#include "window/Preferences.h"
#include "window/ScheduleComputation.h"

using amortiva::DocumentState;
using amortiva::Message;
namespace code = amortiva::code;
using amortiva::windowparts::plainLabel;

AmortivaWindow::AmortivaWindow(const QRect& frame, const QString& path)
    : QMainWindow(nullptr), Handler(this), doc_(CDate()) {
    static std::uint64_t made = 0;
    creationNumber_ = ++made;
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("AmortivaWindow"));
    setGeometry(frame);
    undoStack_ = new QUndoStack(this);
    undoStack_->setObjectName(QStringLiteral("UndoStack"));

    // Registration gives the title.
    if (amortiva::ApplicationShell* shell = amortiva::ApplicationShell::instance())
        setDocumentTitle(shell->RegisterWindow(path.isEmpty()));
    else
        setDocumentTitle(path.isEmpty() ? QStringLiteral("Untitled") : QString());

    SetupMenus();
    InitTabView();
    InitTableView();
    doc_.setStateObserver([this](DocumentState::StateChange change) { showDocumentState(change); });
    computation_ = new amortiva::ScheduleComputation(this);
    connect(computation_, &amortiva::ScheduleComputation::computed, this,
            [this](amortiva::ComputedSchedule& done) { showComputed(done); });
    connect(computation_, &amortiva::ScheduleComputation::progressed, this,
            [this](double share) { showProgress(share); });

    tableCalcItem_->setChecked(doc_.TableCalculate);
    updateEntryState();
    loanBox_->SetSolveFor(std::uint32_t(doc_.loan.SFlag), true);
    setMinimumSize(715, 300);
    // A document that brings its own frame takes it when it is read.
    RestoreStandardSize(frame.size());
    ApplyDisplayPreferences();
    // Menu shortcuts are looked at before the focused field takes a key (eventFilter).
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    // The view the Edit menu's commands are for, kept while the menu bar has the keyboard.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && now->window() == this && now != menuBar())
                lastFocus_ = now;
        });

    if (!path.isEmpty()) {
        OpenLoan(path);
    } else {
        MoveToCascadePosition(false);
        applyNewDocumentPreferences();
        UpdateStatusBar();
    }
    loanBox_->loanBalance()->lineEdit()->setFocus();
}

void AmortivaWindow::applyNewDocumentPreferences() {
    const amortiva::Preferences preferences = amortiva::Preferences::load();
    const std::int32_t paymentStart = doc_.PaymentStartdate;
    // In the order UpdateStatusBar replays them: daily compounding counts the basis's days.
    for (std::uint32_t c : {preferences.basis, preferences.method, preferences.compounding,
                            preferences.paymentFrequency})
        doc_.applyChoice(c);
    showFollowedPaymentStart(paymentStart);
    doc_.AutoCalculate = preferences.autoCalculate;
    loanBox_->SetAutoCalculate(doc_.AutoCalculate);
    autoCalcItem_->setChecked(doc_.AutoCalculate);
}

void AmortivaWindow::ApplyDisplayPreferences() {
    const amortiva::Preferences preferences = amortiva::Preferences::load();
    table_->setFont(preferences.font(ColumnListView::StandardFont()));
    if (auto* model = qobject_cast<amortiva::ScheduleModel*>(table_->model());
        model && model->groupThousands() != preferences.thousandsSeparators) {
        model->setGroupThousands(preferences.thousandsSeparators);
        // The columns that follow the font fit their texts again, separators included.
        QEvent fontChange(QEvent::FontChange);
        QCoreApplication::sendEvent(table_, &fontChange);
        table_->viewport()->update();
        showSummary();
    }
}

void AmortivaWindow::showSummary() {
    // The Loan tab keeps the summary's exact text; the separators are for the screen only.
    const auto* model = qobject_cast<amortiva::ScheduleModel*>(table_->model());
    const std::string& exact = loanBox_->InfoText();
    const QString shown = QString::fromStdString(
        model && model->groupThousands() ? amortiva::groupedSummaryText(exact) : exact);
    if (loanBox_->infoView()->toPlainText() != shown)
        loanBox_->infoView()->setPlainText(shown);
}

QList<AmortivaWindow*> AmortivaWindow::OpenWindows() {
    QList<AmortivaWindow*> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* document = qobject_cast<AmortivaWindow*>(top); document && !document->isClosing())
            windows.append(document);
    std::sort(windows.begin(), windows.end(), [](const AmortivaWindow* a, const AmortivaWindow* b) {
        return a->creationNumber_ < b->creationNumber_;
    });
    return windows;
}

QString AmortivaWindow::DocumentName() const {
    const QString suffix = QLatin1Char('.') + QLatin1String(amortiva::kLoanDocumentSuffix);
    QString name = documentTitle_;
    if (name.size() > suffix.size() && name.endsWith(suffix, Qt::CaseInsensitive))
        name.chop(suffix.size());
    return name;
}

QString AmortivaWindow::DocumentFolder() const {
    QString folder;
    if (saveMessage_.what == code::SAVE)
        saveMessage_.FindRef("directory", &folder);
    else if (!fileRef_.isEmpty())
        folder = QFileInfo(fileRef_).absolutePath();
    return folder;
}

AmortivaWindow::~AmortivaWindow() {
    // What is connected to this window's members goes before them: the undo stack (whose
    // clearing signals a change of index) and the application's focus and event notices, which
    // the children's destruction still sends.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
        QObject::disconnect(app, nullptr, this, nullptr);
    }
    QObject::disconnect(undoStack_, nullptr, this, nullptr);
    // The worker's thread has copies of its own; it stops at its next look and is not waited for.
    computation_->cancel();
    if (amortiva::ApplicationShell* shell = amortiva::ApplicationShell::instance())
        shell->UnregisterWindow();
    if (table_)
        table_->MakeEmpty();
    DeleteAmortizationItems(0);
}

bool AmortivaWindow::event(QEvent* e) {
    return handleEvent(e) || QMainWindow::event(e);
}

void AmortivaWindow::InitTabView() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("Central"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);

    backView_ = new QWidget(central);
    backView_->setObjectName(QStringLiteral("BackView"));
    backView_->setAutoFillBackground(true);
    QPalette palette = backView_->palette();
    palette.setColor(QPalette::Window, QColor(216, 216, 216));
    // The labels on this fixed light grey stay dark under a dark desktop palette too.
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    backView_->setPalette(palette);
    auto* back = new QVBoxLayout(backView_);
    back->setContentsMargins(5, 5, 5, 4);
    back->setSpacing(2);

    tabView_ = new amortiva::InputTabView(QStringLiteral("amortiva_view"), backView_);
    statusBox_ = new LoanStatusBox(backView_);
    // Shown while the summary and the schedule are of entries that have changed since.
    outdatedNote_ = new QLabel(backView_);
    outdatedNote_->setObjectName(QStringLiteral("OutdatedNote"));
    outdatedNote_->setWordWrap(true);
    outdatedNote_->setContentsMargins(5, 1, 5, 1);
    outdatedNote_->hide();
    back->addWidget(tabView_);
    back->addWidget(statusBox_);
    back->addWidget(outdatedNote_);
    column->addWidget(backView_);

    loanBox_ = tabView_->loanBox();
    interestBox_ = tabView_->interestBox();
    paymentBox_ = tabView_->paymentBox();
    analysisBox_ = tabView_->analysisBox();
    analysisBox_->SetOpenDocuments([this] {
        std::vector<QString> paths;
        for (const AmortivaWindow* other : otherSavedWindows())
            paths.push_back(other->DocumentPath());
        std::sort(paths.begin(), paths.end());
        return paths;
    });
    lenderBox_ = tabView_->lenderBox();
    borrowerBox_ = tabView_->borrowerBox();
    setCentralWidget(central);
}

void AmortivaWindow::InitTableView() {
    table_ = new AmortizeTableView(centralWidget());
    table_->setObjectName(QStringLiteral("AmortizeTableView"));
    // The schedule's area shows the table or, toggled by "Chart", the charts of the same rows.
    scheduleArea_ = new QStackedWidget(centralWidget());
    scheduleArea_->setObjectName(QStringLiteral("ScheduleArea"));
    chartView_ = new amortiva::LoanChartView(scheduleArea_);
    scheduleArea_->addWidget(table_);
    scheduleArea_->addWidget(chartView_);
    analysisView_ = new amortiva::AnalysisView(scheduleArea_);
    scheduleArea_->addWidget(analysisView_);
    static_cast<QVBoxLayout*>(centralWidget()->layout())->addWidget(scheduleArea_, 1);
    table_->MakeEmpty();

    // The status strip says what is wrong with the entries, while anything is.
    entryMessage_ = new QLabel(this);
    entryMessage_->setObjectName(QStringLiteral("EntryMessage"));
    entryMessage_->setWordWrap(true);
    entryMessage_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusBar()->setObjectName(QStringLiteral("EntryStatusBar"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->addWidget(entryMessage_, 1);
    // A calculation that takes a while tells how far it has come, and can be stopped.
    calculationProgress_ = new QProgressBar(this);
    calculationProgress_->setObjectName(QStringLiteral("CalculationProgress"));
    calculationProgress_->setFormat(tr("Calculating… %p%"));
    // Room for its text beside the bar, in any font.
    calculationProgress_->setMinimumWidth(
        2 * calculationProgress_->fontMetrics().horizontalAdvance(tr("Calculating… 100%")));
    calculationProgress_->hide();
    cancelCalculation_ = new QPushButton(tr("Cancel"), this);
    cancelCalculation_->setObjectName(QStringLiteral("CancelCalculation"));
    cancelCalculation_->setToolTip(tr("Stops the calculation (Esc); the figures shown stay."));
    cancelCalculation_->hide();
    connect(cancelCalculation_, &QPushButton::clicked, this,
            [this] { amortiva::PostMessage(this, Message(code::MCcn)); });
    statusBar()->addPermanentWidget(calculationProgress_);
    statusBar()->addPermanentWidget(cancelCalculation_);
    statusBar()->hide();
    // Both items of "Export Schedule" are already aimed at the table. Export and copy take the
    // schedule of the entries as they are.
    table_->SetScheduleCheck([this](const QString& command, std::function<void()> retry) {
        // With the schedule switched off the table has no rows to take (an export would be an
        // empty file).
        if (!doc_.TableCalculate) {
            showAlert(QStringLiteral("ScheduleAlert"),
                      tr("%1 needs the schedule, and \"Amortization Schedule…\" in the Compute "
                         "menu is off: switch it on to fill the schedule.")
                          .arg(command));
            return AmortizeTableView::ScheduleCheck::Refused;
        }
        switch (EnsureCurrentSchedule(command, std::move(retry))) {
        case ScheduleState::Current:
            return AmortizeTableView::ScheduleCheck::Current;
        case ScheduleState::Computing:
            return AmortizeTableView::ScheduleCheck::Computing;
        case ScheduleState::Refused:
            break;
        }
        return AmortizeTableView::ScheduleCheck::Refused;
    });
    table_->SetWorkbookWriter([this](const QString& path, bool charts, QString* error) {
        return writeWorkbook(path, charts, error);
    });
}

// MessageReceived looks a command up in one table that names, for every code, the handler of its
// menu or of the views that send it. A code no handler takes goes on up the handler chain.
AmortivaWindow::CommandHandler AmortivaWindow::commandHandler(std::uint32_t what) {
    static const std::unordered_map<std::uint32_t, CommandHandler> table = [] {
        std::unordered_map<std::uint32_t, CommandHandler> t;
        auto add = [&t](CommandHandler handler, std::uint32_t c) {
            [[maybe_unused]] const bool added = t.emplace(c, handler).second;
            Q_ASSERT_X(added, "AmortivaWindow::commandHandler", "a command with two handlers");
        };
        auto addAll = [&add](CommandHandler handler, std::initializer_list<std::uint32_t> codes) {
            for (std::uint32_t c : codes)
                add(handler, c);
        };
        addAll(&AmortivaWindow::entryCommand,
               {code::LBen, code::ARen, code::PPen, code::NPen, code::POen, code::EBen, code::PIen,
                code::LSen, code::PSen, code::OCen});
        addAll(&AmortivaWindow::fileCommand,
               {code::MFsv, code::SAVE, code::MFsa, code::Cancel, code::MFcl, code::QuitRequested,
                code::MFps, code::MFpr, code::MFab});
        addAll(&AmortivaWindow::editCommand,
               {code::CCUT, code::COPY, code::PSTE, code::SALL, code::MEpr});
        addAll(&AmortivaWindow::undoCommand, {code::UNDO, code::REDO});
        addAll(&AmortivaWindow::computeCommand,
               {code::LCbt, code::MCca, code::MCcn, code::MCau, code::MCta});
        for (amortiva::ChoiceGroup group :
             {amortiva::ChoiceGroup::Method, amortiva::ChoiceGroup::Compounding,
              amortiva::ChoiceGroup::PaymentFrequency, amortiva::ChoiceGroup::Basis})
            for (const amortiva::Choice& c : amortiva::choices(group))
                add(&AmortivaWindow::choiceCommand, c.code);
        for (const amortiva::UnknownChoice& u : amortiva::unknownChoices())
            add(&AmortivaWindow::unknownCommand, u.code);
        addAll(&AmortivaWindow::windowCommand,
               {code::Zoom, code::MWch, code::MWan, code::STea, code::STca, code::STia, code::STes,
                code::STcs, code::STis});
        addAll(&AmortivaWindow::helpCommand, {code::MHto});
        addAll(&AmortivaWindow::documentNotice,
               {code::LOmo, code::EFup, amortiva::code::NMme, amortiva::code::DMme, code::OLco});
        addAll(&AmortivaWindow::paymentTabCommand, {code::PSio, code::PSef, code::PSas, code::PSfp,
                                                    code::PSre, code::PSps, code::PSsp});
        addAll(&AmortivaWindow::roundingCommand, {code::LRnd});
        addAll(&AmortivaWindow::analysisTabCommand,
               {code::AMep, code::AMdc, code::AMlc, code::AMre, code::AMno, code::AEst, code::AElp,
                code::AEca, code::AEfi, code::ADch});
        addAll(&AmortivaWindow::interestTabCommand, {code::IPfx, code::IPad});
        addAll(&AmortivaWindow::planEntry, {code::PTen, code::ITen, code::ATen});
        return t;
    }();
    const auto found = table.find(what);
    return found == table.end() ? nullptr : found->second;
}

void AmortivaWindow::MessageReceived(Message& message) {
    // What the document reader set off itself is no change to the document.
    if (!opening_ && changesDocument(message.what))
        amortiva::PostMessage(this, Message(code::LOmo));
    if (const CommandHandler handle = commandHandler(message.what))
        (this->*handle)(message);
    else
        Handler::MessageReceived(message);
    showWhetherResultsAreCurrent();
}

bool AmortivaWindow::changesDocument(std::uint32_t what) {
    switch (what) {
    case code::LBen:
    case code::ARen:
    case code::PPen:
    case code::NPen:
    case code::POen:
    case code::EBen:
    case code::LSen:
    case code::PSen:
    case code::PIen:
    case code::OCen:
    case code::EFup:
    case code::MCau:
    case code::PTen:
    case code::ITen:
    case code::ATen:
    case code::IPfx:
    case code::IPad:
    case code::PSre:
    case code::PSas:
    case code::PSps:
    case code::PSsp:
    case code::PSio:
    case code::PSfp:
    case code::PSef:
    case code::AMno:
    case code::AMlc:
    case code::AMre:
    case code::AMdc:
    case code::AMep:
    case code::AEst:
    case code::AElp:
    case code::AEca:
    case code::AEfi:
    case code::ADch:
        return true;
    default:
        return false;
    }
}

// The Loan tab's entries.
void AmortivaWindow::entryCommand(Message& message) {
    switch (message.what) {
    case code::LSen:
    case code::PSen:
        dateEntry(message);
        break;
    default:
        numberEntry(message);
        break;
    }
}

// The File menu, and the save panel's answers.
void AmortivaWindow::fileCommand(Message& message) {
    switch (message.what) {
    case code::MFsv:
    case code::SAVE:
        // What is saved is what the Loan tab shows, an entry still being typed included, with
        // the value solved for it: a calculation under way is waited for (or cancelled).
        commitTypedEntry();
        if (message.what == code::SAVE)
            saveMessage_ = message;
        // The save panel's request names the file; "Save" writes where the document was saved.
        afterComputation(
            [this, request = message] {
                if (SaveLoan(request.what == code::SAVE ? request : saveMessage_))
                    quitAfterSaveStep();
            },
            false);
        break;
    case code::MFsa:
        showSavePanel();
        break;
    case code::Cancel:
        quitAfterSave_ = false;
        break;
    case code::MFcl:
        amortiva::PostMessage(this, Message(code::QuitRequested));
        break;
    case code::QuitRequested:
        close();
        break;
    case code::MFps:
        SetupPage();
        break;
    case code::MFpr:
        PrintLoan();
        break;
    case code::MFab:
        if (QCoreApplication::instance())
            amortiva::PostMessage(QCoreApplication::instance(), Message(code::AboutRequested));
        break;
    }
}

// The Edit menu.
void AmortivaWindow::editCommand(Message& message) {
    switch (message.what) {
    case code::CCUT:
    case code::COPY:
    case code::PSTE:
        clipboard(message.what);
        break;
    case code::SALL:
        if (QWidget* focus = editFocus()) {
            if (amortiva::Handler::handlerFor(focus))
                amortiva::PostMessage(focus, Message(code::SALL));
            else if (auto* line = qobject_cast<QLineEdit*>(focus))
                line->selectAll();
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
                plain->selectAll();
        }
        break;
    case code::MEpr:
        if (amortiva::ApplicationShell* shell = amortiva::ApplicationShell::instance())
            shell->PreferenceSettings(this);
        break;
    }
}

// The Compute menu's switches and Calculate now, and the Loan tab's Calculate button.
void AmortivaWindow::computeCommand(Message& message) {
    switch (message.what) {
    case code::LCbt:
    case code::MCca:
        // A figure still being typed (Calculate asked from the keyboard or the menu, the focus
        // still in its field) is entered first: the loan computed is the one the fields show.
        // Its entry has recalculated already with Auto Calculate, or refused the figure.
        if (commitTypedEntry() && (doc_.scheduleCurrent() || !calculable()))
            break;
        Amortize(doc_.TableCalculate);
        break;
    case code::MCcn:
        CancelComputation();
        break;
    case code::MCau:
        doc_.AutoCalculate = !doc_.AutoCalculate;
        loanBox_->SetAutoCalculate(doc_.AutoCalculate);
        autoCalcItem_->setChecked(doc_.AutoCalculate);
        recordSetting(plainLabel(autoCalcItem_->text()), code::MCau, code::MCau);
        break;
    case code::MCta:
        // Rows are to be built, or not, from the next calculation on.
        doc_.setScheduleCurrent(false);
        doc_.TableCalculate = !doc_.TableCalculate;
        tableCalcItem_->setChecked(doc_.TableCalculate);
        recordSetting(plainLabel(tableCalcItem_->text()), code::MCta, code::MCta);
        break;
    }
}

// The Compute menu's method, compounding, payment frequency and basis submenus.
void AmortivaWindow::choiceCommand(Message& message) {
    QMenu* m = choiceMenu(message.what);
    const std::uint32_t before = settingInEffect(message.what);
    applyChoice(message.what);
    if (m && before && before != message.what)
        recordSetting(plainLabel(m->title()), before, message.what);
}

// The Compute menu's Unknown Value submenu.
void AmortivaWindow::unknownCommand(Message& message) {
    const std::uint32_t before = settingInEffect(message.what);
    // The field the new unknown takes: what it showed comes back with an undo.
    amortiva::NumberInputControl* field = nullptr;
    if (const amortiva::UnknownChoice* u = amortiva::findUnknown(message.what))
        field = loanBox_->solveField(std::uint32_t(u->solveFlag));
    const std::optional<FieldState> shown =
        field ? std::optional(fieldState(field, field->Text())) : std::nullopt;
    const std::int32_t flag = doc_.loan.SFlag;
    applyUnknown(message.what);
    if (!before || std::int32_t(doc_.loan.SFlag) == flag)
        return;
    const std::uint32_t after = message.what;
    QPointer<amortiva::NumberInputControl> guard(field);
    recordUndo(
        plainLabel(unknownMenu_->title()),
        [this, guard, shown, before] {
            // Shown while still the unknown, the field enters it when it is given back.
            if (guard && shown && shown->text != QStringLiteral("Unknown") && shown->value)
                guard->ShowValue(*shown->value, shown->text);
            dispatch(before);
        },
        [this, after] { dispatch(after); });
}

// The Window menu.
void AmortivaWindow::windowCommand(Message& message) {
    switch (message.what) {
    case code::Zoom:
        isMaximized() ? showNormal() : showMaximized();
        break;
    case code::MWch:
        ShowCharts(scheduleArea_->currentWidget() != chartView_);
        break;
    case code::MWan:
        ShowAnalysis(scheduleArea_->currentWidget() != analysisView_);
        break;
    case code::STea:
        Arrange(1);
        break;
    case code::STca:
        Arrange(2);
        break;
    case code::STia:
        Arrange(3);
        break;
    case code::STes:
        Arrange(4);
        break;
    case code::STcs:
        Arrange(5);
        break;
    case code::STis:
        Arrange(6);
        break;
    }
}

// The Help menu.
void AmortivaWindow::helpCommand(Message&) {
    HelpTopics();
}

// Notices from the views, the entry fields and the document reader.
void AmortivaWindow::documentNotice(Message& message) {
    switch (message.what) {
    case code::LOmo:
    case code::EFup:
        SetLoanModified(true);
        break;
    case amortiva::code::NMme:
    case amortiva::code::DMme:
        // Typing into an entry the document keeps changes the document, so Save is offered and
        // closing asks. The Analysis tab's "Index Adjustment Interval:" is kept nowhere.
        if (const auto* field = amortiva::messageSource<amortiva::TextControl>(message);
            field && !opening_ &&
            (loanBox_->isAncestorOf(field) || paymentBox_->isAncestorOf(field) ||
             interestBox_->isAncestorOf(field) || field->GetMessage().what == code::ATen))
            SetLoanModified(true);
        break;
    case code::OLco:
        // What was read is the document as saved; it now has a file to save to.
        doc_.setModified(false);
        opening_ = false;
        updateSaveItem();
        break;
    }
}

// The Payment tab's series menu: the tab rebuilds its fields, and the series is the new one.
void AmortivaWindow::paymentTabCommand(Message& message) {
    const amortiva::PaymentPlan before = doc_.Payments;
    // Rebuilt here and now (not posted), so that the plan read next is of the fresh fields.
    paymentBox_->MessageReceived(message);
    if (opening_)
        return;
    readPlans();
    doc_.setScheduleCurrent(false);
    enableAndRecalculate();
    if (doc_.Payments.series != before.series)
        recordPlans(tr("Payment Series"), before, doc_.Rates);
}

// The Interest tab's "Fixed" and "Adjustable".
void AmortivaWindow::interestTabCommand(Message&) {
    if (opening_)
        return;
    const amortiva::RatePlan before = doc_.Rates;
    readPlans();
    doc_.setScheduleCurrent(false);
    enableAndRecalculate();
    if (doc_.Rates.adjustable != before.adjustable)
        recordPlans(tr("Interest Pattern"), doc_.Payments, before);
}

// The Analysis tab's menus: the tab rebuilds its fields for a model, and the analysis is the new
// one.
void AmortivaWindow::analysisTabCommand(Message& message) {
    const amortiva::AnalysisPlan before = doc_.Analysis;
    // Handled here and now (not posted), so that the analysis read next is of the fresh fields.
    analysisBox_->MessageReceived(message);
    if (opening_)
        return;
    readPlans();
    doc_.setScheduleCurrent(false);
    enableAndRecalculate();
    if (doc_.Analysis == before)
        return;
    const QString what = doc_.Analysis.model != before.model ? tr("Analysis Model")
                         : doc_.Analysis.debts != before.debts ? tr("Debts")
                                                               : tr("Analysis");
    recordAnalysis(what, before);
}

void AmortivaWindow::UpdateStatusBar() {
    const std::uint32_t savedFlag = doc_.LoanCalculateFlag;
    const bool savedAuto = doc_.AutoCalculate, savedTable = doc_.TableCalculate;
    doc_.LoanCalculateFlag = 0;
    doc_.AutoCalculate = doc_.TableCalculate = false;

    const bool wasReplaying = replayingSettings_;
    replayingSettings_ = true;
    for (std::uint32_t c : doc_.settingCodes()) {
        Message m(c);
        MessageReceived(m);
    }
    replayingSettings_ = wasReplaying;
    markUnknown();

    doc_.LoanCalculateFlag = savedFlag;
    doc_.AutoCalculate = savedAuto;
    doc_.TableCalculate = savedTable;
}

void AmortivaWindow::markUnknown() {
    const std::int32_t unknown = doc_.loan.unknown();
    for (const amortiva::UnknownChoice& u : amortiva::unknownChoices())
        if (u.solveFlag == unknown)
            amortiva::MarkItem(unknownMenu_, action(u.code));
}

void AmortivaWindow::Arrange(std::int32_t mode) {
    table_->Arrange(mode, scheduleItemCount_);
}

void AmortivaWindow::Quit() {
    closing_ = true;
    close();
}

void AmortivaWindow::closeEvent(QCloseEvent* e) {
    if (closing_ || QuitRequested()) {
        closing_ = true;
        pendingSteps_.clear();
        computation_->cancel();
        e->accept();
    } else {
        e->ignore();
    }
}

QSize AmortivaWindow::defaultSize(const QSize& given) const {
    // Every tab whole, the status strip, and a good part of the schedule.
    constexpr int kScheduleRows = 15;
    const QSize tabs = backView_->sizeHint();
    const int spacing = centralWidget()->layout()->spacing();
    QSize wanted(std::max(tabs.width(), menuBar()->sizeHint().width()),
                 menuBar()->sizeHint().height() + tabs.height() + spacing +
                     table_->HeightForRows(kScheduleRows));
    wanted = wanted.expandedTo(given).expandedTo(minimumSize());
    // On the screen's free area, with room for the window's frame and the cascade's offset.
    const QScreen* s = QGuiApplication::screenAt(geometry().center());
    if (!s)
        s = QGuiApplication::primaryScreen();
    if (!s)
        return wanted;
    const QPoint offset = amortiva::ApplicationShell::kCascadeStart;
    constexpr int kFrame = 40; // a title bar and borders
    const QSize room = s->availableGeometry().size() - QSize(2 * offset.x(), offset.y() + kFrame);
    return wanted.boundedTo(room).expandedTo(minimumSize());
}

void AmortivaWindow::RestoreStandardSize(const QSize& given) {
    resize(defaultSize(given));
}

void AmortivaWindow::MoveToCascadePosition(bool restart) {
    QPoint& position = amortiva::ApplicationShell::cascadePosition();
    if (restart)
        position = amortiva::ApplicationShell::kCascadeStart;
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect screenFrame = s ? s->geometry() : QRect(0, 0, 1024, 768);
    const QRect frame = frameGeometry();
    if (position.x() + frame.width() > screenFrame.right() ||
        position.y() + frame.height() > screenFrame.bottom())
        position = amortiva::ApplicationShell::kCascadeStart;
    move(position);
    position += QPoint(20, 20);
}

void AmortivaWindow::SetupPage() {
    amortiva::PrintController(this, printConfig_, [this](const Message& settings) {
        keepPageSettings(settings, true);
    }).SetupPage();
}

void AmortivaWindow::keepPageSettings(const amortiva::Message& settings, bool markChange) {
    // The page settings are kept with the document: a change made in the page setup is a change
    // to it. Those a print run leaves are saved with the document's next save, but printing
    // alone changes nothing the user would be asked to save.
    const bool changed = !PrintConfig() || !(*PrintConfig() == settings);
    PrintConfig() = settings;
    if (changed && markChange)
        SetLoanModified(true);
}

void AmortivaWindow::PrintLoan() {
    // The report is of the loan the entries show.
    if (EnsureCurrentSchedule(QStringLiteral("Print…"), [this] { PrintLoan(); }) !=
        ScheduleState::Current)
        return;
    QPointer<AmortivaWindow> self(this);
    amortiva::PrintController print(
        this, printConfig_, [this](const Message& settings) { keepPageSettings(settings, false); });
    // The analysis page shows the answer of the entries the schedule is of.
    const amortiva::AnalysisResult& analysis = analysisView_->result();
    const std::optional<QString> failure = print.Print(
        ScheduleLoan(), ScheduleRows(), chartView_->data(), DocumentTitle(), scheduleSummary_,
        analysis.model != amortiva::AnalysisPlan::Model::None ? &analysis : nullptr);
    if (self && failure)
        showAlert(QStringLiteral("PrintErrorAlert"), *failure);
}

void AmortivaWindow::HelpTopics() {
    QPointer<AmortivaWindow> self(this);
    amortiva::help::openTopics([self](amortiva::help::Opening opening) {
        if (self && opening != amortiva::help::Opening::Opened)
            self->showHelpFailure(opening);
    });
}

void AmortivaWindow::showHelpFailure(amortiva::help::Opening opening) {
    QString text;
    if (opening == amortiva::help::Opening::NoViewer) {
        // The guide is there but nothing showed it: say where it is, so it can be opened by hand.
        text = QStringLiteral("No program could be started to show the guide. It is the file "
                              "\"%1\"; open it with a web browser.")
                   .arg(QDir::toNativeSeparators(amortiva::help::locate()));
    } else {
        QStringList places;
        for (const QString& folder : amortiva::help::folders())
            places << QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(folder));
        text = QStringLiteral("The guide \"%1\" is not installed: it was looked for in %2.")
                   .arg(QString::fromLatin1(amortiva::help::kHelpFileName),
                        places.join(QStringLiteral(" and ")));
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Amortiva Topics"), text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("HelpAlert"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void AmortivaWindow::showAlert(const QString& name, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Warning, documentTitle_, text, QMessageBox::Ok, this);
    box->setObjectName(name);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
