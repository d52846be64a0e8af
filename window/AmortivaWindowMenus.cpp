// The menus of the document window: building them, bringing them up to date as they open, the
// Window list and Open Recent, and the menu shortcuts that reach past a focused field.
#include "window/AmortivaWindow.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QActionGroup>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>

#include "codes/CommandCodes.h"
#include "input/InputCodes.h"
#include "platform/MenuItems.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindowParts.h"
#include "window/Preferences.h"

using amortiva::Message;
namespace code = amortiva::code;

namespace {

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

} // namespace

namespace amortiva::windowparts {

// A menu item's label as a sentence names it: "Auto Calculate" for "&Auto Calculate…".
QString plainLabel(QString label) {
    label.remove(QLatin1Char('&'));
    if (label.endsWith(QChar(0x2026)))
        label.chop(1);
    return label;
}

} // namespace amortiva::windowparts

namespace {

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

namespace amortiva {

// Makes the items and menus of one document window's menu bar.
class MenuBuilder {
public:
    // Where a chosen item's message goes.
    enum class Target { Window, App, Table };

    // `table` is where the window keeps its schedule table, made after the menus.
    MenuBuilder(AmortivaWindow* window, AmortizeTableView* const* table)
        : window_(window), table_(table) {}

    // An item of `menu` that carries `c` (its object name the code's text), with Ctrl and `key`
    // as its shortcut when given.
    QAction* item(QMenu* menu, const QString& label, std::uint32_t c, char key = 0,
                  Target target = Target::Window, bool checkable = false) const {
        QAction* a = AddMessageItem(menu, label, Message(c));
        a->setObjectName(QString::fromStdString(codeText(c)));
        if (key)
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(QChar(key).toUpper().unicode())));
        a->setCheckable(checkable);
        // Marks are set by the command handler alone, not by the click itself.
        // The builder is gone by then: the item keeps what it needs.
        PostOnTrigger(a, window_, [window = window_, table = table_, target] {
            return targetObject(target, window, *table);
        });
        return a;
    }
    // A checkable item that carries `c`, with no shortcut.
    QAction* mark(QMenu* menu, const QString& label, std::uint32_t c) const {
        return item(menu, label, c, 0, Target::Window, true);
    }
    QMenu* menu(const QString& title, const char* name) const {
        return named(window_->menuBar()->addMenu(title), name);
    }
    static QMenu* subMenu(QMenu* parent, const QString& title, const char* name) {
        return named(parent->addMenu(title), name);
    }

private:
    static QMenu* named(QMenu* m, const char* name) {
        m->setObjectName(QString::fromLatin1(name));
        return m;
    }
    // The target of a chosen item.
    static QObject* targetObject(Target target, AmortivaWindow* window, QObject* table) {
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

    AmortivaWindow* window_;
    AmortizeTableView* const* table_;
};

} // namespace amortiva

using amortiva::MenuBuilder;
using Target = MenuBuilder::Target;

void AmortivaWindow::SetupMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenuBar"));
    const MenuBuilder build(this, &table_);
    // Labels carry their mnemonics: Alt and the underlined letter opens a menu, the letter alone
    // chooses in an open menu.
    QMenu* file = setupFileMenu(build);
    QMenu* edit = setupEditMenu(build);
    QMenu* compute = setupComputeMenu(build);
    QMenu* window = setupWindowMenu(build);
    QMenu* help = build.menu(tr("&Help"), "HelpMenu");
    build.item(help, QStringLiteral("Amortiva &Topics"), code::MHto, 'H');

    for (QMenu* m : {file, edit, compute, window, help})
        connect(m, &QMenu::aboutToShow, this, [this] { MenusBeginning(); });
    // The window list closes the Window menu, whatever items come before it.
    connect(window, &QMenu::aboutToShow, this, [this] { updateWindowList(); });
    connect(file, &QMenu::aboutToShow, this, [this] { updateRecentMenu(); });
    updateRecentMenu();
    updateSaveItem();
}

QMenu* AmortivaWindow::setupFileMenu(const MenuBuilder& build) {
    QMenu* file = build.menu(tr("&File"), "FileMenu");
    build.item(file, QStringLiteral("&New"), code::MFnw, 'N', Target::App);
    QAction* openItem = build.item(file, QStringLiteral("&Open…"), code::MFop, 'O', Target::App);
    // The application opens the panel for this window, in its document's folder.
    Message openRequest(code::MFop);
    openRequest.AddPointer("window", static_cast<QObject*>(this));
    amortiva::SetItemMessage(openItem, openRequest);
    recentMenu_ = build.subMenu(file, QStringLiteral("Open &Recent"), "OpenRecentMenu");
    file->addSeparator();
    build.item(file, QStringLiteral("&Close"), code::MFcl, 'W');
    saveItem_ = build.item(file, QStringLiteral("&Save"), code::MFsv, 'S');
    build.item(file, QStringLiteral("Save &As…"), code::MFsa);
    file->addSeparator();
    QMenu* exportMenu =
        build.subMenu(file, QStringLiteral("&Export Schedule"), "ExportScheduleMenu");
    build.item(exportMenu, QStringLiteral("&Comma Delimited Text…"), code::MFec, 0, Target::Table);
    build.item(exportMenu, QStringLiteral("&Tab Delimited Text…"), code::MFet, 0, Target::Table);
    build.item(file, QStringLiteral("Export as &Workbook…"), code::MFxl, 0, Target::Table);
    file->addSeparator();
    build.item(file, QStringLiteral("Page Set&up…"), code::MFps);
    build.item(file, QStringLiteral("&Print…"), code::MFpr, 'P');
    file->addSeparator();
    build.item(file, QStringLiteral("A&bout Amortiva…"), code::MFab);
    file->addSeparator();
    build.item(file, QStringLiteral("&Quit"), code::QuitRequested, 'Q', Target::App);
    return file;
}

QMenu* AmortivaWindow::setupEditMenu(const MenuBuilder& build) {
    QMenu* edit = build.menu(tr("&Edit"), "EditMenu");
    undoItem_ = build.item(edit, QStringLiteral("&Undo"), code::UNDO, 'Z');
    redoItem_ = build.item(edit, QStringLiteral("&Redo"), code::REDO);
    redoItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    connect(undoStack_, &QUndoStack::indexChanged, this, [this] { updateUndoItems(); });
    updateUndoItems();
    edit->addSeparator();
    cutItem_ = build.item(edit, QStringLiteral("Cu&t"), code::CCUT, 'X');
    copyItem_ = build.item(edit, QStringLiteral("&Copy"), code::COPY, 'C');
    pasteItem_ = build.item(edit, QStringLiteral("&Paste"), code::PSTE, 'V');
    edit->addSeparator();
    build.item(edit, QStringLiteral("Select &All"), code::SALL, 'A');
    edit->addSeparator();
    build.item(edit, QStringLiteral("Pr&eferences"), code::MEpr);
    return edit;
}

QMenu* AmortivaWindow::setupComputeMenu(const MenuBuilder& build) {
    QMenu* compute = build.menu(tr("&Compute"), "ComputeMenu");
    autoCalcItem_ = build.item(compute, QStringLiteral("&Auto Calculate…"), code::MCau, 'U',
                               Target::Window, true);
    tableCalcItem_ = build.item(compute, QStringLiteral("Amortization &Schedule…"), code::MCta, 'T',
                                Target::Window, true);
    compute->addSeparator();
    calcNowItem_ = build.item(compute, QStringLiteral("&Calculate now…"), code::MCca, '=');
    cancelCalcItem_ = build.item(compute, QStringLiteral("Ca&ncel Calculation"), code::MCcn);
    cancelCalcItem_->setShortcut(QKeySequence(Qt::Key_Escape));
    cancelCalcItem_->setEnabled(false);
    auto choiceMenu = [&build, compute](const QString& title, const char* name,
                                        amortiva::ChoiceGroup group) {
        QMenu* m = build.subMenu(compute, title, name);
        for (const auto& c : amortiva::choices(group))
            build.mark(m, QString::fromLatin1(c.label), c.code);
        return m;
    };
    compute->addSeparator();
    computeMethodMenu_ = choiceMenu(QStringLiteral("Compute &Method"), "ComputeMethodMenu",
                                    amortiva::ChoiceGroup::Method);
    compute->addSeparator();
    unknownMenu_ = build.subMenu(compute, QStringLiteral("&Unknown Value"), "UnknownValueMenu");
    for (const auto& u : amortiva::unknownChoices())
        build.mark(unknownMenu_, QString::fromLatin1(u.label), u.code);
    compute->addSeparator();
    compoundMenu_ = choiceMenu(QStringLiteral("Compound &Frequency"), "CompoundFrequencyMenu",
                               amortiva::ChoiceGroup::Compounding);
    paymentMenu_ = choiceMenu(QStringLiteral("&Payment Frequency"), "PaymentFrequencyMenu",
                              amortiva::ChoiceGroup::PaymentFrequency);
    basisMenu_ = choiceMenu(QStringLiteral("&Day Count Basis"), "DayCountBasisMenu",
                            amortiva::ChoiceGroup::Basis);
    // Choosing the marked item again leaves it marked: the item's trigger puts a flipped mark
    // back (PostOnTrigger).
    for (QMenu* m : {computeMethodMenu_, unknownMenu_, compoundMenu_, paymentMenu_, basisMenu_}) {
        amortiva::MakeRadioItems(m);
        giveMnemonics(m);
    }
    return compute;
}

QMenu* AmortivaWindow::setupWindowMenu(const MenuBuilder& build) {
    QMenu* window = build.menu(tr("&Window"), "WindowMenu");
    windowMenu_ = window;
    build.item(window, QStringLiteral("&Cascade"), code::MWca, 0, Target::App);
    build.item(window, QStringLiteral("&Tile"), code::MWti, 0, Target::App);
    window->addSeparator();
    build.item(window, QStringLiteral("&Zoom"), code::Zoom, 'M');
    window->addSeparator();
    chartItem_ =
        build.item(window, QStringLiteral("C&hart"), code::MWch, 'G', Target::Window, true);
    analysisItem_ =
        build.item(window, QStringLiteral("&Analysis"), code::MWan, 'J', Target::Window, true);
    QMenu* schedule =
        build.subMenu(window, QStringLiteral("Amortization &Schedule"), "ScheduleMenu");
    // Each of expanding, collapsing and inverting the year rows, of all of them or the selected.
    const struct {
        const char* title;
        const char* name;
        std::uint32_t all, selection;
        char key;
    } rowCommands[] = {{"&Expand", "ExpandMenu", code::STea, code::STes, 'E'},
                       {"&Collapse", "CollapseMenu", code::STca, code::STcs, 'L'},
                       {"&Invert", "InvertMenu", code::STia, code::STis, 'I'}};
    for (const auto& r : rowCommands) {
        QMenu* m = build.subMenu(schedule, QString::fromUtf8(r.title), r.name);
        build.item(m, QStringLiteral("&All…"), r.all, r.key);
        build.item(m, QStringLiteral("&Selection…"), r.selection);
    }
    return window;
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
