// Tests of the date field: overwrite editing with real key presses, parsing into Julian day
// numbers, and what it sends on Enter and on leaving after a change (and nothing else without the
// focus).
#include "input/DateInputControl.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include "InputTestSupport.h"
#include "input/InputCodes.h"

using namespace amortiva;
using amortiva::test::BeepCounter;
using amortiva::test::RecordingWindow;

Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// 1 January 2000 (the Julian day number of the Fliegel and Van Flandern formula).
constexpr std::int32_t kJan1st2000 = 2451545;

} // namespace

class TestDateInputControl : public QObject {
    Q_OBJECT

private:
    struct Fixture {
        RecordingWindow window;
        DateInputControl* field;
        QLineEdit* other;
        explicit Fixture(const QString& text) {
            field = new DateInputControl(QStringLiteral("Date"), QStringLiteral("Loan Start Date:"),
                                         text, Message(code::LSen), nullptr, &window);
            other = new QLineEdit(&window);
            other->setObjectName(QStringLiteral("Other"));
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(field);
            layout->addWidget(other);
        }
        bool focus() {
            if (!window.showActive())
                return false;
            field->TextView()->setFocus();
            return field->TextView()->hasFocus();
        }
    };

    static QList<int> keys(std::initializer_list<int> list) { return QList<int>(list); }

private slots:
    void editing_data() {
        QTest::addColumn<int>("selectionStart");
        QTest::addColumn<int>("selectionLength");
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursorStart");
        QTest::addColumn<int>("cursorLength");
        QTest::addColumn<int>("beeps");

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("digit over the first day digit moves on")
            << 3 << 1 << keys({Qt::Key_1}) << none << "01/11/2000" << 4 << 1 << 0;
        QTest::newRow("then backspace blanks it and moves back")
            << 3 << 1 << keys({Qt::Key_1, Qt::Key_Backspace}) << none << "01/1 /2000" << 3 << 1
            << 0;
        QTest::newRow("backspace on the first month digit stays")
            << 0 << 1 << keys({Qt::Key_Backspace}) << none << " 1/31/2000" << 0 << 1 << 0;
        QTest::newRow("delete on the last year digit stays")
            << 9 << 1 << keys({Qt::Key_Delete}) << none << "01/31/200 " << 9 << 1 << 0;
        QTest::newRow("backspace on a slash blanks nothing")
            << 2 << 1 << keys({Qt::Key_Backspace}) << none << "01/31/2000" << 1 << 1 << 0;
        QTest::newRow("delete over five characters keeps the slashes")
            << 0 << 5 << keys({Qt::Key_Delete}) << none << "  /  /2000" << 0 << 1 << 0;
        QTest::newRow("backspace over all blanks the digits, no cursor")
            << 0 << 10 << keys({Qt::Key_Backspace}) << none << "  /  /    " << 1 << 0 << 0;
        QTest::newRow("digit over a selection replaces its first digit")
            << 6 << 4 << keys({Qt::Key_7}) << none << "01/31/7   " << 7 << 1 << 0;
        QTest::newRow("digit at a caret takes the next digit")
            << 4 << 0 << keys({Qt::Key_7}) << none << "01/37/2000" << 6 << 1 << 0;
        QTest::newRow("digit before a slash skips it")
            << 2 << 0 << keys({Qt::Key_5}) << none << "01/51/2000" << 4 << 1 << 0;
        QTest::newRow("digit at the end takes the last digit")
            << 10 << 0 << keys({Qt::Key_9}) << none << "01/31/2009" << 9 << 1 << 0;
        QTest::newRow("left arrow skips back over the slash")
            << 3 << 1 << keys({Qt::Key_Left}) << none << "01/31/2000" << 1 << 1 << 0;
        QTest::newRow("right arrow goes to the next digit")
            << 3 << 1 << keys({Qt::Key_Right}) << none << "01/31/2000" << 4 << 1 << 0;
        QTest::newRow("home goes to the first digit")
            << 7 << 1 << keys({Qt::Key_Home}) << none << "01/31/2000" << 0 << 1 << 0;
        QTest::newRow("end goes to the last digit")
            << 0 << 1 << keys({Qt::Key_End}) << none << "01/31/2000" << 9 << 1 << 0;
        QTest::newRow("a date of digits only: a new digit every press")
            << 0 << 1 << keys({Qt::Key_1, Qt::Key_2, Qt::Key_2, Qt::Key_5, Qt::Key_1, Qt::Key_9})
            << none << "12/25/1900" << 8 << 1 << 0;
        QTest::newRow("letter refused")
            << 3 << 1 << keys({Qt::Key_A}) << none << "01/31/2000" << 3 << 1 << 1;
        QTest::newRow("slash refused")
            << 3 << 1 << keys({Qt::Key_Slash}) << none << "01/31/2000" << 3 << 1 << 1;
        QTest::newRow("shifted digit refused")
            << 3 << 1 << keys({Qt::Key_4}) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << "01/31/2000" << 3 << 1 << 1;
        QTest::newRow("Alt+digit refused")
            << 3 << 1 << keys({Qt::Key_4}) << Qt::KeyboardModifiers(Qt::AltModifier) << "01/31/2000"
            << 3 << 1 << 1;
        QTest::newRow("Ctrl+A passes and selects all")
            << 3 << 1 << keys({Qt::Key_A}) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << "01/31/2000" << 0 << 10 << 0;
        QTest::newRow("backspace with any modifier still blanks")
            << 4 << 1 << keys({Qt::Key_Backspace}) << Qt::KeyboardModifiers(Qt::ShiftModifier)
            << "01/3 /2000" << 3 << 1 << 0;
    }

    void editing() {
        QFETCH(int, selectionStart);
        QFETCH(int, selectionLength);
        QFETCH(QList<int>, keys);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, text);
        QFETCH(int, cursorStart);
        QFETCH(int, cursorLength);
        QFETCH(int, beeps);

        Fixture f(QStringLiteral("01/31/2000"));
        QVERIFY(f.focus());
        QLineEdit* view = f.field->TextView();
        if (selectionLength > 0)
            view->setSelection(selectionStart, selectionLength);
        else
            view->setCursorPosition(selectionStart);
        BeepCounter counter;
        for (int key : keys)
            QTest::keyClick(view, Qt::Key(key), modifiers);

        QCOMPARE(view->text(), text);
        QCOMPARE(view->text().size(), 10);
        const int start = view->hasSelectedText() ? view->selectionStart() : view->cursorPosition();
        QCOMPARE(start, cursorStart);
        QCOMPARE(int(view->selectedText().size()), cursorLength);
        QCOMPARE(counter.value(), beeps);
    }

    void getValue_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("value");
        QTest::newRow("1 January 2000") << "01/01/2000" << int(DateStatus::Ok) << kJan1st2000;
        QTest::newRow("leap day") << "02/29/2000" << int(DateStatus::Ok) << kJan1st2000 + 59;
        QTest::newRow("pasted CCYYMMDD") << "20000101" << int(DateStatus::Ok) << kJan1st2000;
        QTest::newRow("empty") << "" << int(DateStatus::NoInit) << 0;
        QTest::newRow("no 30 February") << "02/30/2001" << int(DateStatus::BadValue) << 0;
        QTest::newRow("month 13") << "13/01/2000" << int(DateStatus::BadValue) << 0;
        QTest::newRow("blank year") << "01/01/    " << int(DateStatus::BadValue) << 0;
        QTest::newRow("blank month digit") << "1 /05/2024" << int(DateStatus::BadValue) << 0;
    }

    void getValue() {
        QFETCH(QString, text);
        QFETCH(int, status);
        QFETCH(int, value);
        Fixture f(text);
        QCOMPARE(int(f.field->GetValue()), status);
        // A refusal keeps the last date: none yet.
        QCOMPARE(int(f.field->Value()), value);
    }

    void setValueShowsTheDateAndAnnouncesNothing() {
        Fixture f(QStringLiteral("12/31/1999"));
        f.field->SetValue(kJan1st2000 + 59);
        QCOMPARE(f.field->Text(), QStringLiteral("02/29/2000"));
        QCOMPARE(f.field->Value(), kJan1st2000 + 59);
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
    }

    void enterSendsTheDayNumber() {
        Fixture f(QStringLiteral("01/31/2000"));
        QVERIFY(f.focus());
        QTest::keyClick(f.field->TextView(), Qt::Key_Return);
        test::drainMessages();
        QCOMPARE(f.window.codes(), QList<std::uint32_t>{code::LSen});
        const Message sent = f.window.last(code::LSen);
        bool valid = false;
        std::int32_t value = 0;
        QCOMPARE(sent.FindBool("valid", &valid), Status::Ok);
        QCOMPARE(sent.FindInt32("value", &value), Status::Ok);
        QVERIFY(valid);
        QCOMPARE(value, kJan1st2000 + 30);
        QCOMPARE(f.window.sourceOf(sent), static_cast<void*>(f.field));
    }

    void enterOnAnInvalidDateBeepsAndSendsTheLastAcceptedDate() {
        Fixture f(QStringLiteral("01/01/2000"));
        QVERIFY(f.focus());
        QTest::keyClick(f.field->TextView(), Qt::Key_Return);
        f.field->SetText(QStringLiteral("02/30/2001"));
        BeepCounter counter;
        QTest::keyClick(f.field->TextView(), Qt::Key_Return);
        test::drainMessages();
        QCOMPARE(counter.value(), 1);
        QCOMPARE(f.window.count(code::LSen), 2);
        const Message sent = f.window.last(code::LSen);
        bool valid = true;
        std::int32_t value = 0;
        QCOMPARE(sent.FindBool("valid", &valid), Status::Ok);
        QCOMPARE(sent.FindInt32("value", &value), Status::Ok);
        QVERIFY(!valid);
        QCOMPARE(value, kJan1st2000);
    }

    void enterOnAnEmptyFieldSendsNothing() {
        Fixture f{QString()};
        QVERIFY(f.focus());
        BeepCounter counter;
        QTest::keyClick(f.field->TextView(), Qt::Key_Return);
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
        QCOMPARE(counter.value(), 0);
    }

    void withoutTheFocusNothingIsSent() {
        Fixture f(QStringLiteral("01/31/2000"));
        QVERIFY(f.focus());
        f.other->setFocus();
        QVERIFY(!f.field->Invoke());
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
    }

    // A date typed and left, with Tab or by a click elsewhere, is sent as Enter sends it: the
    // focus has gone when the field fires. It says that the user typed it, and what it replaced.
    void leavingAfterAChangeSendsTheDate_data() {
        QTest::addColumn<bool>("byTab");
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<std::int32_t>("value");
        QTest::newRow("Tab") << true << 3 << "1" << true << kJan1st2000 + 10;
        QTest::newRow("click") << false << 3 << "1" << true << kJan1st2000 + 10;
        // Month 13: refused with the beep, the 31st staying the last date accepted.
        QTest::newRow("no date, Tab") << true << 0 << "13" << false << kJan1st2000 + 30;
    }
    void leavingAfterAChangeSendsTheDate() {
        QFETCH(bool, byTab);
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(bool, valid);
        QFETCH(std::int32_t, value);
        Fixture f(QStringLiteral("01/31/2000"));
        QVERIFY(f.focus());
        QVERIFY(f.field->GetValue() == DateStatus::Ok);
        f.field->TextView()->setSelection(start, 1);
        QTest::keyClicks(f.field->TextView(), typed);
        BeepCounter counter;
        if (byTab)
            QTest::keyClick(f.field->TextView(), Qt::Key_Tab);
        else
            QTest::mouseClick(f.other, Qt::LeftButton);
        QTRY_VERIFY(f.other->hasFocus());
        test::drainMessages();
        QCOMPARE(f.window.codes(), QList<std::uint32_t>{code::LSen});
        const Message sent = f.window.last(code::LSen);
        bool sentValid = !valid, typedFlag = false;
        std::int32_t sentValue = 0;
        QString previous;
        QCOMPARE(sent.FindBool("valid", &sentValid), Status::Ok);
        QCOMPARE(sent.FindInt32("value", &sentValue), Status::Ok);
        QCOMPARE(sent.FindBool("typed", &typedFlag), Status::Ok);
        QCOMPARE(sent.FindString("previous", &previous), Status::Ok);
        QCOMPARE(sentValid, valid);
        QCOMPARE(sentValue, value);
        QVERIFY(typedFlag);
        QCOMPARE(previous, QStringLiteral("01/31/2000"));
        QCOMPARE(counter.value(), valid ? 0 : 1);
        // Left again without a change, it sends nothing more.
        f.field->TextView()->setFocus();
        f.other->setFocus();
        test::drainMessages();
        QCOMPARE(f.window.count(code::LSen), 1);
    }

    void theModificationMessageNeverLeaves() {
        Fixture f(QStringLiteral("01/31/2000"));
        QVERIFY(f.focus());
        const Message modification(code::DMme);
        QVERIFY(!f.field->Invoke(&modification));
        f.field->TextView()->setSelection(0, 1);
        QTest::keyClicks(f.field->TextView(), QStringLiteral("0228"));
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
        QCOMPARE(f.field->Text(), QStringLiteral("02/28/2000"));
    }
};

QTEST_MAIN(TestDateInputControl)
#include "test_DateInputControl.moc"
