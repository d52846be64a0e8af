// Tests of the pop-up field: a click opens its menu; a choice posts the item's message to the
// window exactly once, a dismissal posts nothing, and the field itself never edits or selects.
#include "input/PopTextControl.h"

#include <QtGui/QAction>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

#include "InputTestSupport.h"
#include "platform/MenuItems.h"

using namespace amortiva;
using amortiva::test::RecordingWindow;

class TestPopTextControl : public QObject {
    Q_OBJECT

private:
    struct Fixture {
        RecordingWindow window;
        PopTextControl* field;
        Fixture() {
            auto* menu = new QMenu;
            menu->setObjectName(QStringLiteral("Method"));
            AddMessageItem(menu, QStringLiteral("Actuarial"), Message(code::SMac));
            AddMessageItem(menu, QStringLiteral("U.S. Rule"), Message(code::SMsi));
            // An item may carry its code as data() instead.
            QAction* rule78 = menu->addAction(QStringLiteral("Rule of 78"));
            rule78->setObjectName(QStringLiteral("Rule of 78"));
            rule78->setData(QVariant::fromValue(uint(code::SM78)));
            menu->addAction(QStringLiteral("No message"))->setObjectName(QStringLiteral("None"));
            field =
                new PopTextControl(QStringLiteral("MethodField"), QString(),
                                   QStringLiteral("Method = Actuarial"), Message(), menu, &window);
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(field);
        }
    };

private slots:
    void clickPostsTheChosenItemOnce_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QList<std::uint32_t>>("posted");
        QTest::newRow("Actuarial") << "Actuarial" << QList<std::uint32_t>{code::SMac};
        QTest::newRow("U.S. Rule") << "U.S. Rule" << QList<std::uint32_t>{code::SMsi};
        QTest::newRow("code as data") << "Rule of 78" << QList<std::uint32_t>{code::SM78};
        QTest::newRow("item without a message") << "No message" << QList<std::uint32_t>{};
        QTest::newRow("dismissed") << "" << QList<std::uint32_t>{};
    }

    void clickPostsTheChosenItemOnce() {
        QFETCH(QString, item);
        QFETCH(QList<std::uint32_t>, posted);
        Fixture f;
        QVERIFY(f.window.showActive());

        bool opened = false;
        test::answerNextMenu([&](QMenu* menu) {
            opened = menu == f.field->Menu();
            if (item.isEmpty())
                test::dismissMenu(menu);
            else
                test::chooseItem(menu, item);
        });
        // The only field of the window has the focus from the start; a click does not change it.
        const bool focused = f.field->TextView()->hasFocus();
        QTest::mouseClick(f.field->TextView(), Qt::LeftButton);
        QVERIFY(opened);
        test::drainMessages();
        QCOMPARE(f.window.codes(), posted);
        // The owner changes the text, not the menu.
        QCOMPARE(f.field->Text(), QStringLiteral("Method = Actuarial"));
        QCOMPARE(f.field->TextView()->hasFocus(), focused);
        QVERIFY(!f.field->TextView()->hasSelectedText());
    }

    void aChoiceIsMarked() {
        Fixture f;
        QVERIFY(f.window.showActive());
        for (const QString& item : {QStringLiteral("U.S. Rule"), QStringLiteral("Actuarial")}) {
            test::answerNextMenu([&](QMenu* menu) { test::chooseItem(menu, item); });
            QTest::mouseClick(f.field->TextView(), Qt::LeftButton);
            QVERIFY(FindMarked(f.field->Menu()));
            QCOMPARE(FindMarked(f.field->Menu())->text(), item);
        }
    }

    // Not editable, and focused by Tab only (a click opens the menu without taking the focus).
    void theFieldIsNotEditableAndTabReachesIt() {
        Fixture f;
        QVERIFY(f.window.showActive());
        QVERIFY(f.field->TextView()->isReadOnly());
        QCOMPARE(f.field->TextView()->focusPolicy(), Qt::TabFocus);
        QVERIFY(!f.field->LabelView()->isVisible());
    }

    // With the focus, Space, Enter, Down and Alt+Down open the menu; a letter does not.
    void keysOpenTheMenu_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("opens");
        QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << true;
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << true;
        QTest::newRow("Down") << int(Qt::Key_Down) << int(Qt::NoModifier) << true;
        QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
        QTest::newRow("a letter") << int(Qt::Key_A) << int(Qt::NoModifier) << false;
    }
    void keysOpenTheMenu() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, opens);
        Fixture f;
        QVERIFY(f.window.showActive());
        f.field->TextView()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(f.field->TextView()->hasFocus());
        bool opened = false;
        test::answerNextMenu([&](QMenu* menu) {
            opened = menu == f.field->Menu();
            test::chooseItem(menu, QStringLiteral("U.S. Rule"));
        });
        QTest::keyClick(f.field->TextView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        test::drainMessages();
        QCOMPARE(opened, opens);
        QCOMPARE(f.window.codes(),
                 opens ? QList<std::uint32_t>{code::SMsi} : QList<std::uint32_t>{});
        // The answer waiting for a menu that never opened.
        for (QTimer* answer : qApp->findChildren<QTimer*>(QStringLiteral("MenuAnswer")))
            delete answer;
    }
};

QTEST_MAIN(TestPopTextControl)
#include "test_PopTextControl.moc"
