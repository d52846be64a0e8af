// Tests of the number field: which keys it lets through, its length limits, how it shows and
// parses values, and when it sends its message and its modification message.
#include "input/NumberInputControl.h"

#include <QtGui/QClipboard>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <cmath>
#include <limits>

#include "InputTestSupport.h"
#include "document/DocumentState.h"
#include "input/InputCodes.h"

using namespace amortiva;
using amortiva::test::BeepCounter;
using amortiva::test::RecordingWindow;

// Test data columns are stored through Qt's metatype system, so the flags type is declared to it
// for use in addColumn and QFETCH.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestNumberInputControl : public QObject {
    Q_OBJECT

private:
    // A window holding one field of `kind` with `text`, and a second widget to move the focus to.
    struct Fixture {
        // The window is the Qt parent of both widgets and deletes them with itself, so the two
        // pointers are valid only as long as the fixture.
        RecordingWindow window;
        NumberInputControl* field;
        QLineEdit* other;
        // Fields of either kind send LBen here, which is the code the message tests count. Without
        // a validator, Validate accepts any stored value.
        Fixture(char kind, const QString& text, NumberInputControl::Validator validator = nullptr) {
            field = new NumberInputControl(QStringLiteral("Field"), QStringLiteral("Amount:"), text,
                                           Message(code::LBen), kind, validator, &window);
            other = new QLineEdit(&window);
            other->setObjectName(QStringLiteral("Other"));
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(field);
            layout->addWidget(other);
        }
    };

private slots:
    // `after` and `beeps` are both needed: a refused key and a key that passes without effect
    // leave the same text, and only the beep tells them apart.
    void keyFilter_data() {
        QTest::addColumn<char>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("beeps");

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        QTest::newRow("digit") << 'f' << "12" << int(Qt::Key_3) << none << "123" << 0;
        QTest::newRow("keypad digit") << 'f' << "12" << int(Qt::Key_3)
                                      << Qt::KeyboardModifiers(Qt::KeypadModifier) << "123" << 0;
        QTest::newRow("first point") << 'f' << "12" << int(Qt::Key_Period) << none << "12." << 0;
        QTest::newRow("second point")
            << 'f' << "12.5" << int(Qt::Key_Period) << none << "12.5" << 1;
        // Ctrl takes the key past the filter, but the line edit inserts nothing for it, so the
        // text stays the same and no beep sounds.
        QTest::newRow("second point with Ctrl passes")
            << 'f' << "12.5" << int(Qt::Key_Period) << Qt::KeyboardModifiers(Qt::ControlModifier)
            << "12.5" << 0;
        // A comma-decimal keyboard's ',' (and its keypad's decimal key) writes the point.
        QTest::newRow("comma as the point")
            << 'f' << "7" << int(Qt::Key_Comma) << none << "7." << 0;
        QTest::newRow("keypad comma as the point")
            << 'f' << "7" << int(Qt::Key_Comma) << Qt::KeyboardModifiers(Qt::KeypadModifier) << "7."
            << 0;
        QTest::newRow("comma after the point")
            << 'f' << "7.5" << int(Qt::Key_Comma) << none << "7.5" << 1;
        QTest::newRow("comma in an integer field")
            << 'i' << "12" << int(Qt::Key_Comma) << none << "12" << 1;
        QTest::newRow("point in an integer field")
            << 'i' << "12" << int(Qt::Key_Period) << none << "12" << 1;
        QTest::newRow("backspace") << 'f' << "12" << int(Qt::Key_Backspace) << none << "1" << 0;
        // The cursor is at the end, so Delete has nothing to remove. The missing beep shows that
        // the key was let through.
        QTest::newRow("delete") << 'f' << "12" << int(Qt::Key_Delete) << none << "12" << 0;
        QTest::newRow("left arrow") << 'f' << "12" << int(Qt::Key_Left) << none << "12" << 0;
        QTest::newRow("enter") << 'f' << "12" << int(Qt::Key_Return) << none << "12" << 0;
        QTest::newRow("letter") << 'f' << "12" << int(Qt::Key_A) << none << "12" << 1;
        QTest::newRow("minus") << 'f' << "12" << int(Qt::Key_Minus) << none << "12" << 1;
        QTest::newRow("space") << 'i' << "12" << int(Qt::Key_Space) << none << "12" << 1;
        QTest::newRow("Ctrl+A passes") << 'f' << "12" << int(Qt::Key_A)
                                       << Qt::KeyboardModifiers(Qt::ControlModifier) << "12" << 0;
        // Shift is refused even with a digit key or an arrow. Only the backward Tab is let
        // through, so the focus can still move back.
        QTest::newRow("Shift+digit") << 'f' << "12" << int(Qt::Key_3)
                                     << Qt::KeyboardModifiers(Qt::ShiftModifier) << "12" << 1;
        QTest::newRow("Shift+arrow") << 'f' << "12" << int(Qt::Key_Left)
                                     << Qt::KeyboardModifiers(Qt::ShiftModifier) << "12" << 1;
        QTest::newRow("Shift+Tab passes") << 'f' << "12" << int(Qt::Key_Backtab)
                                          << Qt::KeyboardModifiers(Qt::ShiftModifier) << "12" << 0;
        QTest::newRow("Alt+digit")
            << 'f' << "12" << int(Qt::Key_3) << Qt::KeyboardModifiers(Qt::AltModifier) << "12" << 1;
    }

    // The key is sent straight to the line edit, so the window need not be shown or active.
    void keyFilter() {
        QFETCH(char, kind);
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, after);
        QFETCH(int, beeps);

        Fixture f(kind, text);
        // Puts the cursor behind the text without selecting it. A digit is then appended and
        // Backspace removes the last character: "12" becomes "1".
        f.field->TextView()->end(false);
        // Created right before the key press, so it counts the beeps of this key alone.
        BeepCounter counter;
        QTest::keyClick(f.field->TextView(), Qt::Key(key), modifiers);
        QCOMPARE(f.field->Text(), after);
        QCOMPARE(counter.value(), beeps);
    }

    // The limit depends on the kind of field: 15 characters for an integer and 20 for a real
    // number.
    void lengthLimit_data() {
        QTest::addColumn<char>("kind");
        QTest::addColumn<int>("limit");
        QTest::newRow("integer") << 'i' << 15;
        QTest::newRow("real") << 'f' << 20;
    }

    void lengthLimit() {
        QFETCH(char, kind);
        QFETCH(int, limit);
        Fixture f(kind, QString());
        // Twenty-five presses exceed both limits, so the text must stop growing at 15 or at 20
        // sevens.
        for (int i = 0; i < 25; ++i)
            QTest::keyClick(f.field->TextView(), Qt::Key_7);
        QCOMPARE(f.field->Text(), QString(limit, QLatin1Char('7')));
    }

    // A point can arrive by typing or by pasting, and both ways are tried. In the typed "1.5" only
    // the point is refused, with one beep, which leaves "15".
    void integerFieldNeverShowsPoint() {
        Fixture f('i', QString());
        BeepCounter counter;
        QTest::keyClicks(f.field->TextView(), QStringLiteral("1.5"));
        QCOMPARE(f.field->Text(), QStringLiteral("15"));
        QCOMPARE(counter.value(), 1);

        // The paste is refused as a whole. Dropping just the point would have left 15325 instead
        // of 15.
        QGuiApplication::clipboard()->setText(QStringLiteral("3.25"));
        QTest::keyClick(f.field->TextView(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.field->Text(), QStringLiteral("15"));
    }

    // `text` is the exact display with its padding, 18 characters for a real number and at least 6
    // for an integer. `stored` is what Value returns afterwards.
    void setValue_data() {
        QTest::addColumn<char>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("stored");

        // Rounding affects only the display: the text ends in .568 while the stored value keeps
        // .5678.
        QTest::newRow("real, three decimals in 18")
            << 'f' << 1234.5678 << "          1234.568" << 1234.5678;
        QTest::newRow("integer truncated, in 6") << 'i' << 12.9 << "    12" << 12.0;
        QTest::newRow("negative integer toward zero") << 'i' << -12.9 << "   -12" << -12.0;
        // Values beyond the 32-bit range are held at its limit. The ten digits overrun the width
        // of six, which is a minimum and does not cut.
        QTest::newRow("integer beyond 32 bits") << 'i' << 1e12 << "2147483647" << 2147483647.0;
        QTest::newRow("integer NaN") << 'i' << std::nan("") << "     0" << 0.0;
        // Sixteen digits plus ".000" make exactly 20 characters, the most a real field holds, so
        // this is the largest power of ten shown in fixed form.
        QTest::newRow("real 10^15 still fixed") << 'f' << 1e15 << "1000000000000000.000" << 1e15;
        QTest::newRow("real 10^16 scientific")
            << 'f' << 1.234567891e16 << "    1.23456789e+16" << 1.234567891e16;
        // The minus sign brings the fixed form to 21 characters, so a negative number turns
        // scientific one power of ten earlier than a positive one.
        QTest::newRow("real -10^15 scientific") << 'f' << -1e15 << "   -1.00000000e+15" << -1e15;
        QTest::newRow("real 10^300 scientific") << 'f' << 1e300 << "   1.00000000e+300" << 1e300;
    }

    void setValue() {
        QFETCH(char, kind);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(double, stored);

        Fixture f(kind, QStringLiteral("0"));
        f.field->SetValue(value);
        QCOMPARE(f.field->Text(), text);
        // A line edit cuts text longer than its maximum length, and a number that lost its last
        // digits would read back as a different value.
        QVERIFY(f.field->Text().size() <= f.field->TextView()->maxLength());
        // Taken before GetValue, which parses the text again and would put the rounded number in
        // place of the stored one.
        const NumberValue v = f.field->Value();
        QCOMPARE(kind == 'i' ? double(v.i) : v.d, stored);
        // What is shown reads back as the value, to nine digits.
        const NumberValue read = f.field->GetValue();
        const double back = kind == 'i' ? double(read.i) : read.d;
        // The relative part allows for the nine digits of the scientific form, and the fixed 1e-3
        // for the three decimals. For 1234.5678 the text reads back 0.0002 off, which is within
        // the limit.
        QVERIFY2(std::fabs(back - stored) <= 1e-8 * std::fabs(stored) + 1e-3,
                 qPrintable(QString::number(back)));
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
    }

    // Reading never fails: it takes the longest number at the start of the text and gives 0 if
    // there is none.
    void getValue_data() {
        QTest::addColumn<char>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("integer skips spaces, stops at letters") << 'i' << "  42abc" << 42.0;
        QTest::newRow("empty real") << 'f' << "" << 0.0;
        QTest::newRow("empty integer") << 'i' << "" << 0.0;
        QTest::newRow("real") << 'f' << "         1234.568" << 1234.568;
        QTest::newRow("real stops at second point") << 'f' << "1.2.3" << 1.2;
        // A number too large for 32 bits is held at the upper limit and does not wrap around.
        QTest::newRow("integer beyond 32 bits") << 'i' << "99999999999" << 2147483647.0;
        QTest::newRow("unreadable") << 'f' << "abc" << 0.0;
    }

    void getValue() {
        QFETCH(char, kind);
        QFETCH(QString, text);
        QFETCH(double, value);
        Fixture f(kind, text);
        const NumberValue v = f.field->GetValue();
        QCOMPARE(kind == 'i' ? double(v.i) : v.d, value);
    }

    // One text and length go to both functions, since their limits differ: uatod reads at most 49
    // characters and uatol at most 127.
    void uatodAndUatolReadABoundedPrefix_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<double>("real");
        QTest::addColumn<qlonglong>("integer");
        // The length bounds the reading even though more digits follow, so 3 characters of 12345
        // give 123.
        QTest::newRow("length cuts") << QByteArray("12345") << 3 << 123.0 << 123LL;
        // A negative length counts as no text and gives 0.
        QTest::newRow("negative length") << QByteArray("12345") << -4 << 0.0 << 0LL;
        // uatod reads 49 characters of the 60; uatol all 60, beyond any long.
        QTest::newRow("sixty digits") << (QByteArray("1") + QByteArray(59, '0')) << 60 << 1e48
                                      << qlonglong(std::numeric_limits<long>::max());
        // uatol reads 127 characters: the spaces and the 9; uatod only spaces.
        QTest::newRow("digits after 126 spaces")
            << (QByteArray(126, ' ') + QByteArray("98")) << 128 << 0.0 << 9LL;
    }

    void uatodAndUatolReadABoundedPrefix() {
        QFETCH(QByteArray, text);
        QFETCH(int, length);
        QFETCH(double, real);
        QFETCH(qlonglong, integer);
        QCOMPARE(uatod(text.constData(), length), real);
        QCOMPARE(qlonglong(uatol(text.constData(), length)), integer);
    }

    // A null pointer gives 0 even when the length claims that there is text.
    void uatodAndUatolReadNoTextAsZero() {
        QCOMPARE(uatol(nullptr, 5), 0L);
        QCOMPARE(uatod(nullptr, 5), 0.0);
    }

    // The validator sees the value after conversion to the kind of the field. That is why 0.9 is
    // refused in an integer field, where it is stored as 0, while 0.001 passes in a real one.
    void validateAsksTheValidatorAboutTheStoredValue_data() {
        QTest::addColumn<char>("kind");
        QTest::addColumn<bool>("withValidator");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("valid");
        QTest::newRow("no validator, negative") << 'f' << false << -5.0 << true;
        QTest::newRow("no validator, NaN") << 'f' << false << std::nan("") << true;
        QTest::newRow("above 0 refuses 0") << 'f' << true << 0.0 << false;
        QTest::newRow("above 0 takes 0.001") << 'f' << true << 0.001 << true;
        QTest::newRow("integer 0.9 is 0") << 'i' << true << 0.9 << false;
        QTest::newRow("integer 1") << 'i' << true << 1.0 << true;
    }

    void validateAsksTheValidatorAboutTheStoredValue() {
        QFETCH(char, kind);
        QFETCH(bool, withValidator);
        QFETCH(double, value);
        QFETCH(bool, valid);
        // valpv is the validator that wants a value above 0. The null pointer stands for a field
        // without any check.
        Fixture f(kind, QString(), withValidator ? valpv : nullptr);
        f.field->SetValue(value);
        QCOMPARE(f.field->Validate(), valid);
    }

    // Return sends the message even if nothing was typed, while leaving the field sends it only
    // after a change by the user.
    void enterAndLeavingAfterAChangeSendTheMessage() {
        Fixture f('f', QStringLiteral("0.000"));
        // Focus changes reach the widgets only in an active window, and the sending on leaving
        // depends on them.
        QVERIFY(f.window.showActive());
        f.field->TextView()->setFocus();

        QTest::keyClick(f.field->TextView(), Qt::Key_Return);
        test::drainMessages();
        QCOMPARE(f.window.count(code::LBen), 1);
        // The source is checked twice, as the raw pointer in the message and as the typed pointer
        // that messageSource returns.
        QCOMPARE(f.window.sourceOf(f.window.last(code::LBen)), static_cast<void*>(f.field));
        QCOMPARE(messageSource<NumberInputControl>(f.window.last(code::LBen)), f.field);

        // Leaving without a change sends nothing; leaving after typing sends once.
        f.other->setFocus();
        test::drainMessages();
        QCOMPARE(f.window.count(code::LBen), 1);
        f.field->TextView()->setFocus();
        QTest::keyClick(f.field->TextView(), Qt::Key_5);
        f.other->setFocus();
        test::drainMessages();
        QCOMPARE(f.window.count(code::LBen), 2);
    }

    void typingSendsTheModificationMessageAndSetTextDoesNot() {
        Fixture f('f', QString());
        QVERIFY(f.window.showActive());
        f.field->TextView()->setFocus();
        QTest::keyClicks(f.field->TextView(), QStringLiteral("12"));
        test::drainMessages();
        // One modification message per typed character and nothing else: the field's own message
        // waits for Return or for the focus to leave.
        QCOMPARE(f.window.codes(), (QList<std::uint32_t>{code::NMme, code::NMme}));
        QCOMPARE(f.window.sourceOf(f.window.received.first()), static_cast<void*>(f.field));

        // A text set by the program is no change of the user's: neither announced nor sent
        // when the focus leaves.
        f.window.received.clear();
        // Leaving here sends the message for the typed "12". Draining and clearing it before the
        // focus returns gives the second half an empty record.
        f.other->setFocus();
        test::drainMessages();
        f.window.received.clear();
        f.field->TextView()->setFocus();
        f.field->SetText(QStringLiteral("99.000"));
        f.field->SetValue(7);
        f.other->setFocus();
        test::drainMessages();
        QCOMPARE(f.window.count(code::NMme), 0);
    }

    // A read-only field, such as one marked as unknown, must not offer its text as a value, so
    // even Return sends nothing.
    void readOnlyFieldSendsNothing() {
        Fixture f('f', QStringLiteral("Unknown"));
        f.field->TextView()->setReadOnly(true);
        QVERIFY(f.window.showActive());
        f.field->TextView()->setFocus();
        QTest::keyClick(f.field->TextView(), Qt::Key_Return);
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
    }
};

// Supplies main and the application object. The clipboard, focus and key events used above need it
// to be running.
QTEST_MAIN(TestNumberInputControl)
#include "test_NumberInputControl.moc"
