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
        QTest::mouseClick(f.field->TextView(), Qt::LeftButton);
        QVERIFY(opened);
        test::drainMessages();
        QCOMPARE(f.window.codes(), posted);
        // The owner changes the text, not the menu.
        QCOMPARE(f.field->Text(), QStringLiteral("Method = Actuarial"));
        QVERIFY(!f.field->TextView()->hasFocus());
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

    void theFieldIsNeitherEditableNorFocusable() {
        Fixture f;
        QVERIFY(f.window.showActive());
        QVERIFY(f.field->TextView()->isReadOnly());
        QCOMPARE(f.field->TextView()->focusPolicy(), Qt::NoFocus);
        QVERIFY(!f.field->LabelView()->isVisible());
    }
};

QTEST_MAIN(TestPopTextControl)
#include "test_PopTextControl.moc"
