// The preferences window: opened from a document window's "Preferences", its outline, the box
// showing the panel picked, and what it keeps: the settings new documents start with, the
// schedule's font and thousands separators, stored by "Save", left alone by "Cancel", put back
// by "Revert Panel" and "Factory Settings".
#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtGui/QClipboard>
#include <QtTest/QtTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFontComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>

#include "../window/WindowDriving.h"
#include "app/AmortivaApp.h"
#include "app/PrefWindow.h"
#include "codes/CommandCodes.h"
#include "input/DateInputControl.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "input/PopTextControl.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindow.h"
#include "window/LoanStatusBox.h"
#include "window/Preferences.h"

using amortiva::PrefWindow;

namespace {

// Drives the preferences window by clicks, keys and direct changes to its controls, and compares
// what it shows with what Preferences::load() reads back. open() triggers the command of a shared
// document window and waits for exactly one visible preferences window, so hidden ones are left
// out of this list. init empties the stored settings, and cleanup closes leftover windows and
// empties them again, so no test sees another's values. The window is deleted once closed: tests
// that save or cancel hold it in a QPointer and wait for that to become null.
QList<PrefWindow*> prefWindows() {
    QList<PrefWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* pref = qobject_cast<PrefWindow*>(w); pref && pref->isVisible())
            found.append(pref);
    return found;
}

// Clicks an outline item as a person would.
void pick(PrefWindow* w, const QString& label) {
    // The lookup is by visible label. A failure here leaves only this helper, so the calling test
    // goes on to its own checks.
    QTreeWidgetItem* item = w->outline()->item(label);
    QVERIFY2(item, qPrintable(label));
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the tree itself. The item's group must be expanded for the item to have a place to click.
    QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->outline()->visualItemRect(item).center());
    QCoreApplication::processEvents();
}

void click(PrefWindow* w, const char* button) {
    // The button is found by its object name, not its label, and must exist. After "SaveButton" or
    // "CancelButton" the window may be gone when this returns, so callers must not use w again.
    QTest::mouseClick(w->findChild<QPushButton*>(QString::fromLatin1(button)), Qt::LeftButton);
    QCoreApplication::processEvents();
}

void chooseItem(PrefWindow* w, const char* box, const QString& label) {
    auto* combo = w->findChild<QComboBox*>(QString::fromLatin1(box));
    QVERIFY2(combo, box);
    // findText() gives -1 for a label that is not there, and setting that index would clear the
    // box instead of failing. The combo box need not be on the page shown, which lets tests change
    // several panels without picking them.
    const int index = combo->findText(label);
    QVERIFY2(index >= 0, qPrintable(label));
    combo->setCurrentIndex(index);
}

QString selection(PrefWindow* w) {
    // Nothing is selected in a window just opened, hence the empty string and not a read of the
    // first item.
    const QList<QTreeWidgetItem*> items = w->outline()->selectedItems();
    return items.isEmpty() ? QString() : items.front()->text(0);
}

} // namespace

class PrefWindowTest : public QObject {
    Q_OBJECT

    // A preferences window opened from a document window's Edit menu.
    PrefWindow* open() {
        // The first caller creates the document window and later ones reuse it. The QPointer turns
        // null if that window is deleted, and then a new one is made.
        if (!document_)
            document_ = AmortivaApp::instance()->OpenNewDocument();
        document_->action(amortiva::code::MEpr)->trigger();
        // Two windows fail this as surely as none does. The null pointer after the time runs out
        // is what each caller's QVERIFY catches.
        if (!QTest::qWaitFor([] { return prefWindows().size() == 1; }))
            return nullptr;
        PrefWindow* w = prefWindows().front();
        // Clicks need a window that is laid out and on screen, so the pointer is handed out only
        // after exposure.
        return QTest::qWaitForWindowExposed(w) ? w : nullptr;
    }

    // Shared by the tests and not closed between them, so a loan entered in one test is still
    // there in the next.
    QPointer<AmortivaWindow> document_;

    // Preferences of a user who has set everything once.
    static amortiva::Preferences ownPreferences() {
        amortiva::Preferences p;
        // The method and the day count basis differ from the factory values SMac and D365, so a
        // load that fell back to those would not compare equal to this.
        p.method = amortiva::code::SMsi;
        p.compounding = amortiva::code::COwe;
        p.paymentFrequency = amortiva::code::PAbw;
        p.basis = amortiva::code::D360;
        p.autoCalculate = true;
        p.thousandsSeparators = true;
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPointSize(14);
        // The font is kept as its text form, so comparing preferences compares that string.
        p.tableFont = font.toString();
        return p;
    }

private slots:
    void init() { QSettings().clear(); }
    void cleanup() {
        // A test that fails midway leaves its window open, and open() in the next test would then
        // wait in vain for a count of one.
        for (PrefWindow* w : prefWindows())
            w->close();
        QTRY_VERIFY(prefWindows().isEmpty());
        // Cleared after the windows are closed, so that a value stored during closing would not
        // survive either.
        QSettings().clear();
    }

    void frame_data() {
        QTest::addColumn<QRect>("asking");
        QTest::addColumn<QRect>("frame");
        // The two-point QRect takes its corners inclusively, so the asking window is 716 by 451.
        // The frame expected is offset by 110 and 50 from its top left: 50 + 110 = 160 and 50 + 50
        // = 100. The size stays 490 by 275 however large the asking window is.
        QTest::newRow("new window frame")
            << QRect(QPoint(50, 50), QPoint(765, 500)) << QRect(QPoint(160, 100), QSize(490, 275));
        QTest::newRow("origin") << QRect(0, 0, 10, 10) << QRect(QPoint(110, 50), QSize(490, 275));
    }
    void frame() {
        QFETCH(QRect, asking);
        QFETCH(QRect, frame);
        QCOMPARE(amortiva::prefWindowFrame(asking), frame);
    }

    void opensFromPreferencesCommand() {
        PrefWindow* w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Preferences"));
        // The cast gives both sides of the comparison the same pointer type, which QCOMPARE needs.
        QCOMPARE(w->parentWidget(), static_cast<QWidget*>(document_.data()));
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(w->pos(), amortiva::prefWindowFrame(document_->frameGeometry()).topLeft());
        // Equal minimum and maximum sizes mean the user cannot resize the window. That fixed size
        // may exceed 490 by 275, but must not fall below it.
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(w->width() >= 490 && w->height() >= 275);
        QVERIFY(
            !(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        // The box shows "Styling" although no outline item is selected. Tests of that panel
        // therefore pick another one first.
        QCOMPARE(w->panelBox()->title(), QStringLiteral("Styling"));
        QVERIFY(w->outline()->selectedItems().isEmpty());

        const QStringList names{"BackView",       "PrefListScroller", "PrefListView",
                                "Preference Box", "PactSettings",     "RevertPanel",
                                "CancelButton",   "SaveButton"};
        for (const QString& name : names)
            QVERIFY2(w->findChild<QWidget*>(name), qPrintable(name));
    }

    void outlineHoldsGroupsAndPanels() {
        PrefWindow* w = open();
        QVERIFY(w);
        const QList<QPair<QString, QStringList>> outline{
            {"Application", {"Styling"}},
            {"Computation", {"Rounding", "Input Settings"}},
            {"Window Settings", {"Default Tab", "Default Lender", "Schedule Fields"}},
            {"Report", {"Output Settings", "Report Data"}},
        };
        QTreeWidget* list = w->outline();
        QCOMPARE(list->topLevelItemCount(), outline.size());
        for (int g = 0; g < outline.size(); ++g) {
            QTreeWidgetItem* group = list->topLevelItem(g);
            QCOMPARE(group->text(0), outline[g].first);
            // pick() can click a panel only while its group is open, so the groups have to start
            // expanded.
            QVERIFY(group->isExpanded());
            QStringList panels;
            for (int k = 0; k < group->childCount(); ++k)
                panels << group->child(k)->text(0);
            QCOMPARE(panels, outline[g].second);
        }
    }

    void buttonsInOrder() {
        PrefWindow* w = open();
        QVERIFY(w);
        const QStringList names{"PactSettings", "RevertPanel", "CancelButton", "SaveButton"};
        const QStringList labels{"Factory Settings", "Revert Panel", "Cancel", "Save"};
        // Starting at -1 lets the first button sit at the very left edge, x = 0. Each later one
        // must begin to the right of where the one before it ends, which rules out overlap as well
        // as a wrong order.
        int previousRight = -1;
        for (int k = 0; k < names.size(); ++k) {
            auto* b = w->findChild<QPushButton*>(names[k]);
            QVERIFY(b);
            QCOMPARE(b->text(), labels[k]);
            // Positions are mapped to the window because a button's own coordinates count from its
            // parent, which need not be the window.
            const QRect r(b->mapTo(w, QPoint(0, 0)), b->size());
            QVERIFY(r.left() > previousRight);
            QVERIFY(r.bottom() >
                    w->panelBox()->mapTo(w, QPoint(0, 0)).y() + w->panelBox()->height());
            previousRight = r.right();
        }
    }

    void panelRetitlesBox_data() {
        QTest::addColumn<QString>("panel");
        for (const char* p :
             {"Styling", "Rounding", "Input Settings", "Default Tab", "Default Lender",
              "Schedule Fields", "Output Settings", "Report Data"})
            QTest::newRow(p) << QString::fromLatin1(p);
    }
    void panelRetitlesBox() {
        QFETCH(QString, panel);
        PrefWindow* w = open();
        QVERIFY(w);
        // The box already reads "Styling" on opening, so without this detour the row would pass
        // even if the click did nothing.
        if (panel == QLatin1String("Styling"))
            pick(w, QStringLiteral("Report Data"));
        pick(w, panel);
        QTRY_COMPARE(w->panelBox()->title(), panel);
    }

    void groupKeepsTitle() {
        PrefWindow* w = open();
        QVERIFY(w);
        pick(w, QStringLiteral("Rounding"));
        QTRY_COMPARE(w->panelBox()->title(), QStringLiteral("Rounding"));
        pick(w, QStringLiteral("Computation"));
        QCOMPARE(selection(w), QStringLiteral("Computation"));
        // The title should stay as it is, so a late change gets a chance to arrive before the
        // check; the check alone could pass too soon.
        QCoreApplication::processEvents();
        QCOMPARE(w->panelBox()->title(), QStringLiteral("Rounding"));
    }

    void panelsShowTheirSettings_data() {
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("Input Settings")
            << "Input Settings"
            << QStringList{"DefaultMethod", "DefaultCompounding", "DefaultPaymentFrequency",
                           "DefaultBasis", "DefaultAutoCalculate"};
        QTest::newRow("Styling") << "Styling"
                                 << QStringList{"StandardTableFont", "TableFontFamily",
                                                "TableFontSize"};
        QTest::newRow("Schedule Fields") << "Schedule Fields" << QStringList{"ThousandsSeparators"};
        QTest::newRow("Rounding") << "Rounding" << QStringList{};
    }
    void panelsShowTheirSettings() {
        QFETCH(QString, panel);
        QFETCH(QStringList, controls);
        PrefWindow* w = open();
        QVERIFY(w);
        if (panel == QLatin1String("Styling"))
            pick(w, QStringLiteral("Report Data"));
        pick(w, panel);
        QTRY_COMPARE(w->panelBox()->title(), panel);
        for (const QString& name : controls) {
            // The search starts at the current page, not at the window, so a control that sits on
            // another panel does not count as shown.
            QWidget* control = w->currentPage()->findChild<QWidget*>(name);
            QVERIFY2(control && control->isVisible(), qPrintable(name));
        }
        // An empty list gives the loop above nothing to check, so such a panel is tested for
        // having no check boxes instead.
        if (controls.isEmpty())
            QVERIFY(w->currentPage()->findChildren<QCheckBox*>().isEmpty());
    }

    void aNewWindowShowsTheStoredPreferences() {
        // Stored before the window opens, so that the values shown can only have come from the
        // settings.
        ownPreferences().save();
        PrefWindow* w = open();
        QVERIFY(w);
        QCOMPARE(w->shownPreferences(), ownPreferences());
        QCOMPARE(w->findChild<QComboBox*>("DefaultMethod")->currentText(), QString("U.S. Rule"));
        // A table font of one's own means the standard font is off, and that is what makes the
        // family box usable.
        QVERIFY(!w->findChild<QCheckBox*>("StandardTableFont")->isChecked());
        QVERIFY(w->findChild<QFontComboBox*>("TableFontFamily")->isEnabled());
    }

    void saveKeepsThemAndNewDocumentsStartFromThem() {
        PrefWindow* w = open();
        QVERIFY(w);
        pick(w, QStringLiteral("Input Settings"));
        chooseItem(w, "DefaultMethod", "Rule of 78");
        chooseItem(w, "DefaultCompounding", "Weekly");
        chooseItem(w, "DefaultPaymentFrequency", "Biweekly");
        chooseItem(w, "DefaultBasis", "360");
        w->findChild<QCheckBox*>("DefaultAutoCalculate")->setChecked(true);
        // Saving closes and deletes the window, leaving w dangling. The guard turns null at that
        // moment and so shows that the window is gone.
        QPointer<PrefWindow> guard(w);
        click(w, "SaveButton");
        QTRY_VERIFY(guard.isNull());

        const amortiva::Preferences stored = amortiva::Preferences::load();
        QCOMPARE(stored.method, amortiva::code::SM78);
        QCOMPARE(stored.compounding, amortiva::code::COwe);
        QCOMPARE(stored.paymentFrequency, amortiva::code::PAbw);
        QCOMPARE(stored.basis, amortiva::code::D360);
        QVERIFY(stored.autoCalculate);

        AmortivaWindow* d = AmortivaApp::instance()->OpenNewDocument();
        windowtest::settle();
        // Each label picked is followed through its code to a figure in the document: "Rule of 78"
        // becomes 2, "Weekly" 52 periods a year, "Biweekly" 26 payments a year and "360" the basis
        // 360. Biweekly payments also explain the 14 days between loan start and first payment
        // checked below.
        QCOMPARE(d->state().ComputeMethod, 2);
        QCOMPARE(d->state().loan.CompoundPerYear, 52);
        QCOMPARE(d->state().loan.NPPerYear, 26);
        QCOMPARE(d->state().DayCountBasis, 360);
        QVERIFY(d->state().AutoCalculate);
        for (std::uint32_t c : {amortiva::code::SM78, amortiva::code::COwe, amortiva::code::PAbw,
                                amortiva::code::D360, amortiva::code::MCau})
            QVERIFY(d->action(c)->isChecked());
        QCOMPARE(d->statusBox()->field(0)->Text(), QString("Method = Rule of 78"));
        QCOMPARE(d->statusBox()->field(2)->Text(), QString("Payment Freq. = Biweekly"));
        // The first payment is one payment period after the loan start, on screen too.
        QCOMPARE(d->state().PaymentStartdate, d->state().LoanStartDate + 14);
        QCOMPARE(d->loanBox()->paymentStartDate()->Value(), d->state().PaymentStartdate);
        // A new document is no change until the user makes one.
        QVERIFY(!d->LoanModified());
        d->state().AutoCalculate = false;
        d->Quit();
    }

    void cancelKeepsNothing() {
        ownPreferences().save();
        PrefWindow* w = open();
        QVERIFY(w);
        // Two panels are changed here, so the comparison after "Cancel" would notice a value kept
        // from either of them.
        chooseItem(w, "DefaultMethod", "Actuarial");
        w->findChild<QCheckBox*>("ThousandsSeparators")->setChecked(false);
        QPointer<PrefWindow> guard(w);
        click(w, "CancelButton");
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(amortiva::Preferences::load(), ownPreferences());
        // A second window shows that the discarded choices are not remembered in memory either.
        PrefWindow* again = open();
        QVERIFY(again);
        QCOMPARE(again->shownPreferences(), ownPreferences());
    }

    void revertPanelPutsBackTheShownPanelOnly() {
        ownPreferences().save();
        PrefWindow* w = open();
        QVERIFY(w);
        chooseItem(w, "DefaultMethod", "Actuarial");
        w->findChild<QCheckBox*>("ThousandsSeparators")->setChecked(false);
        pick(w, QStringLiteral("Schedule Fields"));
        // "Revert Panel" acts on the panel shown, so the test waits for the switch; clicking
        // sooner could revert the panel before it.
        QTRY_COMPARE(w->currentPanel(), amortiva::pref::PRsf);
        click(w, "RevertPanel");
        QVERIFY(w->isVisible());
        QVERIFY(w->findChild<QCheckBox*>("ThousandsSeparators")->isChecked());
        // The method chosen on the other panel is still the unsaved one, which proves that the
        // first revert reached no further than its own panel.
        QCOMPARE(w->shownPreferences().method, amortiva::code::SMac);
        pick(w, QStringLiteral("Input Settings"));
        QTRY_COMPARE(w->currentPanel(), amortiva::pref::PRse);
        click(w, "RevertPanel");
        // Full equality holds only now, after both changed panels have been reverted one by one.
        QCOMPARE(w->shownPreferences(), ownPreferences());
    }

    void factorySettingsPutEveryPanelBackUntilSaved() {
        ownPreferences().save();
        PrefWindow* w = open();
        QVERIFY(w);
        // "PactSettings" is the object name of the button labelled "Factory Settings".
        click(w, "PactSettings");
        QVERIFY(w->isVisible());
        QCOMPARE(w->shownPreferences(), amortiva::Preferences::factory());
        QVERIFY(w->findChild<QCheckBox*>("StandardTableFont")->isChecked());
        QVERIFY(!w->findChild<QFontComboBox*>("TableFontFamily")->isEnabled());
        // Nothing is kept until "Save".
        QCOMPARE(amortiva::Preferences::load(), ownPreferences());
        // The guard is set up just before the click that ends the window; the earlier click on
        // "PactSettings" leaves it open.
        QPointer<PrefWindow> guard(w);
        click(w, "SaveButton");
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(amortiva::Preferences::load(), amortiva::Preferences::factory());
    }

    void storedValuesNotUnderstoodTakeTheFactorySettings() {
        QSettings settings;
        // Written to the settings directly, because these texts match no known choice. "sideways"
        // and "361" fall back to SMac and D365, while the valid "weekly" is still read, so one bad
        // value does not spoil the rest.
        settings.setValue("NewDocument/Method", "sideways");
        settings.setValue("NewDocument/DayCountBasis", "361");
        settings.setValue("NewDocument/CompoundFrequency", "weekly");
        settings.sync();
        const amortiva::Preferences p = amortiva::Preferences::load();
        QCOMPARE(p.method, amortiva::code::SMac);
        QCOMPARE(p.basis, amortiva::code::D365);
        QCOMPARE(p.compounding, amortiva::code::COwe);
    }

    // The separators and the font are for the screen: the rows, and so export, clipboard and
    // print, keep their exact text.
    void separatorsAndFontShowInOpenWindowsOnly() {
        if (!document_)
            document_ = AmortivaApp::instance()->OpenNewDocument();
        AmortivaWindow* d = document_;
        windowtest::enter(d->loanBox()->loanBalance(), "250000");
        windowtest::enter(d->loanBox()->annualRate(), "6");
        windowtest::enter(d->loanBox()->numberOfPayments(), "12");
        windowtest::choose(d, amortiva::code::MCca);
        QAbstractItemModel* model = d->table()->model();
        // The schedule is a tree: the payment is the first child of the first top-level row, and
        // column 5 is read from there.
        const QModelIndex firstPayment = model->index(0, 5, model->index(0, 0));
        const QString plain = model->data(firstPayment).toString();
        QVERIFY2(plain.contains("250000.000"), qPrintable(plain));

        // Measured under the old font and without separators, to be compared with the width after
        // saving.
        const int fitting = d->table()->FittingWidth(5);
        PrefWindow* w = open();
        QVERIFY(w);
        w->findChild<QCheckBox*>("ThousandsSeparators")->setChecked(true);
        // The standard font has to be switched off for a size of one's own to take effect.
        w->findChild<QCheckBox*>("StandardTableFont")->setChecked(false);
        w->findChild<QSpinBox*>("TableFontSize")->setValue(17);
        QPointer<PrefWindow> guard(w);
        click(w, "SaveButton");
        QTRY_VERIFY(guard.isNull());

        const QString grouped = model->data(firstPayment).toString();
        QVERIFY2(grouped.contains("250,000.000"), qPrintable(grouped));
        // The comma makes the figure one character longer, "250000.000" being 10 and "250,000.000"
        // 11. Equal lengths therefore mean that a padding space gave way and the columns of text
        // stay aligned.
        QCOMPARE(grouped.size(), plain.size());
        QCOMPARE(d->table()->font().pointSize(), 17);
        // The column is wide enough for the larger font and the separators.
        QVERIFY(d->table()->FittingWidth(5) > fitting);
        // It is not enough that the needed width grows: the column itself must have been widened
        // to match.
        QVERIFY(d->table()->columnWidth(5) >= d->table()->FittingWidth(5));
        QVERIFY(std::string(d->ScheduleRows()[1].cell(3)).find(',') == std::string::npos);
        d->table()->setFocus();
        d->table()->Select(1, 1);
        d->table()->Copy();
        QVERIFY2(QGuiApplication::clipboard()->text().contains("250000.000"),
                 qPrintable(QGuiApplication::clipboard()->text()));
        // The check before this one proves that the row really was copied. By itself, this one
        // would also pass with an empty clipboard.
        QVERIFY(!QGuiApplication::clipboard()->text().contains("250,000"));
        // The summary shows them too; the text the Loan tab keeps is the exact one.
        QVERIFY2(d->loanBox()->infoView()->toPlainText().contains("Amount financed:   250,000.000"),
                 qPrintable(d->loanBox()->infoView()->toPlainText()));
        // InfoText() is the text kept and infoView() the text displayed; only the latter may carry
        // separators.
        QVERIFY(d->loanBox()->InfoText().find("250000.000") != std::string::npos);
        // Recalculated, the figures keep their separators.
        windowtest::choose(d, amortiva::code::MCca);
        QVERIFY(d->loanBox()->infoView()->toPlainText().contains("250,000.000"));
    }

    void cancelClosesAndReopeningShowsStyling() {
        QPointer<PrefWindow> w = open();
        QVERIFY(w);
        pick(w, QStringLiteral("Rounding"));
        QTRY_COMPARE(w->panelBox()->title(), QStringLiteral("Rounding"));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("CancelButton")),
                          Qt::LeftButton);
        QTRY_VERIFY(w.isNull());
        QVERIFY(prefWindows().isEmpty());

        PrefWindow* again = open();
        QVERIFY(again);
        // "Rounding" was the last panel picked, yet the new window begins with "Styling": the
        // choice of panel does not outlive the window.
        QCOMPARE(again->panelBox()->title(), QStringLiteral("Styling"));
        QVERIFY(again->outline()->selectedItems().isEmpty());
    }

    // With the keyboard alone: Escape, wherever the focus is in the window, cancels.
    void escapeCancels_data() {
        QTest::addColumn<QString>("focused");
        // A combo box, a tree and a button each handle some keys themselves, so each could keep
        // Escape from reaching the window.
        QTest::newRow("a choice") << "DefaultMethod";
        QTest::newRow("the outline") << "PrefListView";
        QTest::newRow("a button") << "SaveButton";
    }
    void escapeCancels() {
        QFETCH(QString, focused);
        ownPreferences().save();
        QPointer<PrefWindow> w = open();
        QVERIFY(w);
        pick(w, QStringLiteral("Input Settings"));
        QTRY_COMPARE(w->currentPanel(), amortiva::pref::PRse);
        // An unsaved change is pending, so a window that saved on Escape would fail the comparison
        // at the end.
        chooseItem(w, "DefaultMethod", "Actuarial");
        auto* widget = w->findChild<QWidget*>(focused);
        QVERIFY(widget);
        // A widget takes the keyboard focus only in the active window, so the window is activated
        // before setFocus().
        QApplication::setActiveWindow(w);
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_Escape);
        QTRY_VERIFY(w.isNull());
        QCOMPARE(amortiva::Preferences::load(), ownPreferences());
    }

    void closeBoxCloses() {
        QPointer<PrefWindow> w = open();
        QVERIFY(w);
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        // close() sends the same close event as the title bar's close box. The flag checked above
        // shows that the box is offered.
        w->close();
        QTRY_VERIFY(w.isNull());
    }
};

int main(int argc, char** argv) {
    // Never the user's own settings: CTest gives every run a configuration folder of its own.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        QStandardPaths::setTestModeEnabled(true);
    AmortivaApp app(argc, argv);
    // Font sizes are worked out for 96 dpi whatever the screen reports, which keeps the width
    // checks from depending on the display.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PrefWindowTest test;
    // The number of failed tests becomes the exit status, so 0 means that all of them passed.
    return QTest::qExec(&test, argc, argv);
}

#include "test_PrefWindow.moc"
