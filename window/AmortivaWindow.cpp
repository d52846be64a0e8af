// Construction, menus and command handling of the document window, and the widget half of the
// computation driver.
#include "window/AmortivaWindow.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QActionGroup>
#include <QtGui/QClipboard>
#include <QtGui/QCloseEvent>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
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
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "chart/ChartData.h"
#include "chart/LoanChartView.h"
#include "codes/CommandCodes.h"
#include "document/LoanDocumentFile.h"
#include "input/AnalysisInputBox.h"
#include "input/ContactInputBox.h"
#include "input/DateInputControl.h"
#include "input/FormFields.h"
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
#include "window/ApplicationShell.h"
#include "window/Help.h"
#include "window/LoanStatusBox.h"
#include "window/Preferences.h"
#include "window/ScheduleComputation.h"

using amortiva::DocumentState;
using amortiva::Message;
namespace code = amortiva::code;

struct AmortivaWindow::FieldState {
    QString text;
    std::optional<amortiva::NumberValue> value;
};

namespace {

enum class Target { Window, App, Table };

// The target of a menu item, and how a chosen item reaches it.
QObject* targetObject(Target target, AmortivaWindow* window, QObject* table) {
    switch (target) {
    case Target::Window:
        return window;
    case Target::App:
        return QCoreApplication::instance();
    case Target::Table:
        return table;
    }
    return window;
}

// The code of the message a menu item carries; 0 for an item without one.
std::uint32_t itemCode(const QAction* item) {
    const std::optional<Message> message = amortiva::ItemMessage(item);
    return message ? message->what : 0;
}

// A label for a numbered list item: "&1 name" for the first nine, the name as it is (its own
// '&' kept as text) after that.
QString numberedLabel(int index, const QString& name) {
    QString text = name;
    text.replace(QLatin1Char('&'), QLatin1String("&&"));
    return index < 9 ? QStringLiteral("&%1 %2").arg(index + 1).arg(text) : text;
}

// One change to the document as Undo and Redo carry it out. The change itself has been made when
// the command is pushed, so its first redo does nothing.
class ChangeCommand : public QUndoCommand {
public:
    ChangeCommand(const QString& text, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(text), undo_(std::move(undo)), redo_(std::move(redo)) {}
    void undo() override { undo_(); }
    void redo() override {
        if (!std::exchange(first_, false))
            redo_();
    }

private:
    std::function<void()> undo_, redo_;
    bool first_ = true;
};

// A menu item's label as a sentence names it: "Auto Calculate" for "&Auto Calculate…".
QString plainLabel(QString label) {
    label.remove(QLatin1Char('&'));
    if (label.endsWith(QChar(0x2026)))
        label.chop(1);
    return label;
}

// Underlines one letter of every item of `menu` that has none, each a letter no other item of
// the menu has: the first of a word where one is free, else the first free one; a number is told
// by its last digit first ("360", "364", "365", "366").
void giveMnemonics(QMenu* menu) {
    QString used;
    QList<QAction*> items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        if (const QKeySequence key = QKeySequence::mnemonic(a->text()); !key.isEmpty())
            used += key.toString().right(1).toLower();
        else
            items << a;
    }
    for (QAction* a : items) {
        const QString text = a->text();
        QList<qsizetype> candidates;
        bool number = true;
        for (qsizetype k = 0; k < text.size(); ++k)
            number = number && text[k].isDigit();
        for (qsizetype k = 0; k < text.size(); ++k)
            if (text[k].isLetterOrNumber() && (k == 0 || !text[k - 1].isLetterOrNumber()))
                candidates << k;
        for (qsizetype k = 0; k < text.size(); ++k)
            if (text[k].isLetterOrNumber() && !candidates.contains(k))
                candidates << k;
        if (number)
            std::reverse(candidates.begin(), candidates.end());
        for (qsizetype k : candidates) {
            const QChar letter = text[k].toLower();
            if (used.contains(letter))
                continue;
            used += letter;
            a->setText(QString(text).insert(k, QLatin1Char('&')));
            break;
        }
    }
}

// Every item of `menu` and of its submenus.
void collectItems(const QMenu* menu, QList<QAction*>& items) {
    for (QAction* a : menu->actions()) {
        items.append(a);
        if (a->menu())
            collectItems(a->menu(), items);
    }
}

} // namespace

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

// ---------------------------------------------------------------------------------------------
// Menus

void AmortivaWindow::SetupMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenuBar"));

    auto addItem = [this](QMenu* menu, const QString& label, std::uint32_t c, char key = 0,
                          Target target = Target::Window, bool checkable = false) {
        QAction* a = amortiva::AddMessageItem(menu, label, Message(c));
        a->setObjectName(QString::fromStdString(amortiva::codeText(c)));
        if (key)
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(QChar(key).toUpper().unicode())));
        a->setCheckable(checkable);
        // Marks are set by the command handler alone, not by the click itself.
        amortiva::PostOnTrigger(a, this,
                                [this, target] { return targetObject(target, this, table_); });
        return a;
    };
    auto addMenu = [bar](const QString& title, const char* name) {
        QMenu* m = bar->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    auto subMenu = [](QMenu* parent, const QString& title, const char* name) {
        QMenu* m = parent->addMenu(title);
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };

    // Labels carry their mnemonics: Alt and the underlined letter opens a menu, the letter alone
    // chooses in an open menu.
    QMenu* file = addMenu(tr("&File"), "FileMenu");
    addItem(file, QStringLiteral("&New"), code::MFnw, 'N', Target::App);
    QAction* openItem = addItem(file, QStringLiteral("&Open…"), code::MFop, 'O', Target::App);
    // The application opens the panel for this window, in its document's folder.
    Message openRequest(code::MFop);
    openRequest.AddPointer("window", static_cast<QObject*>(this));
    amortiva::SetItemMessage(openItem, openRequest);
    recentMenu_ = subMenu(file, QStringLiteral("Open &Recent"), "OpenRecentMenu");
    file->addSeparator();
    addItem(file, QStringLiteral("&Close"), code::MFcl, 'W');
    saveItem_ = addItem(file, QStringLiteral("&Save"), code::MFsv, 'S');
    addItem(file, QStringLiteral("Save &As…"), code::MFsa);
    file->addSeparator();
    QMenu* exportMenu = subMenu(file, QStringLiteral("&Export Schedule"), "ExportScheduleMenu");
    addItem(exportMenu, QStringLiteral("&Comma Delimited Text…"), code::MFec, 0, Target::Table);
    addItem(exportMenu, QStringLiteral("&Tab Delimited Text…"), code::MFet, 0, Target::Table);
    file->addSeparator();
    addItem(file, QStringLiteral("Page Set&up…"), code::MFps);
    addItem(file, QStringLiteral("&Print…"), code::MFpr, 'P');
    file->addSeparator();
    addItem(file, QStringLiteral("A&bout Amortiva…"), code::MFab);
    file->addSeparator();
    addItem(file, QStringLiteral("&Quit"), code::QuitRequested, 'Q', Target::App);

    QMenu* edit = addMenu(tr("&Edit"), "EditMenu");
    undoItem_ = addItem(edit, QStringLiteral("&Undo"), code::UNDO, 'Z');
    redoItem_ = addItem(edit, QStringLiteral("&Redo"), code::REDO);
    redoItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(undoStack_, &QUndoStack::indexChanged, this, [this] { updateUndoItems(); });
    updateUndoItems();
    edit->addSeparator();
    cutItem_ = addItem(edit, QStringLiteral("Cu&t"), code::CCUT, 'X');
    copyItem_ = addItem(edit, QStringLiteral("&Copy"), code::COPY, 'C');
    pasteItem_ = addItem(edit, QStringLiteral("&Paste"), code::PSTE, 'V');
    edit->addSeparator();
    addItem(edit, QStringLiteral("Select &All"), code::SALL, 'A');
    edit->addSeparator();
    addItem(edit, QStringLiteral("Pr&eferences"), code::MEpr);

    QMenu* compute = addMenu(tr("&Compute"), "ComputeMenu");
    autoCalcItem_ =
        addItem(compute, QStringLiteral("&Auto Calculate…"), code::MCau, 'U', Target::Window, true);
    tableCalcItem_ = addItem(compute, QStringLiteral("Amortization &Schedule…"), code::MCta, 'T',
                             Target::Window, true);
    compute->addSeparator();
    calcNowItem_ = addItem(compute, QStringLiteral("&Calculate now…"), code::MCca, '=');
    cancelCalcItem_ = addItem(compute, QStringLiteral("Ca&ncel Calculation"), code::MCcn);
    cancelCalcItem_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancelCalcItem_->setEnabled(false);
    compute->addSeparator();
    computeMethodMenu_ = subMenu(compute, QStringLiteral("Compute &Method"), "ComputeMethodMenu");
    for (const auto& c : amortiva::choices(amortiva::ChoiceGroup::Method))
        addItem(computeMethodMenu_, QString::fromLatin1(c.label), c.code, 0, Target::Window, true);
    compute->addSeparator();
    unknownMenu_ = subMenu(compute, QStringLiteral("&Unknown Value"), "UnknownValueMenu");
    for (const auto& u : amortiva::unknownChoices())
        addItem(unknownMenu_, QString::fromLatin1(u.label), u.code, 0, Target::Window, true);
    compute->addSeparator();
    compoundMenu_ =
        subMenu(compute, QStringLiteral("Compound &Frequency"), "CompoundFrequencyMenu");
    for (const auto& c : amortiva::choices(amortiva::ChoiceGroup::Compounding))
        addItem(compoundMenu_, QString::fromLatin1(c.label), c.code, 0, Target::Window, true);
    paymentMenu_ = subMenu(compute, QStringLiteral("&Payment Frequency"), "PaymentFrequencyMenu");
    for (const auto& c : amortiva::choices(amortiva::ChoiceGroup::PaymentFrequency))
        addItem(paymentMenu_, QString::fromLatin1(c.label), c.code, 0, Target::Window, true);
    basisMenu_ = subMenu(compute, QStringLiteral("&Day Count Basis"), "DayCountBasisMenu");
    for (const auto& c : amortiva::choices(amortiva::ChoiceGroup::Basis))
        addItem(basisMenu_, QString::fromLatin1(c.label), c.code, 0, Target::Window, true);
    // Choosing the marked item again leaves it marked: the item's trigger puts a flipped mark
    // back (PostOnTrigger).
    for (QMenu* m : {computeMethodMenu_, unknownMenu_, compoundMenu_, paymentMenu_, basisMenu_}) {
        amortiva::MakeRadioItems(m);
        giveMnemonics(m);
    }

    QMenu* window = addMenu(tr("&Window"), "WindowMenu");
    windowMenu_ = window;
    addItem(window, QStringLiteral("&Cascade"), code::MWca, 0, Target::App);
    addItem(window, QStringLiteral("&Tile"), code::MWti, 0, Target::App);
    window->addSeparator();
    addItem(window, QStringLiteral("&Zoom"), code::Zoom, 'M');
    window->addSeparator();
    chartItem_ = addItem(window, QStringLiteral("C&hart"), code::MWch, 'G', Target::Window, true);
    QMenu* schedule = subMenu(window, QStringLiteral("Amortization &Schedule"), "ScheduleMenu");
    QMenu* expand = subMenu(schedule, QStringLiteral("&Expand"), "ExpandMenu");
    addItem(expand, QStringLiteral("&All…"), code::STea, 'E');
    addItem(expand, QStringLiteral("&Selection…"), code::STes);
    QMenu* collapse = subMenu(schedule, QStringLiteral("&Collapse"), "CollapseMenu");
    addItem(collapse, QStringLiteral("&All…"), code::STca, 'L');
    addItem(collapse, QStringLiteral("&Selection…"), code::STcs);
    QMenu* invert = subMenu(schedule, QStringLiteral("&Invert"), "InvertMenu");
    addItem(invert, QStringLiteral("&All…"), code::STia, 'I');
    addItem(invert, QStringLiteral("&Selection…"), code::STis);

    QMenu* help = addMenu(tr("&Help"), "HelpMenu");
    addItem(help, QStringLiteral("Amortiva &Topics"), code::MHto, 'H');

    for (QMenu* m : {file, edit, compute, window, help})
        connect(m, &QMenu::aboutToShow, this, [this] { MenusBeginning(); });
    // The window list closes the Window menu, whatever items come before it.
    connect(window, &QMenu::aboutToShow, this, [this] { updateWindowList(); });
    connect(file, &QMenu::aboutToShow, this, [this] { updateRecentMenu(); });
    updateRecentMenu();
    updateSaveItem();
}

void AmortivaWindow::updateWindowList() {
    for (QAction* item : windowListItems_)
        delete item;
    windowListItems_.clear();
    delete windowListSeparator_;
    windowListSeparator_ = windowMenu_->addSeparator();
    auto* group = new QActionGroup(windowListSeparator_);
    int index = 0;
    for (AmortivaWindow* document : OpenWindows()) {
        // A document with changes not yet saved is marked as the title bar marks it.
        QString label = numberedLabel(index++, document->DocumentTitle());
        if (document->LoanModified())
            label += QStringLiteral(" *");
        QAction* item = windowMenu_->addAction(label);
        item->setToolTip(document->LoanModified() ? tr("Has changes not yet saved") : QString());
        item->setObjectName(QStringLiteral("WindowListItem"));
        item->setCheckable(true);
        item->setChecked(document == this);
        group->addAction(item);
        QPointer<AmortivaWindow> target(document);
        connect(item, &QAction::triggered, this, [target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            target->raise();
            target->activateWindow();
        });
        windowListItems_.append(item);
    }
}

void AmortivaWindow::updateRecentMenu() {
    recentMenu_->clear();
    const QStringList recent = amortiva::recentDocuments();
    for (int k = 0; k < recent.size(); ++k) {
        const QString path = recent[k];
        QAction* item = recentMenu_->addAction(numberedLabel(k, QDir::toNativeSeparators(path)));
        item->setObjectName(QStringLiteral("RecentItem"));
        connect(item, &QAction::triggered, this, [this, path] { openRecent(path); });
    }
    recentMenu_->addSeparator();
    QAction* clear = recentMenu_->addAction(QStringLiteral("&Clear Menu"));
    clear->setObjectName(QStringLiteral("ClearRecentItem"));
    clear->setEnabled(!recent.isEmpty());
    connect(clear, &QAction::triggered, this, [] { amortiva::clearRecentDocuments(); });
    recentMenu_->menuAction()->setEnabled(!recent.isEmpty());
}

void AmortivaWindow::openRecent(const QString& path) {
    if (!QFileInfo(path).isFile()) {
        amortiva::removeRecentDocument(path);
        updateRecentMenu();
        showAlert(QStringLiteral("RecentAlert"),
                  tr("\"%1\" cannot be opened: the file is no longer there. It has been taken "
                     "off the list of recent documents.")
                      .arg(QDir::toNativeSeparators(path)));
        return;
    }
    // The application opens it, or brings forward the window that has it open.
    Message refs(code::RefsReceived);
    refs.AddRef("refs", path);
    amortiva::PostMessage(QCoreApplication::instance(), refs);
}

bool AmortivaWindow::eventFilter(QObject* watched, QEvent* e) {
    // A field takes the keys of its own editing before any shortcut is looked at; where such a
    // key is a menu item's shortcut the field is not asked, so the menu item acts.
    if (e->type() == QEvent::ShortcutOverride && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != this && widget->window() == this &&
            menuTakesKey(static_cast<QKeyEvent*>(e))) {
            e->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, e);
}

bool AmortivaWindow::menuTakesKey(const QKeyEvent* key) const {
    const QKeySequence pressed(
        QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    QList<QAction*> items;
    for (QAction* a : menuBar()->actions())
        if (a->menu())
            collectItems(a->menu(), items);
    for (const QAction* a : items) {
        if (!a->isEnabled() || a->shortcut().isEmpty() || a->shortcut() != pressed)
            continue;
        // Cut, Copy, Paste and Select All act on the focused field as its own keys do: those keys
        // stay the field's. Undo and Redo are the field's own while an entry is being typed in it,
        // and the document's otherwise.
        switch (itemCode(a)) {
        case code::UNDO:
        case code::REDO:
            return fieldBeingTyped() == nullptr;
        case code::CCUT:
        case code::COPY:
        case code::PSTE:
        case code::SALL:
            return false;
        default:
            return true;
        }
    }
    return false;
}

QAction* AmortivaWindow::action(std::uint32_t c) const {
    for (QAction* a : findChildren<QAction*>())
        if (itemCode(a) == c)
            return a;
    return nullptr;
}

QMenu* AmortivaWindow::menu(const char* name) const {
    return findChild<QMenu*>(QString::fromLatin1(name));
}

QWidget* AmortivaWindow::editFocus() const {
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() == this && focus != menuBar())
        return focus;
    // The menu bar takes the keyboard while it is walked with Alt; the commands are for the view
    // that had it before.
    return lastFocus_ && lastFocus_->window() == this ? lastFocus_.data() : nullptr;
}

void AmortivaWindow::MenusBeginning() {
    updateUndoItems();
    QWidget* focus = editFocus();
    if (!focus) {
        for (QAction* item : {cutItem_, copyItem_, pasteItem_})
            item->setEnabled(false);
        return;
    }
    if (table_ && (focus == table_ || table_->isAncestorOf(focus))) {
        const bool selected = table_->selectionModel() && table_->selectionModel()->hasSelection();
        cutItem_->setEnabled(false);
        copyItem_->setEnabled(selected);
        pasteItem_->setEnabled(false);
        return;
    }
    bool hasSelection = false, editable = false;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        hasSelection = line->hasSelectedText();
        editable = !line->isReadOnly();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        hasSelection = plain->textCursor().hasSelection();
        editable = !plain->isReadOnly();
    } else if (auto* rich = qobject_cast<QTextEdit*>(focus)) {
        hasSelection = rich->textCursor().hasSelection();
        editable = !rich->isReadOnly();
    } else {
        // Nothing here to cut, copy or paste.
        for (QAction* item : {cutItem_, copyItem_, pasteItem_})
            item->setEnabled(false);
        return;
    }
    if (!hasSelection) {
        cutItem_->setEnabled(false);
        copyItem_->setEnabled(false);
    } else {
        cutItem_->setEnabled(editable);
        copyItem_->setEnabled(true);
    }
    const QClipboard* clip = QGuiApplication::clipboard();
    pasteItem_->setEnabled(editable && clip && !clip->text().isEmpty());
}

void AmortivaWindow::SwapMenuMark(QMenu* m, std::uint32_t c) {
    QAction* before = nullptr;
    QAction* after = nullptr;
    for (QAction* a : m->actions()) {
        if (a->isChecked())
            before = a;
        if (itemCode(a) == c)
            after = a;
    }
    if (before)
        before->setChecked(false);
    if (after)
        after->setChecked(true);
    if (before != after) {
        // A setting the user chose is a change to the document like any entry; bringing the
        // menus in line with the settings is none.
        if (!replayingSettings_ && !opening_)
            SetLoanModified(true);
        else if (HasSaveDestination())
            saveItem_->setEnabled(true);
        // A method or an unknown the plans cannot take is said at once.
        updateEntryState();
        if (doc_.AutoCalculate && calculable())
            Amortize(doc_.TableCalculate);
    }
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
}

// ---------------------------------------------------------------------------------------------
// Command handling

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
                code::LSen, code::PSen});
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
        addAll(&AmortivaWindow::windowCommand, {code::Zoom, code::MWch, code::STea, code::STca,
                                                code::STia, code::STes, code::STcs, code::STis});
        addAll(&AmortivaWindow::helpCommand, {code::MHto});
        addAll(&AmortivaWindow::documentNotice,
               {code::LOmo, code::EFup, amortiva::code::NMme, amortiva::code::DMme, code::OLco});
        addAll(&AmortivaWindow::paymentTabCommand, {code::PSio, code::PSef, code::PSas, code::PSfp,
                                                    code::PSre, code::PSps, code::PSsp});
        addAll(&AmortivaWindow::analysisTabCommand,
               {code::AMep, code::AMdc, code::AMlc, code::AMre});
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
        if (commitTypedEntry() && (scheduleCurrent_ || !calculable()))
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
        setScheduleCurrent(false);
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
        // closing asks. The Analysis tab's models and "Index Adjustment Interval:" are kept
        // nowhere.
        if (const auto* field = amortiva::messageSource<amortiva::TextControl>(message);
            field && !opening_ &&
            (loanBox_->isAncestorOf(field) || paymentBox_->isAncestorOf(field) ||
             interestBox_->isAncestorOf(field) || field->GetMessage().what == code::ATen))
            SetLoanModified(true);
        break;
    case code::OLco:
        loanModified_ = false;
        setWindowModified(false);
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
    setScheduleCurrent(false);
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
    setScheduleCurrent(false);
    enableAndRecalculate();
    if (doc_.Rates.adjustable != before.adjustable)
        recordPlans(tr("Interest Pattern"), doc_.Payments, before);
}

void AmortivaWindow::recordPlans(const QString& what, const amortiva::PaymentPlan& payments,
                                 const amortiva::RatePlan& rates) {
    auto restore = [this](const amortiva::PaymentPlan& p, const amortiva::RatePlan& r) {
        // As a document shows its plans, then taken as the tabs' own changes are.
        paymentBox_->SetPlan(p);
        interestBox_->SetPlan(r);
        readPlans();
        setScheduleCurrent(false);
        enableAndRecalculate();
    };
    recordUndo(
        what, [restore, payments, rates] { restore(payments, rates); },
        [restore, p = doc_.Payments, r = doc_.Rates] { restore(p, r); });
}

void AmortivaWindow::planEntry(Message& message) {
    if (opening_)
        return;
    auto* field = amortiva::messageSource<amortiva::NumberInputControl>(message);
    const std::optional<FieldState> before = typedBefore(field, message);
    if (field)
        field->SetProblem(amortiva::formFieldProblem(field));
    readPlans();
    setScheduleCurrent(false);
    enableAndRecalculate();
    recordEntry(field, before);
}

void AmortivaWindow::readPlans() {
    doc_.Payments = paymentBox_->GetPlan();
    interestBox_->GetPlan(doc_.Rates);
    analysisBox_->GetRateIndex(doc_.Rates);
}

void AmortivaWindow::showPlans() {
    paymentBox_->SetPlan(doc_.Payments);
    interestBox_->SetPlan(doc_.Rates);
    analysisBox_->SetRateIndex(doc_.Rates);
}

// The Analysis tab's pattern menus: the tab handles them.
void AmortivaWindow::analysisTabCommand(Message& message) {
    amortiva::PostMessage(analysisBox_, message);
}

namespace {

// The fields of the tabs whose entries the document keeps: the Loan tab's, the Payment tab's,
// the Interest tab's and the Analysis tab's rate index.
QList<amortiva::TextControl*> planFields(QWidget* payment, QWidget* interest, QWidget* analysis) {
    QList<amortiva::TextControl*> fields;
    for (QWidget* box : {payment, interest, analysis})
        for (amortiva::TextControl* field : box->findChildren<amortiva::TextControl*>()) {
            const std::uint32_t what = field->GetMessage().what;
            if (what == code::PTen || what == code::ITen || what == code::ATen)
                fields.append(field);
        }
    return fields;
}

QString bareLabel(const amortiva::TextControl* field) {
    QString label = field ? field->Label() : QString();
    if (label.endsWith(u':'))
        label.chop(1);
    return label;
}

} // namespace

bool AmortivaWindow::calculable() const {
    if (!doc_.canCalculate() || !doc_.planProblem().empty())
        return false;
    // A field that shows a refused entry keeps the loan from being computed even where the
    // document took its bit back from the value it still holds (a date or the prepaid days
    // re-checked when the other date changes): the schedule must be of what the fields show.
    for (QWidget* box : {static_cast<QWidget*>(loanBox_), static_cast<QWidget*>(paymentBox_),
                         static_cast<QWidget*>(interestBox_), static_cast<QWidget*>(analysisBox_)})
        for (const amortiva::TextControl* field : box->findChildren<amortiva::TextControl*>())
            if (!field->Problem().isEmpty())
                return false;
    return true;
}

QStringList AmortivaWindow::entryProblems() const {
    QStringList problems;
    for (std::uint32_t c : {code::LBen, code::ARen, code::PPen, code::NPen, code::POen, code::EBen,
                            code::LSen, code::PSen, code::PIen}) {
        const amortiva::TextControl* field = loanBox_->numberField(c);
        if (!field)
            field = loanBox_->dateField(c);
        if ((doc_.LoanCalculateFlag & amortiva::entryBit(c)) && field && field->Problem().isEmpty())
            continue;
        QString text = QStringLiteral("\"%1\"").arg(bareLabel(field));
        if (field && !field->Problem().isEmpty())
            text += QStringLiteral(" (%1)").arg(field->Problem());
        problems << text;
    }
    bool planTold = false;
    const QString plan = QString::fromStdString(doc_.planProblem());
    for (const amortiva::TextControl* field : planFields(paymentBox_, interestBox_, analysisBox_))
        if (!field->Problem().isEmpty()) {
            problems << QStringLiteral("\"%1\" (%2)").arg(bareLabel(field), field->Problem());
            planTold = planTold || field->Problem() == plan;
        }
    if (!plan.isEmpty() && !planTold)
        problems << plan;
    return problems;
}

void AmortivaWindow::updateEntryState() {
    // A date or the prepaid days the document took again (the dates put back in order) shows no
    // problem, as long as the field shows an entry and not refused text.
    for (std::uint32_t c : {code::LSen, code::PSen, code::PIen}) {
        if (!(doc_.LoanCalculateFlag & amortiva::entryBit(c)))
            continue;
        if (amortiva::DateInputControl* date = loanBox_->dateField(c)) {
            if (date->GetValue() == amortiva::DateStatus::Ok)
                date->SetProblem({});
        } else if (amortiva::NumberInputControl* number = loanBox_->numberField(c);
                   number && number->HoldsOnlyANumber()) {
            number->SetProblem({});
        }
    }
    // The plan field the engine's reason begins with ("Number Per Level must be ...") carries
    // the reason too, so the frame shows where to mend it.
    const QString plan = QString::fromStdString(doc_.planProblem());
    amortiva::TextControl* named = nullptr;
    if (!plan.isEmpty())
        for (amortiva::TextControl* field : planFields(paymentBox_, interestBox_, analysisBox_)) {
            const QString label = bareLabel(field);
            if (plan.startsWith(label) && plan.size() > label.size() &&
                !plan.at(label.size()).isLetterOrNumber()) {
                named = field;
                break;
            }
        }
    // A series that starts after the last payment is mended at its start.
    if (!named && plan.startsWith(QStringLiteral("The series starts")))
        named = paymentBox_->startingPeriod();
    if (planMarked_ && (planMarked_ != named || planMarkedText_ != plan) &&
        planMarked_->Problem() == planMarkedText_)
        planMarked_->SetProblem({});
    planMarked_ = nullptr;
    if (named && (named->Problem().isEmpty() || named->Problem() == plan)) {
        named->SetProblem(plan);
        planMarked_ = named;
        planMarkedText_ = plan;
    }

    const bool can = calculable();
    loanBox_->SetCalculateEnabled(can);
    calcNowItem_->setEnabled(can);
    const QStringList problems = can ? QStringList() : entryProblems();
    QPushButton* button = loanBox_->calculateButton();
    button->setToolTip(can ? tr("Solves the loan for its unknown and builds the schedule.")
                           : tr("Calculate waits for acceptable values in these entries: %1")
                                 .arg(problems.join(QStringLiteral("; "))));
    calcNowItem_->setToolTip(button->toolTip());

    // The status strip tells only of what the user entered: entries still at a new document's
    // values are named by the tooltip alone.
    QStringList shown;
    const QList<amortiva::TextControl*> loanFields =
        loanBox_->findChildren<amortiva::TextControl*>();
    for (QList<amortiva::TextControl*> fields :
         {loanFields, planFields(paymentBox_, interestBox_, analysisBox_)})
        for (const amortiva::TextControl* field : fields)
            if (field == planMarked_)
                shown << plan; // the engine's reason names the field itself
            else if (!field->Problem().isEmpty())
                shown << QStringLiteral("%1: %2").arg(bareLabel(field), field->Problem());
    if (!plan.isEmpty() && !planMarked_)
        shown << plan;
    entryMessage_->setText(shown.join(u'\n'));
    updateStatusStrip();
}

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

void AmortivaWindow::enableAndRecalculate() {
    // Calculation is offered only while every entry holds an acceptable value, so Calculate never
    // solves with a value other than the one on screen.
    updateEntryState();
    if (calculable() && doc_.AutoCalculate)
        Amortize(doc_.TableCalculate);
}

void AmortivaWindow::numberEntry(Message& message) {
    // The document reader restores every value itself; a field that fires while it works only
    // repeats a stored value with fewer digits.
    if (opening_)
        return;
    setScheduleCurrent(false);
    amortiva::NumberInputControl* field = loanBox_->numberField(message.what);
    auto* source = amortiva::messageSource<amortiva::NumberInputControl>(message);
    // The unknown's field holds no entry; it only shows the solved value.
    if (!field || (source && source != field) || field->lineEdit()->isReadOnly())
        return;
    const std::optional<FieldState> before = typedBefore(field, message);
    // A figure the program showed (a solved value) is entered whole, not as shown.
    const amortiva::NumberValue value = field->EnteredValue();
    // Pasted text can hold what typing cannot; "7,5" must not count as 7.
    if (!field->HoldsOnlyANumber()) {
        doc_.refuseEntry(message.what);
        field->SetProblem(field->NotANumberText());
        showAlert(QStringLiteral("EntryAlert"), field->NotANumberText());
        enableAndRecalculate();
        recordEntry(field, before);
        return;
    }
    const bool whole = message.what == code::NPen || message.what == code::PIen;
    const double number = whole ? double(value.i) : value.d;
    // The document applies the same validators as the field; a refusal clears the entry's bit.
    // A value beyond the top of the entry's range (a pasted "inf" among them) is explained.
    const DocumentState::Entry entry = doc_.enterNumber(message.what, number);
    const QString range = QString::fromStdString(amortiva::entryRangeMessage(message.what));
    bool released = false;
    message.FindBool("released", &released);
    switch (entry) {
    case DocumentState::Entry::Accepted:
        field->SetProblem({});
        // Shown as the field shows its figures: amounts with three decimals, the rate with six.
        field->SetValue(number, message.what == code::ARen ? 6 : 3);
        break;
    case DocumentState::Entry::Rejected:
        // The 0 a field given back by the unknown shows is no entry of the user's yet: it waits,
        // as a new document's empty entries do, unmarked.
        field->SetProblem(released && number == 0 ? QString() : range);
        break;
    case DocumentState::Entry::TooManyPayments:
        field->SetProblem(tr("A schedule holds at most %1 payments.").arg(loan::kMaxPayments));
        showAlert(QStringLiteral("EntryAlert"), field->Problem());
        break;
    case DocumentState::Entry::OutOfRange:
        field->SetProblem(range);
        showAlert(QStringLiteral("EntryAlert"), range);
        break;
    }
    enableAndRecalculate();
    recordEntry(field, before);
}

void AmortivaWindow::dateEntry(Message& message) {
    bool valid = false;
    std::int32_t value = 0;
    message.FindBool("valid", &valid);
    message.FindInt32("value", &value);
    setScheduleCurrent(false);
    const std::int32_t paymentStart = doc_.PaymentStartdate;
    amortiva::DateInputControl* field = loanBox_->dateField(message.what);
    const std::optional<FieldState> before = typedBefore(field, message);
    doc_.enterDate(message.what, value, valid);
    if (field) {
        if (!valid)
            field->SetProblem(
                tr("\"%1\" is no date of the calendar: write MM/DD/CCYY.").arg(field->Text()));
        else if (!(doc_.LoanCalculateFlag & amortiva::entryBit(message.what)))
            field->SetProblem(tr("The first payment cannot come before the loan starts."));
    }
    showFollowedPaymentStart(paymentStart);
    enableAndRecalculate();
    recordEntry(field, before);
}

void AmortivaWindow::showFollowedPaymentStart(std::int32_t before) {
    // The default payment start moves with the loan start and the payment frequency.
    if (doc_.PaymentStartdate == before)
        return;
    loanBox_->paymentStartDate()->SetValue(doc_.PaymentStartdate);
    updateEntryState();
}

QMenu* AmortivaWindow::choiceMenu(std::uint32_t c) const {
    amortiva::ChoiceGroup group;
    if (!amortiva::findChoice(c, &group))
        return nullptr;
    switch (group) {
    case amortiva::ChoiceGroup::Method:
        return computeMethodMenu_;
    case amortiva::ChoiceGroup::Compounding:
        return compoundMenu_;
    case amortiva::ChoiceGroup::PaymentFrequency:
        return paymentMenu_;
    case amortiva::ChoiceGroup::Basis:
        return basisMenu_;
    }
    return nullptr;
}

std::uint32_t AmortivaWindow::settingInEffect(std::uint32_t c) const {
    // Read from the document: a menu's marks are flipped by the click before its command arrives.
    if (amortiva::findUnknown(c)) {
        for (const amortiva::UnknownChoice& u : amortiva::unknownChoices())
            if (u.solveFlag == doc_.loan.unknown())
                return u.code;
        return 0;
    }
    amortiva::ChoiceGroup group;
    if (!amortiva::findChoice(c, &group))
        return 0;
    const std::array<std::uint32_t, 4> codes = doc_.settingCodes();
    switch (group) {
    case amortiva::ChoiceGroup::Basis:
        return codes[0];
    case amortiva::ChoiceGroup::Method:
        return codes[1];
    case amortiva::ChoiceGroup::Compounding:
        return codes[2];
    case amortiva::ChoiceGroup::PaymentFrequency:
        return codes[3];
    }
    return 0;
}

void AmortivaWindow::applyChoice(std::uint32_t c) {
    amortiva::ChoiceGroup group;
    const std::int32_t paymentStart = doc_.PaymentStartdate;
    const amortiva::Choice* item = doc_.applyChoice(c, &group);
    if (!item)
        return;
    setScheduleCurrent(false);
    showFollowedPaymentStart(paymentStart);
    QMenu* m = choiceMenu(c);
    std::uint32_t boxCode = 0;
    switch (group) {
    case amortiva::ChoiceGroup::Method:
        boxCode = code::SBme;
        break;
    case amortiva::ChoiceGroup::Compounding:
        boxCode = code::SBco;
        break;
    case amortiva::ChoiceGroup::PaymentFrequency:
        boxCode = code::SBpa;
        break;
    case amortiva::ChoiceGroup::Basis:
        boxCode = code::SBba;
        break;
    }
    Message box(boxCode);
    box.AddString("boxsetting", QString::fromLatin1(item->boxSetting));
    amortiva::PostMessage(statusBox_, box);
    statusBox_->MarkChoice(c);
    SwapMenuMark(m, c);
}

void AmortivaWindow::applyUnknown(std::uint32_t c) {
    SwapMenuMark(unknownMenu_, c);
    const DocumentState::UnknownChange change = doc_.applyUnknown(c);
    if (!change.changed)
        return;
    setScheduleCurrent(false);
    loanBox_->SetSolveFor(std::uint32_t(change.previousFlag), false);
    loanBox_->SetSolveFor(std::uint32_t(change.newFlag), true);
    updateEntryState();
}

void AmortivaWindow::clipboard(std::uint32_t c) {
    QWidget* focus = editFocus();
    if (!focus)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        c == code::CCUT ? line->cut() : c == code::COPY ? line->copy() : line->paste();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        c == code::CCUT ? plain->cut() : c == code::COPY ? plain->copy() : plain->paste();
    } else if (table_ && focus == table_) {
        if (c == code::COPY)
            table_->Copy();
    }
}

// ---------------------------------------------------------------------------------------------
// Undo and Redo

AmortivaWindow::FieldState AmortivaWindow::fieldState(amortiva::TextControl* field,
                                                      const QString& text) {
    FieldState state{text, std::nullopt};
    if (auto* number = qobject_cast<amortiva::NumberInputControl*>(field))
        state.value = number->ValueOfText(text);
    return state;
}

std::optional<AmortivaWindow::FieldState>
AmortivaWindow::typedBefore(amortiva::TextControl* field, const Message& message) {
    bool typed = false;
    QString previous;
    if (!field || message.FindBool("typed", &typed) != amortiva::Status::Ok || !typed ||
        message.FindString("previous", &previous) != amortiva::Status::Ok)
        return std::nullopt;
    return fieldState(field, previous);
}

void AmortivaWindow::recordEntry(amortiva::TextControl* field,
                                 const std::optional<FieldState>& before) {
    if (!field || !before)
        return;
    const FieldState after = fieldState(field, field->Text());
    // "300000" taken and shown as "300000.000" is the same entry.
    const auto* number = qobject_cast<amortiva::NumberInputControl*>(field);
    const bool same =
        before->text == after.text ||
        (number && (number->IsInteger() ? before->value->i == after.value->i
                                        : before->value->d == after.value->d));
    if (same)
        return;
    // Found again by its tab and name when undone: a Payment tab series makes its fields anew.
    QPointer<QWidget> box;
    for (QWidget* tab : {static_cast<QWidget*>(loanBox_), static_cast<QWidget*>(paymentBox_),
                         static_cast<QWidget*>(interestBox_), static_cast<QWidget*>(analysisBox_)})
        if (tab->isAncestorOf(field))
            box = tab;
    const QString name = field->objectName();
    auto find = [box, name] {
        return box ? box->findChild<amortiva::TextControl*>(name) : nullptr;
    };
    recordUndo(
        bareLabel(field), [this, find, was = *before] { restoreEntry(find(), was); },
        [this, find, after] { restoreEntry(find(), after); });
}

void AmortivaWindow::recordSetting(const QString& what, std::uint32_t before,
                                   std::uint32_t after) {
    recordUndo(what, [this, before] { dispatch(before); }, [this, after] { dispatch(after); });
}

void AmortivaWindow::recordUndo(const QString& what, std::function<void()> undo,
                                std::function<void()> redo) {
    // Undo and Redo themselves, the menus brought in line and a document being read change
    // nothing the user did.
    if (undoing_ || replayingSettings_ || opening_)
        return;
    undoStack_->push(new ChangeCommand(what, std::move(undo), std::move(redo)));
}

void AmortivaWindow::restoreEntry(amortiva::TextControl* field, const FieldState& state) {
    if (!field)
        return; // a field its tab has made anew since
    if (auto* number = qobject_cast<amortiva::NumberInputControl*>(field); number && state.value)
        number->ShowValue(*state.value, state.text);
    else
        field->SetText(state.text);
    if (std::optional<Message> entry = field->EntryMessage())
        MessageReceived(*entry);
}

void AmortivaWindow::dispatch(std::uint32_t c) {
    Message m(c);
    MessageReceived(m);
}

QWidget* AmortivaWindow::fieldBeingTyped() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        const auto* field = qobject_cast<const amortiva::TextControl*>(line->parentWidget());
        return field && field->HasPendingEntry() ? line : nullptr;
    }
    // The notes of the Lender and Borrower tabs keep their own history.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus); plain && !plain->isReadOnly())
        return plain;
    return nullptr;
}

void AmortivaWindow::updateUndoItems() {
    if (QWidget* typing = fieldBeingTyped()) {
        bool canUndo = false, canRedo = false;
        if (auto* line = qobject_cast<QLineEdit*>(typing)) {
            canUndo = line->isUndoAvailable();
            canRedo = line->isRedoAvailable();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(typing)) {
            canUndo = plain->document()->isUndoAvailable();
            canRedo = plain->document()->isRedoAvailable();
        }
        undoItem_->setText(QStringLiteral("&Undo"));
        redoItem_->setText(QStringLiteral("&Redo"));
        undoItem_->setEnabled(canUndo);
        redoItem_->setEnabled(canRedo);
        return;
    }
    auto label = [](const QString& verb, const QString& what) {
        return what.isEmpty() ? verb : verb + QLatin1Char(' ') + what;
    };
    undoItem_->setText(label(QStringLiteral("&Undo"), undoStack_->undoText()));
    redoItem_->setText(label(QStringLiteral("&Redo"), undoStack_->redoText()));
    undoItem_->setEnabled(undoStack_->canUndo());
    redoItem_->setEnabled(undoStack_->canRedo());
}

void AmortivaWindow::undoCommand(Message& message) {
    const bool undo = message.what == code::UNDO;
    if (QWidget* typing = fieldBeingTyped()) {
        QMetaObject::invokeMethod(typing, undo ? "undo" : "redo");
        return;
    }
    if (undo ? !undoStack_->canUndo() : !undoStack_->canRedo())
        return;
    undoing_ = true;
    undo ? undoStack_->undo() : undoStack_->redo();
    undoing_ = false;
    // A change like any other: nothing tells that the document is back as it was saved (its
    // Lender and Borrower texts and page settings have no undo).
    SetLoanModified(true);
    updateUndoItems();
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

// ---------------------------------------------------------------------------------------------
// Computation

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

void AmortivaWindow::setScheduleCurrent(bool current) {
    // Whether the charts, the summary and the schedule look current follows what they were
    // computed from (showWhetherResultsAreCurrent).
    scheduleCurrent_ = current;
}

void AmortivaWindow::ShowCharts(bool charts) {
    QWidget* shown = charts ? static_cast<QWidget*>(chartView_) : table_;
    const bool hadFocus = scheduleArea_->currentWidget()->hasFocus();
    scheduleArea_->setCurrentWidget(shown);
    chartItem_->setChecked(charts);
    if (hadFocus)
        shown->setFocus();
}

void AmortivaWindow::Amortize(bool fill) {
    // A calculation of these very entries is under way already.
    if (const DocumentState* running = computation_->request();
        running && computation_->requestFill() == fill && inputsOf(*running) == currentInputs())
        return;
    computation_->start(doc_, fill);
    cancelCalcItem_->setEnabled(true);
    showWhetherResultsAreCurrent();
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
        if (!needsCurrent || scheduleCurrent_)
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
    openedUncalculated_ = false;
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
    if (!scheduleRows_.empty())
        table_->AddList(&scheduleRows_);
    scheduleItemCount_ = table_->FullListCountItems();
    chartView_->setData(amortiva::loanChartData(done.values, result.annualRates,
                                                done.request.Payments, done.request.Rates));

    // Current only with the rows the schedule switch now asks for.
    setScheduleCurrent(solved && ofPresentEntries && done.fill == doc_.TableCalculate);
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
    const bool outdated = resultsOutdated_ =
        openedUncalculated_ ||
        (changed && (resultsOutdated_ || !calculatingThese || !calculationProgress_->isHidden()));
    if (openedUncalculated_) {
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
}

bool AmortivaWindow::commitTypedEntry() {
    // The entry is handled here and now, so the command that asked goes on with it.
    auto commit = [this](amortiva::TextControl* field, auto handle) {
        if (!field->HasPendingEntry())
            return false;
        std::optional<Message> entry = field->EntryMessage();
        if (!entry)
            return false;
        entry->AddBool("typed", true);
        entry->AddString("previous", field->MarkEntryCommitted());
        (this->*handle)(*entry);
        SetLoanModified(true);
        return true;
    };
    for (amortiva::TextControl* field : loanBox_->findChildren<amortiva::TextControl*>())
        if (commit(field, &AmortivaWindow::entryCommand))
            return true;
    for (amortiva::TextControl* field : planFields(paymentBox_, interestBox_, analysisBox_))
        if (commit(field, &AmortivaWindow::planEntry))
            return true;
    // A Lender or Borrower field still being typed in: the document holds what the field shows,
    // so the text only has to count as a change.
    for (QWidget* box : {static_cast<QWidget*>(lenderBox_), static_cast<QWidget*>(borrowerBox_)}) {
        if (!box)
            continue;
        for (amortiva::TextControl* field : box->findChildren<amortiva::TextControl*>()) {
            if (!field->HasPendingEntry())
                continue;
            field->MarkEntryCommitted();
            SetLoanModified(true);
            return true;
        }
    }
    return false;
}

AmortivaWindow::ScheduleState AmortivaWindow::EnsureCurrentSchedule(const QString& command,
                                                                    std::function<void()> retry) {
    // The export and copy commands the table handles come here without this window's
    // MessageReceived, which would show what a committed entry makes of the results.
    if (commitTypedEntry())
        showWhetherResultsAreCurrent();
    if (scheduleCurrent_)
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

void AmortivaWindow::Arrange(std::int32_t mode) {
    table_->Arrange(mode, scheduleItemCount_);
}

// ---------------------------------------------------------------------------------------------
// Closing, placement, help

bool AmortivaWindow::HasSaveDestination() const {
    return saveMessage_.what == code::SAVE || !fileRef_.isEmpty();
}

void AmortivaWindow::SetLoanModified(bool modified) {
    loanModified_ = modified;
    setWindowModified(modified);
    if (HasSaveDestination() || !modified)
        updateSaveItem();
}

void AmortivaWindow::updateSaveItem() {
    saveItem_->setEnabled(!HasSaveDestination() || loanModified_);
}

void AmortivaWindow::setDocumentTitle(const QString& name) {
    documentTitle_ = name;
    setProperty("documentTitle", name);
    // "[*]" is where the title shows the modified state; one in the name itself is doubled.
    QString title = name;
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(title + QLatin1String("[*]"));
}

bool AmortivaWindow::QuitRequested() {
    // An entry still being typed is a change like any other: closing asks about it.
    if (!closing_)
        commitTypedEntry();
    if (!loanModified_)
        return true;
    // One question per window: asking to close again while it is up brings it forward, with the
    // document it asks about.
    if (savePrompt_) {
        showWithPrompt();
        return false;
    }
    // Ask without blocking: the document stays usable while the question is up.
    const QString text =
        QStringLiteral("Save changes to \"%1\" before closing?").arg(documentTitle_);
    auto* prompt =
        new QMessageBox(QMessageBox::Information, QString(), text, QMessageBox::NoButton, this);
    savePrompt_ = prompt;
    prompt->setObjectName(QStringLiteral("SavePrompt"));
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    prompt->setWindowModality(Qt::NonModal);
    QAbstractButton* dontSave =
        prompt->addButton(QStringLiteral("Don't save"), QMessageBox::DestructiveRole);
    QAbstractButton* cancel = prompt->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QAbstractButton* save = prompt->addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    prompt->setDefaultButton(qobject_cast<QPushButton*>(save));
    connect(prompt, &QMessageBox::buttonClicked, this,
            [this, dontSave, cancel, save](QAbstractButton* clicked) {
                amortiva::ApplicationShell* shell = amortiva::ApplicationShell::instance();
                if (clicked == dontSave) {
                    const bool quitting = shell && shell->IsQuitInProgress();
                    Quit();
                    if (quitting)
                        amortiva::PostMessage(QCoreApplication::instance(),
                                              Message(code::QuitRequested));
                } else if (clicked == cancel) {
                    if (shell)
                        shell->CancelQuitProcess();
                } else if (clicked == save) {
                    // A document that has a file, from opening or from Save As, saves to it.
                    quitAfterSave_ = true;
                    amortiva::PostMessage(this,
                                          Message(HasSaveDestination() ? code::MFsv : code::MFsa));
                }
            });
    showWithPrompt();
    return false;
}

void AmortivaWindow::showWithPrompt() {
    // A quit asks the windows in turn, whichever is in front: each question comes over the
    // document it is about.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    savePrompt_->show();
    savePrompt_->raise();
    savePrompt_->activateWindow();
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
    const std::optional<QString> failure = print.Print(
        ScheduleLoan(), ScheduleRows(), chartView_->data(), DocumentTitle(), scheduleSummary_);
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
