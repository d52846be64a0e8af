// The document window's menus as a keyboard user meets them: shortcuts that act from every
// field, radio marks on the current choices, mnemonics, the list of open windows, recent
// documents, and where the file dialogs open.
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtGui/QActionGroup>
#include <QtGui/QClipboard>
#include <QtTest/QtTest>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>

#include "../input/InputTestSupport.h"
#include "WindowDriving.h"
#include "app/AmortivaApp.h"
#include "codes/CommandCodes.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "input/PopTextControl.h"
#include "platform/MenuItems.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindow.h"
#include "window/LoanStatusBox.h"
#include "window/Preferences.h"

using namespace amortiva;
using namespace windowtest;

namespace {

// What a line edit does with Ctrl+U and Ctrl+E on Linux desktops (Qt's X11, GNOME and KDE key
// schemes: delete the whole line, go to its end). The offscreen platform's scheme has neither,
// so the tests give a field these keys the way the desktop does.
class DesktopLineKeys : public QObject {
public:
    explicit DesktopLineKeys(QLineEdit* edit) : QObject(edit), edit_(edit) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::ShortcutOverride && e->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->modifiers() != Qt::ControlModifier ||
            (key->key() != Qt::Key_U && key->key() != Qt::Key_E))
            return false;
        if (e->type() == QEvent::ShortcutOverride) {
            e->accept();
            return true;
        }
        if (key->key() == Qt::Key_U)
            edit_->clear();
        else
            edit_->end(false);
        return true;
    }

private:
    QLineEdit* edit_;
};

QStringList actionCodes(const QMenu* menu, bool checkedOnly) {
    QStringList codes;
    for (QAction* a : menu->actions())
        if (!checkedOnly || a->isChecked())
            if (const std::optional<Message> m = ItemMessage(a))
                codes << QString::fromStdString(codeText(m->what));
    return codes;
}

QString mnemonicOf(const QString& label) {
    const QKeySequence key = QKeySequence::mnemonic(label);
    return key.isEmpty() ? QString() : key.toString();
}

QList<QAction*> itemsNamed(const QMenu* menu, const QString& name) {
    QList<QAction*> found;
    for (QAction* a : menu->actions())
        if (a->objectName() == name)
            found << a;
    return found;
}

QFileDialog* shownDialog(const QString& name) {
    for (QWidget* t : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(t); d && d->objectName() == name && d->isVisible())
            return d;
    return nullptr;
}

} // namespace

class WindowMenusTest : public QObject {
    Q_OBJECT

    AmortivaWindow* newWindow() {
        auto* w = AmortivaApp::instance()->OpenNewDocument();
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
        return w;
    }
    AmortivaWindow* mortgage() {
        AmortivaWindow* w = newWindow();
        enter(w->loanBox()->loanBalance(), "100000");
        enter(w->loanBox()->annualRate(), "7.5");
        enter(w->loanBox()->numberOfPayments(), "24");
        return w;
    }
    static Message saveRequest(const QString& directory, const QString& name) {
        Message m(code::SAVE);
        m.AddRef("directory", directory);
        m.AddString("name", name);
        return m;
    }

private slots:
    void initTestCase() { QSettings().clear(); }
    void cleanup() {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* w = qobject_cast<AmortivaWindow*>(t)) {
                w->state().AutoCalculate = false;
                w->Quit();
            }
        settle();
        QSettings().clear();
    }

    // Ctrl+U and Ctrl+E are menu shortcuts; a field that has them as editing keys must not
    // swallow them.
    void menuShortcutsActFromAField() {
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        choose(w, code::STca);
        QVERIFY(!w->table()->IsExpanded(0));
        QLineEdit* field = w->loanBox()->annualRate()->lineEdit();
        new DesktopLineKeys(field);
        field->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(field));
        const QString before = field->text();

        QTest::keyClick(field, Qt::Key_U, Qt::ControlModifier);
        settle();
        QVERIFY(w->state().AutoCalculate);
        QVERIFY(w->action(code::MCau)->isChecked());
        QCOMPARE(field->text(), before);

        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        settle();
        QVERIFY(w->table()->IsExpanded(0));
        QCOMPARE(field->text(), before);

        QTest::keyClick(field, Qt::Key_T, Qt::ControlModifier);
        settle();
        QVERIFY(!w->action(code::MCta)->isChecked());
    }

    // The keys whose menu item does what the field's own key does stay the field's: its undo
    // knows what was typed, which the window's "Undo" does not.
    void editingKeysStayWithTheField() {
        AmortivaWindow* w = newWindow();
        QLineEdit* field = w->loanBox()->loanBalance()->lineEdit();
        field->setFocus();
        const QString before = field->text();
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClicks(field, "1");
        QVERIFY(field->text() != before);
        QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(field->text(), before);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), before);
    }

    void choiceMenusAreRadioMenusMarkedInANewDocument_data() {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("marked");
        QTest::newRow("method") << "ComputeMethodMenu"
                                << "SMac";
        QTest::newRow("unknown") << "UnknownValueMenu"
                                 << "SUpa";
        QTest::newRow("compounding") << "CompoundFrequencyMenu"
                                     << "COmo";
        QTest::newRow("payments") << "PaymentFrequencyMenu"
                                  << "PAmo";
        QTest::newRow("basis") << "DayCountBasisMenu"
                               << "D365";
    }
    void choiceMenusAreRadioMenusMarkedInANewDocument() {
        QFETCH(QString, menu);
        QFETCH(QString, marked);
        AmortivaWindow* w = newWindow();
        QMenu* m = w->menu(menu.toLatin1().constData());
        QVERIFY(m);
        QCOMPARE(actionCodes(m, true), QStringList{marked});
        for (QAction* a : m->actions()) {
            QVERIFY(a->actionGroup());
            QVERIFY(a->actionGroup()->isExclusive());
        }
    }

    void statusPopUpsMarkTheCurrentSetting() {
        AmortivaWindow* w = newWindow();
        const QStringList initial{"SMac", "COmo", "PAmo", "D365"};
        for (int k = 0; k < 4; ++k) {
            QMenu* popUp = w->statusBox()->popUp(k);
            QCOMPARE(actionCodes(popUp, true), QStringList{initial[k]});
            for (QAction* a : popUp->actions())
                QVERIFY(a->actionGroup() && a->actionGroup()->isExclusive());
        }
        // A choice from the Compute menu moves the pop-up's mark too.
        choose(w, code::COwe);
        choose(w, code::D360);
        QCOMPARE(actionCodes(w->statusBox()->popUp(1), true), QStringList{"COwe"});
        QCOMPARE(actionCodes(w->statusBox()->popUp(3), true), QStringList{"D360"});
        QCOMPARE(actionCodes(w->menu("CompoundFrequencyMenu"), true), QStringList{"COwe"});
    }

    // Tab goes through the status strip's four pop-ups too; Space opens the one it is on.
    void tabReachesTheStatusPopUps() {
        AmortivaWindow* w = newWindow();
        QWidget* start = QApplication::focusWidget();
        QVERIFY(start);
        QList<QWidget*> reached;
        for (int k = 0; k < 100; ++k) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* now = QApplication::focusWidget();
            if (!now || now == start || reached.contains(now))
                break;
            reached << now;
        }
        for (int k = 0; k < 4; ++k)
            QVERIFY2(reached.contains(w->statusBox()->field(k)->TextView()),
                     qPrintable(w->statusBox()->field(k)->Text()));
        QLineEdit* method = w->statusBox()->field(0)->TextView();
        method->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(method->hasFocus());
        test::answerNextMenu(
            [](QMenu* menu) { test::chooseItem(menu, QStringLiteral("Rule of 78")); });
        QTest::keyClick(method, Qt::Key_Space);
        settle();
        QTRY_VERIFY(w->action(code::SM78)->isChecked());
        QTRY_COMPARE(w->statusBox()->field(0)->Text(), QStringLiteral("Method = Rule of 78"));
    }

    void choosingMovesTheOneMark() {
        AmortivaWindow* w = mortgage();
        choose(w, code::SUar);
        QCOMPARE(actionCodes(w->menu("UnknownValueMenu"), true), QStringList{"SUar"});
        // The marked item chosen again stays the one marked, and is no change.
        Message opened(code::OLco);
        w->MessageReceived(opened);
        settle();
        choose(w, code::SUar);
        QCOMPARE(actionCodes(w->menu("UnknownValueMenu"), true), QStringList{"SUar"});
        choose(w, code::SM78);
        choose(w, code::SM78);
        QCOMPARE(actionCodes(w->menu("ComputeMethodMenu"), true), QStringList{"SM78"});
    }

    void anOpenedDocumentMarksItsUnknown() {
        QTemporaryDir dir;
        AmortivaWindow* w = mortgage();
        choose(w, code::SUpp);
        enter(w->loanBox()->periodicPayment(), "5000");
        QVERIFY(w->SaveLoan(saveRequest(dir.path(), "term.amortiva")));
        AmortivaWindow* r = AmortivaApp::instance()->OpenNewDocument(dir.filePath("term.amortiva"));
        settle();
        QCOMPARE(actionCodes(r->menu("UnknownValueMenu"), true), QStringList{"SUpp"});
    }

    void menusHaveDistinctMnemonics() {
        AmortivaWindow* w = newWindow();
        QStringList titles;
        QList<QMenu*> menus;
        for (QAction* a : w->menuBar()->actions()) {
            QVERIFY2(!mnemonicOf(a->text()).isEmpty(), qPrintable(a->text()));
            QVERIFY2(!titles.contains(mnemonicOf(a->text())), qPrintable(a->text()));
            titles << mnemonicOf(a->text());
            if (a->menu())
                menus << a->menu();
        }
        QCOMPARE(titles.first(), QKeySequence(Qt::ALT | Qt::Key_F).toString());
        // Within each menu, no two items share a letter. The Compute menu's submenus give every
        // choice a letter.
        const QStringList everyItemLettered{"ComputeMethodMenu", "UnknownValueMenu",
                                            "CompoundFrequencyMenu", "PaymentFrequencyMenu",
                                            "DayCountBasisMenu"};
        QStringList letteredSeen;
        while (!menus.isEmpty()) {
            QMenu* m = menus.takeFirst();
            QStringList letters;
            if (everyItemLettered.contains(m->objectName()))
                letteredSeen << m->objectName();
            for (QAction* a : m->actions()) {
                if (a->menu())
                    menus << a->menu();
                const QString letter = mnemonicOf(a->text());
                if (everyItemLettered.contains(m->objectName()) && !a->isSeparator())
                    QVERIFY2(!letter.isEmpty(), qPrintable(m->title() + " " + a->text()));
                if (letter.isEmpty())
                    continue;
                QVERIFY2(!letters.contains(letter), qPrintable(m->title() + " " + a->text()));
                letters << letter;
            }
        }
        letteredSeen.sort();
        QStringList expected = everyItemLettered;
        expected.sort();
        QCOMPARE(letteredSeen, expected);
    }

    // Edit > Copy from the menu bar copies the rows selected in the table, however the menu is
    // opened; with no row selected it is disabled.
    void copyFromTheMenuBarCopiesTheSelectedRows_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("menu opened with Alt") << true;
        QTest::newRow("menu opened with the mouse") << false;
    }
    void copyFromTheMenuBarCopiesTheSelectedRows() {
        QFETCH(bool, byKeyboard);
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        AmortizeTableView* table = w->table();
        QTRY_VERIFY(table->CountItems() > 3);
        table->setFocus();
        QTRY_VERIFY(table->hasFocus());
        table->Select(1, 2);
        // What the table's own Copy puts on the clipboard.
        table->Copy();
        const QString expected = QGuiApplication::clipboard()->text();
        QCOMPARE(expected.count(u'\n'), 2);
        QGuiApplication::clipboard()->clear();

        QMenu* edit = w->menu("EditMenu");
        QAction* copy = w->action(code::COPY);
        auto openEdit = [&] {
            if (byKeyboard) {
                // Alt alone gives the menu bar the keyboard; E opens the Edit menu.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
                QTest::keyClick(w->menuBar(), Qt::Key_E);
            } else {
                QTest::mouseClick(w->menuBar(), Qt::LeftButton, {},
                                  w->menuBar()->actionGeometry(edit->menuAction()).center());
            }
            QTRY_VERIFY(edit->isVisible());
        };
        openEdit();
        QVERIFY(copy->isEnabled());
        copy->trigger();
        edit->close();
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), expected);
        QCOMPARE(table->CurrentSelection(), (std::vector<std::int32_t>{1, 2}));

        if (byKeyboard)
            QTest::keyClick(w->menuBar(), Qt::Key_Escape);
        table->setFocus();
        table->DeselectAll();
        openEdit();
        QVERIFY(!copy->isEnabled());
        edit->close();
    }

    void altLetterOpensItsMenuFromAField() {
        AmortivaWindow* w = newWindow();
        QLineEdit* field = w->loanBox()->loanBalance()->lineEdit();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_C, Qt::AltModifier);
        QMenu* compute = w->menu("ComputeMenu");
        QTRY_VERIFY(compute->isVisible());
        QTest::keyClick(compute, Qt::Key_Escape);
        QTest::keyClick(w->menuBar(), Qt::Key_Escape);
        QTRY_VERIFY(!compute->isVisible());
    }

    void windowMenuListsAndActivatesTheOpenWindows() {
        AmortivaWindow* a = newWindow();
        AmortivaWindow* b = newWindow();
        AmortivaWindow* c = newWindow();
        QMenu* menu = a->menu("WindowMenu");
        emit menu->aboutToShow();
        QList<QAction*> items = itemsNamed(menu, "WindowListItem");
        QCOMPARE(items.size(), 3);
        // Numbered, after everything else the menu holds, the asking window marked.
        QCOMPARE(menu->actions().last(), items.last());
        QStringList labels;
        for (QAction* item : items)
            labels << item->text();
        QCOMPARE(labels, (QStringList{"&1 " + a->DocumentTitle(), "&2 " + b->DocumentTitle(),
                                      "&3 " + c->DocumentTitle()}));
        QVERIFY(items[0]->isChecked());
        QVERIFY(!items[1]->isChecked() && !items[2]->isChecked());
        QVERIFY(items[0]->actionGroup() && items[0]->actionGroup()->isExclusive());

        items[1]->trigger();
        QTRY_VERIFY(b->isActiveWindow());

        c->Quit();
        settle();
        emit menu->aboutToShow();
        QCOMPARE(itemsNamed(menu, "WindowListItem").size(), 2);
    }

    // The list of open windows marks the documents with changes not yet saved, as their title
    // bars do.
    void windowMenuMarksUnsavedDocuments() {
        AmortivaWindow* saved = newWindow();
        AmortivaWindow* changed = mortgage();
        QVERIFY(changed->LoanModified());
        saved->SetLoanModified(false);
        QMenu* menu = saved->menu("WindowMenu");
        emit menu->aboutToShow();
        QList<QAction*> items = itemsNamed(menu, "WindowListItem");
        QCOMPARE(items.size(), 2);
        QCOMPARE(items[0]->text(), "&1 " + saved->DocumentTitle());
        QCOMPARE(items[1]->text(), "&2 " + changed->DocumentTitle() + " *");
        changed->SetLoanModified(false);
        emit menu->aboutToShow();
        items = itemsNamed(menu, "WindowListItem");
        QCOMPARE(items[1]->text(), "&2 " + changed->DocumentTitle());
    }

    // Export proposes the document's name and what the file holds, not the document's suffix.
    void exportProposesTheDocumentsName_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<std::uint32_t>("format");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("untitled") << QString() << code::MFec << "%1 schedule.csv";
        QTest::newRow("saved, comma")
            << "Home Loan.amortiva" << code::MFec << "Home Loan schedule.csv";
        QTest::newRow("saved, tab") << "rates.v2.amortiva" << code::MFet << "rates.v2 schedule.txt";
    }
    void exportProposesTheDocumentsName() {
        QFETCH(QString, saved);
        QFETCH(std::uint32_t, format);
        QFETCH(QString, proposed);
        QTemporaryDir dir;
        AmortivaWindow* w = mortgage();
        choose(w, code::MCca);
        if (!saved.isEmpty())
            QVERIFY(w->SaveLoan(saveRequest(dir.path(), saved)));
        else
            proposed = proposed.arg(w->DocumentTitle());
        choose(w, format);
        QFileDialog* panel = nullptr;
        QTRY_VERIFY((panel = shownDialog("ExportPanel")));
        QCOMPARE(QFileInfo(panel->selectedFiles().value(0)).fileName(), proposed);
        panel->reject();
        settle();
    }

    void openRecentListsTheLastTenDocuments() {
        QTemporaryDir dir;
        AmortivaWindow* w = mortgage();
        QMenu* recent = w->menu("OpenRecentMenu");
        emit w->menu("FileMenu")->aboutToShow();
        QVERIFY(!recent->menuAction()->isEnabled());
        QStringList saved;
        for (int k = 0; k < 12; ++k) {
            const QString name = QStringLiteral("loan%1.amortiva").arg(k);
            QVERIFY(w->SaveLoan(saveRequest(dir.path(), name)));
            saved.prepend(QFileInfo(dir.filePath(name)).canonicalFilePath());
        }
        QCOMPARE(recentDocuments(), saved.mid(0, 10));
        emit w->menu("FileMenu")->aboutToShow();
        QVERIFY(recent->menuAction()->isEnabled());
        const QList<QAction*> items = itemsNamed(recent, "RecentItem");
        QCOMPARE(items.size(), 10);
        QCOMPARE(items.first()->text(), "&1 " + QDir::toNativeSeparators(saved.first()));

        // Chosen, a document opens in a window of its own.
        const int before = AmortivaApp::instance()->RegisteredWindowCount();
        items[3]->trigger();
        QTRY_COMPARE(AmortivaApp::instance()->RegisteredWindowCount(), before + 1);
        QCOMPARE(AmortivaApp::instance()->LastWindow()->FileRef(), saved[3]);
        // Opening it put it at the top.
        QCOMPARE(recentDocuments().first(), saved[3]);

        QList<QAction*> clear = itemsNamed(recent, "ClearRecentItem");
        QCOMPARE(clear.size(), 1);
        clear.first()->trigger();
        QVERIFY(recentDocuments().isEmpty());
        emit w->menu("FileMenu")->aboutToShow();
        QVERIFY(!recent->menuAction()->isEnabled());
    }

    void aRecentDocumentThatIsGoneIsReportedAndDropped() {
        QTemporaryDir dir;
        AmortivaWindow* w = mortgage();
        QVERIFY(w->SaveLoan(saveRequest(dir.path(), "gone.amortiva")));
        QVERIFY(w->SaveLoan(saveRequest(dir.path(), "kept.amortiva")));
        QVERIFY(QFile::remove(dir.filePath("gone.amortiva")));
        emit w->menu("FileMenu")->aboutToShow();
        const QList<QAction*> items = itemsNamed(w->menu("OpenRecentMenu"), "RecentItem");
        QCOMPARE(items.size(), 2);
        const int before = AmortivaApp::instance()->RegisteredWindowCount();
        items[1]->trigger();
        QMessageBox* alert = nullptr;
        QTRY_VERIFY((alert = w->findChild<QMessageBox*>("RecentAlert")));
        QCOMPARE(alert->icon(), QMessageBox::Warning);
        QVERIFY(alert->text().contains("gone.amortiva"));
        QCOMPARE(recentDocuments().size(), 1);
        QVERIFY(recentDocuments().first().endsWith("kept.amortiva"));
        settle();
        QCOMPARE(AmortivaApp::instance()->RegisteredWindowCount(), before);
    }

    // File dialogs belong to their window and open in its document's folder, else in the folder
    // a file was last chosen in.
    void fileDialogsOpenInTheDocumentsFolderElseTheLastOne() {
        QTemporaryDir docs, other;
        AmortivaWindow* w = mortgage();
        Message saved = saveRequest(docs.path(), "here.amortiva");
        w->MessageReceived(saved);
        QVERIFY(!w->LoanModified());

        choose(w, code::MFsa);
        QFileDialog* save = w->SavePanel();
        QTRY_VERIFY(save && save->isVisible());
        QCOMPARE(save->parentWidget(), static_cast<QWidget*>(w));
        QCOMPARE(QFileInfo(save->directory().path()).canonicalFilePath(),
                 QFileInfo(docs.path()).canonicalFilePath());
        save->reject();

        choose(w, code::MFop);
        QFileDialog* open = AmortivaApp::instance()->OpenPanel();
        QTRY_VERIFY(open && open->isVisible());
        QCOMPARE(open->parentWidget(), static_cast<QWidget*>(w));
        QCOMPARE(QFileInfo(open->directory().path()).canonicalFilePath(),
                 QFileInfo(docs.path()).canonicalFilePath());
        open->reject();

        choose(w, code::MFec);
        QFileDialog* exportPanel = nullptr;
        QTRY_VERIFY((exportPanel = shownDialog("ExportPanel")));
        QCOMPARE(exportPanel->parentWidget(), static_cast<QWidget*>(w));
        QCOMPARE(QFileInfo(exportPanel->directory().path()).canonicalFilePath(),
                 QFileInfo(docs.path()).canonicalFilePath());
        // Exported elsewhere: that folder is the last one used.
        exportPanel->setDirectory(other.path());
        exportPanel->findChild<QLineEdit*>("fileNameEdit")->setText("out.csv");
        static_cast<QDialog*>(exportPanel)->accept();
        QTRY_VERIFY(QFile::exists(other.filePath("out.csv")));

        // A new document has no folder of its own: its panels open where a file was last chosen.
        AmortivaWindow* fresh = newWindow();
        choose(fresh, code::MFsa);
        QFileDialog* freshSave = fresh->SavePanel();
        QTRY_VERIFY(freshSave && freshSave->isVisible());
        QCOMPARE(QFileInfo(freshSave->directory().path()).canonicalFilePath(),
                 QFileInfo(other.path()).canonicalFilePath());
        freshSave->reject();
        choose(fresh, code::MFop);
        QTRY_VERIFY(AmortivaApp::instance()->OpenPanel()->isVisible());
        QCOMPARE(AmortivaApp::instance()->OpenPanel()->parentWidget(),
                 static_cast<QWidget*>(fresh));
        QCOMPARE(
            QFileInfo(AmortivaApp::instance()->OpenPanel()->directory().path()).canonicalFilePath(),
            QFileInfo(other.path()).canonicalFilePath());
        AmortivaApp::instance()->OpenPanel()->reject();
    }
};

int main(int argc, char** argv) {
    // Never the user's own settings: CTest gives every run a configuration folder of its own.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        QStandardPaths::setTestModeEnabled(true);
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    WindowMenusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_WindowMenus.moc"
