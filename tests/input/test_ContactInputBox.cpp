// Tests of the Lender and Borrower tabs: their fields, reading and writing every text through
// GetTabInfo (including the cut at a 1024-byte buffer, which never splits a UTF-8 character),
// and which edits tell the window.
#include "input/ContactInputBox.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QVBoxLayout>

#include <cstring>
#include <memory>

#include "InputTestSupport.h"
#include "input/InputCodes.h"
#include "input/TextControl.h"

using namespace amortiva;
using amortiva::test::RecordingWindow;

// Puts a lender box and a borrower box in a recording window and checks them from both ends: the
// text that goes in and out by code, and the messages that reach the window. Slots whose names end
// in _data supply rows, and the slot of the same name without the suffix runs once per row. Test
// slots build their own Fixture, so no text, focus or message count carries over. Messages arrive
// through the event loop, so a test drains them before it looks at what the window recorded.
class TestContactInputBox : public QObject {
    Q_OBJECT

private:
    // The boxes and the line edit belong to the window through Qt's parent-child ownership, so
    // they go away with it and are not deleted here.
    struct Fixture {
        RecordingWindow window;
        LenderInputBox* lender;
        BorrowerInputBox* borrower;
        // Belongs to neither tab; it gives the focus somewhere to go when a test has to leave a
        // box.
        QLineEdit* other;
        Fixture() {
            lender = new LenderInputBox(QStringLiteral("Lender"), &window);
            borrower = new BorrowerInputBox(QStringLiteral("Borrower"), &window);
            other = new QLineEdit(&window);
            other->setObjectName(QStringLiteral("Other"));
            auto* layout = new QVBoxLayout(&window);
            layout->addWidget(lender);
            layout->addWidget(borrower);
            layout->addWidget(other);
        }
        ContactInputBox* box(bool isLender) const {
            // The two box types are siblings, so the conditional needs one branch cast to the base
            // before the other can convert to it.
            return isLender ? static_cast<ContactInputBox*>(lender) : borrower;
        }
    };

    static QByteArray read(ContactInputBox* box, std::uint32_t code) {
        char buffer[ContactInputBox::kTabInfoSize];
        // The filler makes an untouched buffer differ from an empty text: a call that wrote
        // nothing could not pass as an empty result.
        std::memset(buffer, 'x', sizeof buffer);
        box->GetTabInfo(code, buffer, true);
        // Takes the bytes up to the first NUL, so this relies on GetTabInfo ending the text
        // itself.
        return QByteArray(buffer);
    }

    static void write(ContactInputBox* box, std::uint32_t code, const QByteArray& text) {
        QByteArray buffer = text;
        // QByteArray's size leaves out its own hidden terminator. Appending one makes the size
        // passed below cover it: "75001" goes over as 6 bytes.
        buffer.append('\0');
        box->GetTabInfo(code, buffer.data(), false, std::size_t(buffer.size()));
    }

private slots:
    // The two note codes, LNot and BNot, have no row because the notes are not single-line fields
    // looked up with field().
    void fields_data() {
        QTest::addColumn<bool>("isLender");
        QTest::addColumn<std::uint32_t>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("label");
        QTest::newRow("LCom") << true << code::LCom << "LCompany"
                              << "Bank:";
        QTest::newRow("LAdd") << true << code::LAdd << "LAddress"
                              << "Address:";
        QTest::newRow("LCit") << true << code::LCit << "LCity"
                              << "City:";
        QTest::newRow("LSta") << true << code::LSta << "LState"
                              << "State:";
        QTest::newRow("LZip") << true << code::LZip << "LZip"
                              << "Zip:";
        QTest::newRow("LPho") << true << code::LPho << "LPhone"
                              << "Phone:";
        QTest::newRow("LFax") << true << code::LFax << "LFax"
                              << "Fax:";
        QTest::newRow("LBra") << true << code::LBra << "LBranch"
                              << "Branch:";
        QTest::newRow("BNam") << false << code::BNam << "BName"
                              << "Name:";
        QTest::newRow("BAdd") << false << code::BAdd << "BAddress"
                              << "Address:";
        QTest::newRow("BCit") << false << code::BCit << "BCity"
                              << "City:";
        QTest::newRow("BSta") << false << code::BSta << "BState"
                              << "State:";
        QTest::newRow("BZip") << false << code::BZip << "BZip"
                              << "Zip:";
        QTest::newRow("BPho") << false << code::BPho << "BPhone"
                              << "Phone:";
        QTest::newRow("BFax") << false << code::BFax << "BFax"
                              << "Fax:";
        QTest::newRow("BAcc") << false << code::BAcc << "BAccount"
                              << "Account:";
    }

    void fields() {
        QFETCH(bool, isLender);
        QFETCH(std::uint32_t, code);
        QFETCH(QString, name);
        QFETCH(QString, label);
        Fixture f;
        TextControl* field = f.box(isLender)->field(code);
        QVERIFY(field);
        QCOMPARE(field->objectName(), name);
        QCOMPARE(field->Label(), label);
        QCOMPARE(field->Text(), QString());
        // Fields carry the shared EFup message, not their own code, so the window tells them apart
        // by the message's source.
        QCOMPARE(field->GetMessage().what, code::EFup);
        QVERIFY(field->TextView()->alignment() & Qt::AlignLeft);
        QCOMPARE(read(f.box(isLender), code), QByteArray());
        // A code belongs to one tab only; the other box answers the lookup with null.
        QVERIFY(!f.box(!isLender)->field(code));
    }

    void writeThenRead_data() {
        QTest::addColumn<bool>("isLender");
        QTest::addColumn<std::uint32_t>("code");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("lender city") << true << code::LCit << QByteArray("Zürich");
        QTest::newRow("lender note") << true << code::LNot << QByteArray("Ωmega branch");
        QTest::newRow("borrower note, two lines")
            << false << code::BNot << QByteArray("first line\nsecond line");
        QTest::newRow("borrower account") << false << code::BAcc << QByteArray("0042-17");
        // 900 bytes stay below the 1023-byte limit, so this text must come back whole.
        QTest::newRow("a long one-line field") << false << code::BAdd << QByteArray(900, 'a');
    }

    void writeThenRead() {
        QFETCH(bool, isLender);
        QFETCH(std::uint32_t, code);
        QFETCH(QByteArray, text);
        Fixture f;
        write(f.box(isLender), code, text);
        QCOMPARE(read(f.box(isLender), code), text);
        // Without draining, a message still in the queue would go unseen and the check below would
        // pass for the wrong reason.
        test::drainMessages();
        QVERIFY(f.window.received.isEmpty());
    }

    void codesOfTheOtherTab() {
        Fixture f;
        f.borrower->field(code::BNam)->SetText(QStringLiteral("Ada"));
        // Reading a code of the other tab gives an empty text, not the buffer's old contents.
        QCOMPARE(read(f.lender, code::BNam), QByteArray());
        QCOMPARE(read(f.lender, code::BNot), QByteArray());
        // Writing a foreign code must change nothing. The loop then reads the borrower's nine
        // codes and expects only the name set above.
        write(f.borrower, code::LCom, "First Bank");
        for (std::uint32_t code : {code::BNam, code::BAdd, code::BCit, code::BSta, code::BZip,
                                   code::BPho, code::BFax, code::BAcc, code::BNot})
            QCOMPARE(read(f.borrower, code), code == code::BNam ? QByteArray("Ada") : QByteArray());
    }

    void readCutsAt1023Bytes_data() {
        QTest::addColumn<std::uint32_t>("code");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("cut");
        const QByteArray e = "\xC3\xA9";            // é, two bytes
        const QByteArray euro = "\xE2\x82\xAC";     // €, three bytes
        const QByteArray clef = "\xF0\x9D\x84\x9E"; // 𝄞, four bytes
        QTest::newRow("2000 characters")
            << code::LNot << QByteArray(2000, 'n') << QByteArray(1023, 'n');
        QTest::newRow("exactly 1023")
            << code::LCom << QByteArray(1023, 'c') << QByteArray(1023, 'c');
        // 1022 + 2 = 1024 bytes is one too many, so the whole character goes, and "tail" must not
        // move up into the free byte.
        QTest::newRow("two-byte character across the cut")
            << code::LNot << QByteArray(1022, 'n') + e + "tail" << QByteArray(1022, 'n');
        // 1021 + 2 = 1023 bytes just fits, so the character stays and only "tail" is lost.
        QTest::newRow("two-byte character ending at the cut")
            << code::LAdd << QByteArray(1021, 'a') + e + "tail" << QByteArray(1021, 'a') + e;
        QTest::newRow("three-byte character across the cut")
            << code::LCit << QByteArray(1021, 'c') + euro << QByteArray(1021, 'c');
        QTest::newRow("four-byte character across the cut")
            << code::LNot << QByteArray(1020, 'n') + clef << QByteArray(1020, 'n');
        // 255 characters of four bytes make 1020; one more would make 1024, so three bytes stay
        // unused.
        QTest::newRow("only wide characters")
            << code::LNot << clef.repeated(300) << clef.repeated(255);
    }

    void readCutsAt1023Bytes() {
        QFETCH(std::uint32_t, code);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, cut);
        Fixture f;
        if (code == code::LNot)
            f.lender->note()->setPlainText(QString::fromUtf8(text));
        else
            f.lender->field(code)->SetText(QString::fromUtf8(text));
        const QByteArray got = read(f.lender, code);
        QCOMPARE(got.size(), cut.size());
        QCOMPARE(got, cut);
        // Decoding replaces a broken sequence with U+FFFD, so a split character would not encode
        // back to the same bytes.
        QVERIFY(QString::fromUtf8(got).toUtf8() == got);
    }

    void aSmallBufferStillEndsOnAWholeCharacter() {
        Fixture f;
        f.lender->field(code::LCit)->SetText(QStringLiteral("Köln"));
        char buffer[3] = {'x', 'x', 'x'};
        f.lender->GetTabInfo(code::LCit, buffer, true, sizeof buffer);
        // Three bytes leave two for text beside the NUL. "K" takes one and "ö" needs two, so only
        // "K" fits.
        QCOMPARE(QByteArray(buffer), QByteArray("K"));
        f.lender->GetTabInfo(code::LCit, buffer, true, 0);
        // With size 0 not even a terminator may be written, so the "K" from the previous call is
        // still there.
        QCOMPARE(buffer[0], 'K');
    }

    void committingAFieldOrTypingANoteSendsEFup() {
        Fixture f;
        QVERIFY(f.window.showActive());
        TextControl* city = f.lender->field(code::LCit);
        city->TextView()->setFocus();
        QTest::keyClicks(city->TextView(), QStringLiteral("Paris"));
        QTest::keyClick(city->TextView(), Qt::Key_Return);
        test::drainMessages();
        // Five typed letters and Return give exactly one message: the commit reports the change,
        // not each key.
        QCOMPARE(f.window.codes(), QList<std::uint32_t>{code::EFup});
        QCOMPARE(messageSource<TextControl>(f.window.last(code::EFup)), city);

        // A change left by the focus counts too; writes never do.
        TextControl* fax = f.borrower->field(code::BFax);
        fax->TextView()->setFocus();
        QTest::keyClicks(fax->TextView(), QStringLiteral("555"));
        write(f.lender, code::LZip, "75001");
        // Taking the focus from the fax field commits its typed text. The zip field then loses the
        // focus too, but its text came from a write, so it sends nothing.
        f.lender->field(code::LZip)->TextView()->setFocus();
        f.other->setFocus();
        test::drainMessages();
        // One message for the city and one for the fax.
        QCOMPARE(f.window.count(code::EFup), 2);
        QCOMPARE(messageSource<TextControl>(f.window.last(code::EFup)), fax);

        // A typed note marks the document changed as well, so closing asks before it is lost;
        // a note written by the document reader does not.
        f.lender->note()->setFocus();
        QTest::keyClicks(f.lender->note(), QStringLiteral("call first"));
        test::drainMessages();
        // The number of messages that typing a note sends is left open; it only has to grow, and
        // it becomes the baseline for the write below.
        const int afterTyping = f.window.count(code::EFup);
        QVERIFY(afterTyping > 2);
        write(f.lender, code::LNot, "from the file");
        test::drainMessages();
        QCOMPARE(f.window.count(code::EFup), afterTyping);
        // Shows that the write did replace the typed note, so the unchanged count does not come
        // from an ignored call.
        QCOMPARE(f.lender->note()->toPlainText(), QStringLiteral("from the file"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc file is included below because
// the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestContactInputBox)
#include "test_ContactInputBox.moc"
