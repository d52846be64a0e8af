// The preferences window: opened from a document window's "Preferences", its outline, the box
// retitled by the panel picked, the buttons that do nothing and "Cancel", which closes it.
#include <QtCore/QPointer>
#include <QtTest/QtTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>

#include "app/AmortivaApp.h"
#include "app/PrefWindow.h"
#include "codes/CommandCodes.h"
#include "window/AmortivaWindow.h"

using amortiva::PrefWindow;

namespace {

QList<PrefWindow*> prefWindows() {
    QList<PrefWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* pref = qobject_cast<PrefWindow*>(w); pref && pref->isVisible())
            found.append(pref);
    return found;
}

// Clicks an outline item as a person would.
void pick(PrefWindow* w, const QString& label) {
    QTreeWidgetItem* item = w->outline()->item(label);
    QVERIFY2(item, qPrintable(label));
    QTest::mouseClick(w->outline()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      w->outline()->visualItemRect(item).center());
    QCoreApplication::processEvents();
}

QString selection(PrefWindow* w) {
    const QList<QTreeWidgetItem*> items = w->outline()->selectedItems();
    return items.isEmpty() ? QString() : items.front()->text(0);
}

} // namespace

class PrefWindowTest : public QObject {
    Q_OBJECT

    // A preferences window opened from a document window's Edit menu.
    PrefWindow* open() {
        if (!document_)
            document_ = AmortivaApp::instance()->OpenNewDocument();
        document_->action(amortiva::code::MEpr)->trigger();
        if (!QTest::qWaitFor([] { return prefWindows().size() == 1; }))
            return nullptr;
        PrefWindow* w = prefWindows().front();
        return QTest::qWaitForWindowExposed(w) ? w : nullptr;
    }

    QPointer<AmortivaWindow> document_;

private slots:
    void cleanup() {
        for (PrefWindow* w : prefWindows())
            w->close();
        QTRY_VERIFY(prefWindows().isEmpty());
    }

    void frame_data() {
        QTest::addColumn<QRect>("asking");
        QTest::addColumn<QRect>("frame");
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
        QCOMPARE(w->windowModality(), Qt::ApplicationModal);
        QCOMPARE(w->pos(), amortiva::prefWindowFrame(document_->frameGeometry()).topLeft());
        QCOMPARE(w->minimumSize(), w->maximumSize());
        QVERIFY(w->width() >= 490 && w->height() >= 275);
        QVERIFY(
            !(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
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
        int previousRight = -1;
        for (int k = 0; k < names.size(); ++k) {
            auto* b = w->findChild<QPushButton*>(names[k]);
            QVERIFY(b);
            QCOMPARE(b->text(), labels[k]);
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
        QCoreApplication::processEvents();
        QCOMPARE(w->panelBox()->title(), QStringLiteral("Rounding"));
    }

    void buttonChangesNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::newRow("Factory Settings") << QStringLiteral("PactSettings");
        QTest::newRow("Revert Panel") << QStringLiteral("RevertPanel");
        QTest::newRow("Save") << QStringLiteral("SaveButton");
    }
    void buttonChangesNothing() {
        QFETCH(QString, button);
        QPointer<PrefWindow> w = open();
        QVERIFY(w);
        pick(w, QStringLiteral("Default Lender"));
        QTRY_COMPARE(w->panelBox()->title(), QStringLiteral("Default Lender"));
        QTest::mouseClick(w->findChild<QPushButton*>(button), Qt::LeftButton);
        QTest::qWait(0);
        QCoreApplication::processEvents();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->panelBox()->title(), QStringLiteral("Default Lender"));
        QCOMPARE(selection(w), QStringLiteral("Default Lender"));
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
        QCOMPARE(again->panelBox()->title(), QStringLiteral("Styling"));
        QVERIFY(again->outline()->selectedItems().isEmpty());
    }

    void closeBoxCloses() {
        QPointer<PrefWindow> w = open();
        QVERIFY(w);
        QVERIFY(w->windowFlags() & Qt::WindowCloseButtonHint);
        w->close();
        QTRY_VERIFY(w.isNull());
    }
};

int main(int argc, char** argv) {
    AmortivaApp app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    PrefWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_PrefWindow.moc"
