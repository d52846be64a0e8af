// Tests of Message: typed fields and their statuses, copies, and the flattened form, including
// the golden document bytes and a table of malformed inputs that must be refused cleanly.
#include "platform/Message.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace amortiva {

// Failure output shows the flattened bytes, which docs/file-format.md explains.
void PrintTo(const Message& message, std::ostream* os) {
    *os << "Message(" << message.Flatten().toHex(' ').toStdString() << ")";
}

void PrintTo(Status status, std::ostream* os) {
    *os << "Status(" << int(status) << ")";
}

namespace {

QByteArray magic() {
    return QByteArray(kFlattenedMagic.data(), qsizetype(kFlattenedMagic.size()));
}

// A flattened message from the hex of its CBOR body (spaces allowed).
QByteArray flattened(const char* bodyHex) {
    return magic() + QByteArray::fromHex(bodyHex);
}

// A message with a value of every type that is flattened, several values under one name,
// extreme and special numbers, non-ASCII text, and two levels of nesting.
Message everyType() {
    Message latch;
    latch.AddBool("     0", true);
    latch.AddBool("    13", false);

    Message page(fourCC("PCfg"));
    page.AddRect("paper", QRectF(QPointF(0, 0), QPointF(612, 792)));
    page.AddMessage("latch", latch);

    Message m(fourCC("MFsv"));
    m.AddFloat("LoanFileSchema", 0.7f);
    m.AddBool("AutoCalculate", true);
    m.AddBool("AutoCalculate", false);
    m.AddInt8("SFflag", -128);
    m.AddInt8("SFflag", 127);
    m.AddInt32("SchedColPos", std::numeric_limits<std::int32_t>::min());
    m.AddInt32("SchedColPos", -1);
    m.AddInt32("SchedColPos", 0);
    m.AddInt32("SchedColPos", 23);
    m.AddInt32("SchedColPos", 65536);
    m.AddInt32("SchedColPos", std::numeric_limits<std::int32_t>::max());
    m.AddFloat("SchedColWidth", -0.0f);
    m.AddFloat("SchedColWidth", std::numeric_limits<float>::infinity());
    m.AddDouble("PV", 150000.125);
    m.AddDouble("PV", std::numeric_limits<double>::quiet_NaN());
    m.AddDouble("PV", std::numeric_limits<double>::denorm_min());
    m.AddString("BNam", QStringLiteral("Zoë Brontë — 借款人 🏠"));
    m.AddString("BNam", QString());
    m.AddRect("FrameRect", QRectF(QPointF(50, 50), QPointF(765, 500)));
    m.AddMessage("PrintConfig", page);
    m.AddMessage("PrintConfig", Message());
    m.AddData("text/plain", kMimeType, QByteArray("a\tb\n\0c", 6));
    m.AddData("empty", fourCC("RAWT"), QByteArray());
    m.AddRef("directory", QStringLiteral("/home/ann/Loans"));
    m.AddRef("refs", QStringLiteral("/home/ann/Loans/Car loan"));
    m.AddString("", QStringLiteral("an empty name is a name"));
    return m;
}

// A chain of `depth` messages nested inside the returned one.
Message nestedChain(int depth) {
    Message m(1);
    for (int i = 0; i < depth; ++i) {
        Message outer(1);
        outer.AddMessage("inner", m);
        m = outer;
    }
    return m;
}

// The message behind tests/data/message-golden.bin: a small loan document.
Message goldenMessage() {
    Message latch;
    latch.AddBool("     0", true);
    latch.AddBool("    13", false);
    Message m(fourCC("MFsv"));
    m.AddFloat("LoanFileSchema", 0.7f);
    m.AddInt32("TabViewSelection", 0);
    m.AddDouble("PV", 150000.0);
    m.AddDouble("AnRate", 0.075);
    m.AddInt32("NPPerYear", 12);
    m.AddInt8("SFflag", 59);
    m.AddBool("AutoCalculate", true);
    m.AddRect("FrameRect", QRectF(QPointF(50, 50), QPointF(765, 500)));
    m.AddInt32("SchedColPos", 1);
    m.AddInt32("SchedColPos", 0);
    m.AddString("BNam", QStringLiteral("Zoë Brontë"));
    m.AddMessage("LatchMessage", latch);
    m.AddData("text/plain", kMimeType, QByteArray("1\t2\n"));
    m.AddRef("directory", QStringLiteral("/home/ann/Loans"));
    return m;
}

QString goldenPath() {
    return QStringLiteral(AMORTIVA_TEST_DATA_DIR "/message-golden.bin");
}

std::vector<std::string> fieldNames(const Message& m) {
    std::vector<std::string> names;
    for (int i = 0; i < m.CountNames(); ++i) {
        std::string name;
        EXPECT_EQ(m.GetInfo(i, &name, nullptr, nullptr), Status::Ok);
        names.push_back(name);
    }
    return names;
}

// ---- Fields ------------------------------------------------------------------------------

TEST(MessageFields, ValuesKeepTheOrderTheyWereAdded) {
    Message m;
    for (std::int32_t v : {5, -3, 9})
        ASSERT_EQ(m.AddInt32("n", v), Status::Ok);
    std::uint32_t type = 0;
    int count = 0;
    ASSERT_EQ(m.GetInfo("n", &type, &count), Status::Ok);
    EXPECT_EQ(type, kInt32Type);
    EXPECT_EQ(count, 3);
    std::int32_t got[3] = {};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(m.FindInt32("n", i, &got[i]), Status::Ok);
    EXPECT_EQ(got[0], 5);
    EXPECT_EQ(got[1], -3);
    EXPECT_EQ(got[2], 9);
}

TEST(MessageFields, FieldsKeepTheOrderTheyWereCreated) {
    Message m;
    m.AddInt32("z", 1);
    m.AddBool("a", true);
    m.AddInt32("z", 2);
    m.AddString("m", "x");
    EXPECT_EQ(fieldNames(m), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(m.CountNames(kInt32Type), 1);
    EXPECT_EQ(m.CountNames(kRectType), 0);
}

TEST(MessageFields, EveryTypeReadsBackWhatWasAdded) {
    const Message m = everyType();
    bool b = true;
    std::int8_t i8 = 0;
    std::int32_t i32 = 0;
    float f = 0;
    double d = 0;
    QString s;
    QRectF r;
    Message nested;
    QByteArray data;
    QString path;
    EXPECT_EQ(m.FindBool("AutoCalculate", 1, &b), Status::Ok);
    EXPECT_FALSE(b);
    EXPECT_EQ(m.FindInt8("SFflag", &i8), Status::Ok);
    EXPECT_EQ(i8, -128);
    EXPECT_EQ(m.FindInt32("SchedColPos", 5, &i32), Status::Ok);
    EXPECT_EQ(i32, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(m.FindFloat("LoanFileSchema", &f), Status::Ok);
    EXPECT_EQ(f, 0.7f);
    EXPECT_EQ(m.FindDouble("PV", 1, &d), Status::Ok);
    EXPECT_TRUE(std::isnan(d));
    EXPECT_EQ(m.FindString("BNam", &s), Status::Ok);
    EXPECT_EQ(s, QStringLiteral("Zoë Brontë — 借款人 🏠"));
    EXPECT_EQ(m.FindRect("FrameRect", &r), Status::Ok);
    EXPECT_EQ(r, QRectF(QPointF(50, 50), QPointF(765, 500)));
    EXPECT_EQ(m.FindMessage("PrintConfig", &nested), Status::Ok);
    EXPECT_EQ(nested.what, fourCC("PCfg"));
    EXPECT_EQ(nested.FindMessage("latch", &nested), Status::Ok);
    EXPECT_EQ(nested.FindBool("    13", &b), Status::Ok);
    EXPECT_FALSE(b);
    EXPECT_EQ(m.FindData("text/plain", kMimeType, &data), Status::Ok);
    EXPECT_EQ(data, QByteArray("a\tb\n\0c", 6));
    EXPECT_EQ(m.FindRef("refs", &path), Status::Ok);
    EXPECT_EQ(path, QStringLiteral("/home/ann/Loans/Car loan"));
}

TEST(MessageFields, PointerComesBackAsItWasGiven) {
    int control = 0;
    Message m;
    ASSERT_EQ(m.AddPointer("source", &control), Status::Ok);
    void* p = nullptr;
    ASSERT_EQ(m.FindPointer("source", &p), Status::Ok);
    EXPECT_EQ(p, &control);
}

// One find against the message below, and the status it must give.
struct FindCase {
    const char* label;
    const char* name;
    std::uint32_t type; // which Find to call
    int index;
    Status expected;
};

void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.label;
}

class MessageFind : public ::testing::TestWithParam<FindCase> {
protected:
    static Message sample() {
        Message m;
        m.AddBool("flag", true);
        m.AddInt8("byte", 7);
        m.AddInt32("count", 1);
        m.AddInt32("count", 2);
        m.AddFloat("width", 1.5f);
        m.AddDouble("amount", 2.5);
        m.AddString("text", "t");
        m.AddRect("frame", QRectF(0, 0, 1, 1));
        m.AddMessage("nested", Message(3));
        m.AddData("clip", kMimeType, "x");
        m.AddPointer("source", nullptr);
        m.AddRef("refs", "/a");
        m.AddRef("refs", "/b");
        return m;
    }

    // Calls the Find of `type` and checks that a failed find leaves its out-parameter alone.
    static Status find(const Message& m, const FindCase& c) {
        Status s = Status::Ok;
        bool changed = false;
        switch (c.type) {
        case kBoolType: {
            bool v = false;
            s = m.FindBool(c.name, c.index, &v);
            changed = v;
            break;
        }
        case kInt8Type: {
            std::int8_t v = -1;
            s = m.FindInt8(c.name, c.index, &v);
            changed = v != -1;
            break;
        }
        case kInt32Type: {
            std::int32_t v = -1;
            s = m.FindInt32(c.name, c.index, &v);
            changed = v != -1;
            break;
        }
        case kFloatType: {
            float v = -1;
            s = m.FindFloat(c.name, c.index, &v);
            changed = v != -1;
            break;
        }
        case kDoubleType: {
            double v = -1;
            s = m.FindDouble(c.name, c.index, &v);
            changed = v != -1;
            break;
        }
        case kStringType: {
            QString v = "unset";
            s = m.FindString(c.name, c.index, &v);
            changed = v != "unset";
            break;
        }
        case kRectType: {
            QRectF v(-1, -1, -1, -1);
            s = m.FindRect(c.name, c.index, &v);
            changed = v != QRectF(-1, -1, -1, -1);
            break;
        }
        case kMessageType: {
            Message v(99);
            s = m.FindMessage(c.name, c.index, &v);
            changed = v.what != 99;
            break;
        }
        case kPointerType: {
            void* v = &s;
            s = m.FindPointer(c.name, c.index, &v);
            changed = v != &s;
            break;
        }
        case kPathType: {
            QString v = "unset";
            s = m.FindRef(c.name, c.index, &v);
            changed = v != "unset";
            break;
        }
        default: {
            QByteArray v = "unset";
            s = m.FindData(c.name, c.type, c.index, &v);
            changed = v != "unset";
            break;
        }
        }
        EXPECT_EQ(changed, s == Status::Ok) << "out-parameter written on failure or not on success";
        return s;
    }
};

TEST_P(MessageFind, GivesTheStatusOfWhatIsThere) {
    const FindCase& c = GetParam();
    EXPECT_EQ(find(sample(), c), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessageFind,
    ::testing::Values(FindCase{"bool", "flag", kBoolType, 0, Status::Ok},
                      FindCase{"int8", "byte", kInt8Type, 0, Status::Ok},
                      FindCase{"int32Second", "count", kInt32Type, 1, Status::Ok},
                      FindCase{"float", "width", kFloatType, 0, Status::Ok},
                      FindCase{"double", "amount", kDoubleType, 0, Status::Ok},
                      FindCase{"string", "text", kStringType, 0, Status::Ok},
                      FindCase{"rect", "frame", kRectType, 0, Status::Ok},
                      FindCase{"message", "nested", kMessageType, 0, Status::Ok},
                      FindCase{"data", "clip", kMimeType, 0, Status::Ok},
                      FindCase{"nullPointerIsAValue", "source", kPointerType, 0, Status::Ok},
                      FindCase{"refSecond", "refs", kPathType, 1, Status::Ok},
                      FindCase{"missingName", "nope", kInt32Type, 0, Status::NameNotFound},
                      FindCase{"nameIsCaseSensitive", "Count", kInt32Type, 0, Status::NameNotFound},
                      FindCase{"int32AsFloat", "count", kFloatType, 0, Status::BadType},
                      FindCase{"int8AsInt32", "byte", kInt32Type, 0, Status::BadType},
                      FindCase{"stringAsRef", "text", kPathType, 0, Status::BadType},
                      FindCase{"refAsString", "refs", kStringType, 0, Status::BadType},
                      FindCase{"dataUnderOtherCode", "clip", fourCC("TEXT"), 0, Status::BadType},
                      FindCase{"indexPastEnd", "count", kInt32Type, 2, Status::BadIndex},
                      FindCase{"negativeIndex", "refs", kPathType, -1, Status::BadIndex},
                      FindCase{"wrongTypeBeatsBadIndex", "count", kBoolType, 5, Status::BadType}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(MessageFields, AddUnderANameOfAnotherTypeIsRefused) {
    Message m;
    ASSERT_EQ(m.AddInt32("n", 1), Status::Ok);
    EXPECT_EQ(m.AddDouble("n", 1.0), Status::BadType);
    EXPECT_EQ(m.AddString("n", "1"), Status::BadType);
    int count = 0;
    m.GetInfo("n", nullptr, &count);
    EXPECT_EQ(count, 1);
}

TEST(MessageFields, AddDataRefusesTheCodesOfTypedFields) {
    Message m;
    EXPECT_EQ(m.AddData("x", kInt32Type, "abcd"), Status::BadType);
    EXPECT_EQ(m.AddData("x", kPathType, "/a"), Status::BadType);
    EXPECT_FALSE(m.HasField("x"));
    EXPECT_EQ(m.AddData("x", fourCC("JPEG"), "\xff\xd8"), Status::Ok);
}

TEST(MessageFields, NameThatIsNotUtf8IsRefused) {
    Message m;
    EXPECT_EQ(m.AddBool(std::string_view("\xc3\x28", 2), true), Status::BadValue);
    EXPECT_TRUE(m.IsEmpty());
}

TEST(MessageFields, ReplaceBoolChangesOnlyAnExistingValue) {
    Message m;
    m.AddBool("     0", true);
    m.AddBool("     0", true);
    m.AddInt32("n", 1);

    EXPECT_EQ(m.ReplaceBool("     0", false), Status::Ok);
    EXPECT_EQ(m.ReplaceBool("     0", 1, false), Status::Ok);
    EXPECT_EQ(m.ReplaceBool("     0", 2, false), Status::BadIndex);
    EXPECT_EQ(m.ReplaceBool("    13", false), Status::NameNotFound);
    EXPECT_EQ(m.ReplaceBool("n", false), Status::BadType);

    bool b = true;
    m.FindBool("     0", 0, &b);
    EXPECT_FALSE(b);
    m.FindBool("     0", 1, &b);
    EXPECT_FALSE(b);
    EXPECT_FALSE(m.HasField("    13"));
    int count = 0;
    m.GetInfo("     0", nullptr, &count);
    EXPECT_EQ(count, 2);
}

TEST(MessageFields, ReplaceOfEachTypeOverwritesInPlace) {
    Message m = everyType();
    Message inner(7);
    inner.AddInt8("i", 1);
    ASSERT_EQ(m.ReplaceInt8("SFflag", 1, 3), Status::Ok);
    ASSERT_EQ(m.ReplaceInt32("SchedColPos", 2, 42), Status::Ok);
    ASSERT_EQ(m.ReplaceFloat("SchedColWidth", 1.25f), Status::Ok);
    ASSERT_EQ(m.ReplaceDouble("PV", 2, 9.5), Status::Ok);
    ASSERT_EQ(m.ReplaceString("BNam", 1, "Al"), Status::Ok);
    ASSERT_EQ(m.ReplaceRect("FrameRect", QRectF(1, 2, 3, 4)), Status::Ok);
    ASSERT_EQ(m.ReplaceMessage("PrintConfig", 1, inner), Status::Ok);
    ASSERT_EQ(m.ReplaceRef("refs", "/b"), Status::Ok);
    EXPECT_EQ(fieldNames(m), fieldNames(everyType()));

    std::int8_t i8 = 0;
    std::int32_t i32 = 0;
    float f = 0;
    double d = 0;
    QString s;
    QRectF r;
    Message n;
    QString path;
    m.FindInt8("SFflag", 1, &i8);
    m.FindInt32("SchedColPos", 2, &i32);
    m.FindFloat("SchedColWidth", &f);
    m.FindDouble("PV", 2, &d);
    m.FindString("BNam", 1, &s);
    m.FindRect("FrameRect", &r);
    m.FindMessage("PrintConfig", 1, &n);
    m.FindRef("refs", &path);
    EXPECT_EQ(i8, 3);
    EXPECT_EQ(i32, 42);
    EXPECT_EQ(f, 1.25f);
    EXPECT_EQ(d, 9.5);
    EXPECT_EQ(s, "Al");
    EXPECT_EQ(r, QRectF(1, 2, 3, 4));
    EXPECT_EQ(n, inner);
    EXPECT_EQ(path, "/b");
}

TEST(MessageFields, MakeEmptyRemovesEveryFieldButKeepsWhat) {
    Message m = everyType();
    m.MakeEmpty();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.CountNames(), 0);
    EXPECT_EQ(m.what, fourCC("MFsv"));
    EXPECT_EQ(m.FindBool("AutoCalculate", nullptr), Status::NameNotFound);
    EXPECT_EQ(m.AddDouble("AutoCalculate", 1.0), Status::Ok) << "the old type is forgotten too";
}

TEST(MessageFields, RemoveNameRemovesOneFieldAndKeepsTheOrderOfTheRest) {
    Message m;
    m.AddInt32("a", 1);
    m.AddInt32("b", 2);
    m.AddInt32("c", 3);
    EXPECT_EQ(m.RemoveName("b"), Status::Ok);
    EXPECT_EQ(m.RemoveName("b"), Status::NameNotFound);
    EXPECT_FALSE(m.HasField("b"));
    EXPECT_EQ(fieldNames(m), (std::vector<std::string>{"a", "c"}));
}

// A latch holds one field per year row; a message of many fields must find, replace and remove
// them exactly as a small one does, also after copying, removing and reading back.
TEST(MessageFields, ManyFieldsBehaveAsFewDo) {
    for (const int count : {3, 15, 16, 17, 400}) {
        SCOPED_TRACE(count);
        Message m;
        for (int k = 0; k < count; ++k)
            ASSERT_EQ(m.AddBool(std::to_string(k), k % 2 == 0), Status::Ok);
        ASSERT_EQ(m.AddBool("1", true), Status::Ok) << "a second value under an existing name";
        ASSERT_EQ(m.CountNames(), count);
        EXPECT_EQ(m.AddInt32("0", 7), Status::BadType);
        ASSERT_EQ(m.ReplaceBool("2", false), Status::Ok);
        ASSERT_EQ(m.RemoveName("0"), Status::Ok);
        EXPECT_EQ(m.FindBool("0", nullptr), Status::NameNotFound);
        ASSERT_EQ(m.AddBool("0", true), Status::Ok) << "back at the end";

        Message read;
        ASSERT_EQ(Message::Unflatten(m.Flatten(), read), Status::Ok);
        for (const Message* copy : {&m, &read}) {
            const Message c = *copy;
            EXPECT_EQ(c, m);
            bool value = false;
            ASSERT_EQ(c.FindBool("1", 1, &value), Status::Ok);
            EXPECT_TRUE(value);
            ASSERT_EQ(c.FindBool("2", &value), Status::Ok);
            EXPECT_FALSE(value);
            for (int k = 1; k < count; ++k) {
                ASSERT_EQ(c.FindBool(std::to_string(k), &value), Status::Ok) << k;
                EXPECT_EQ(value, k % 2 == 0 && k != 2) << k;
            }
            std::string last;
            ASSERT_EQ(c.GetInfo(count - 1, &last, nullptr, nullptr), Status::Ok);
            EXPECT_EQ(last, "0");
            EXPECT_EQ(c.FindBool(std::to_string(count), nullptr), Status::NameNotFound);
        }
        m.MakeEmpty();
        EXPECT_EQ(m.FindBool("1", nullptr), Status::NameNotFound);
        EXPECT_EQ(m.AddInt32("1", 1), Status::Ok);
    }
}

TEST(MessageFields, GetInfoReportsMissingNamesAndIndices) {
    const Message m = everyType();
    std::uint32_t type = 0;
    int count = -1;
    EXPECT_EQ(m.GetInfo("refs", &type, &count), Status::Ok);
    EXPECT_EQ(type, kPathType);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(m.GetInfo("nothing", &type, &count), Status::NameNotFound);
    EXPECT_EQ(m.GetInfo(m.CountNames(), nullptr, &type, &count), Status::BadIndex);
    EXPECT_EQ(m.GetInfo(-1, nullptr, &type, &count), Status::BadIndex);
}

// ---- Copies ------------------------------------------------------------------------------

TEST(MessageCopy, CopyAndAssignmentCarryEverythingNestedIncluded) {
    const Message original = everyType();
    Message copied(original);
    Message assigned(5);
    assigned.AddInt32("old", 1);
    assigned = original;
    EXPECT_EQ(copied, original);
    EXPECT_EQ(assigned, original);
    EXPECT_FALSE(assigned.HasField("old"));
}

TEST(MessageCopy, ChangingACopyLeavesTheOriginalAlone) {
    const Message original = everyType();
    const QByteArray before = original.Flatten();

    Message copy = original;
    Message page;
    ASSERT_EQ(copy.FindMessage("PrintConfig", &page), Status::Ok);
    page.AddInt32("copies", 2);
    page.RemoveName("latch");
    copy.ReplaceMessage("PrintConfig", page);
    copy.ReplaceBool("AutoCalculate", false);
    copy.AddInt32("SchedColPos", 9);
    copy.RemoveName("BNam");
    copy.what = 0;

    EXPECT_EQ(original.Flatten(), before);
    Message originalPage;
    original.FindMessage("PrintConfig", &originalPage);
    EXPECT_TRUE(originalPage.HasField("latch"));
    EXPECT_FALSE(originalPage.HasField("copies"));
}

TEST(MessageCopy, AddMessageStoresASnapshot) {
    Message inner;
    inner.AddInt32("n", 1);
    Message outer;
    outer.AddMessage("inner", inner);
    inner.AddInt32("n", 2);
    Message stored;
    outer.FindMessage("inner", &stored);
    int count = 0;
    stored.GetInfo("n", nullptr, &count);
    EXPECT_EQ(count, 1);
}

TEST(MessageCopy, EqualityComparesFloatingPointByBits) {
    Message a;
    a.AddDouble("d", std::numeric_limits<double>::quiet_NaN());
    Message b = a;
    EXPECT_EQ(a, b);
    Message zero;
    zero.AddFloat("f", 0.0f);
    Message negativeZero;
    negativeZero.AddFloat("f", -0.0f);
    EXPECT_FALSE(zero == negativeZero);
}

// ---- Flattened form ----------------------------------------------------------------------

TEST(MessageFlatten, RoundTripKeepsEveryTypeNameOrderAndNesting) {
    const Message m = everyType();
    const QByteArray bytes = m.Flatten();
    ASSERT_TRUE(bytes.startsWith(magic()));
    Message back;
    ASSERT_EQ(Message::Unflatten(bytes, back), Status::Ok);
    EXPECT_EQ(back, m);
    EXPECT_EQ(fieldNames(back), fieldNames(m));
    EXPECT_EQ(back.Flatten(), bytes);
}

TEST(MessageFlatten, RoundTripThroughADevice) {
    const Message m = everyType();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    ASSERT_EQ(m.Flatten(buffer), Status::Ok);
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    Message back;
    ASSERT_EQ(Message::Unflatten(buffer, back), Status::Ok);
    EXPECT_EQ(back, m);
}

TEST(MessageFlatten, DevicesThatCannotBeUsedReportIoError) {
    QBuffer closed;
    Message out(3);
    EXPECT_EQ(Message::Unflatten(closed, out), Status::IoError);
    EXPECT_EQ(out, Message(3));
    QByteArray fixed;
    QBuffer readOnly(&fixed);
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_EQ(everyType().Flatten(readOnly), Status::IoError);
}

TEST(MessageFlatten, PointerFieldsAreLeftOutAtEveryLevel) {
    int control = 0;
    Message inner(2);
    inner.AddPointer("source", &control);
    inner.AddInt32("kept", 1);
    Message m(1);
    m.AddPointer("source", &control);
    m.AddMessage("inner", inner);

    Message expectedInner(2);
    expectedInner.AddInt32("kept", 1);
    Message expected(1);
    expected.AddMessage("inner", expectedInner);

    Message back;
    ASSERT_EQ(Message::Unflatten(m.Flatten(), back), Status::Ok);
    EXPECT_EQ(back, expected);
}

TEST(MessageFlatten, NestingUpToTheLimitRoundTripsAndBeyondIsRefused) {
    const Message deepest = nestedChain(kMaxNestingDepth);
    Message back;
    ASSERT_EQ(Message::Unflatten(deepest.Flatten(), back), Status::Ok);
    EXPECT_EQ(back, deepest);

    QByteArray bytes;
    EXPECT_EQ(nestedChain(kMaxNestingDepth + 1).Flatten(&bytes), Status::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(nestedChain(kMaxNestingDepth + 1).Flatten().isEmpty());
}

// The bytes of nestedChain(depth), written out by hand: each level is
// "82 01 81 83 65 'inner' 1a 'MSGG' 81" around the next, the innermost "82 01 80".
QByteArray handNestedChain(int depth) {
    QByteArray body;
    for (int i = 0; i < depth; ++i)
        body += QByteArray::fromHex("82 01 81 83 65 696e6e6572 1a 4d534747 81");
    return magic() + body + QByteArray::fromHex("82 01 80");
}

TEST(MessageFlatten, TooDeepBytesAreRefused) {
    Message out;
    ASSERT_EQ(Message::Unflatten(handNestedChain(kMaxNestingDepth), out), Status::Ok);
    EXPECT_EQ(out, nestedChain(kMaxNestingDepth));
    for (int depth : {kMaxNestingDepth + 1, 1000}) {
        Message refused;
        EXPECT_EQ(Message::Unflatten(handNestedChain(depth), refused), Status::BadData) << depth;
        EXPECT_TRUE(refused.IsEmpty());
    }
}

TEST(MessageFlatten, SizeLimitHoldsBothWays) {
    Message big;
    big.AddData("blob", kMimeType, QByteArray(kMaxFlattenedSize, 'x'));
    QByteArray bytes;
    EXPECT_EQ(big.Flatten(&bytes), Status::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());

    QByteArray huge = magic() + QByteArray(kMaxFlattenedSize, '\0');
    Message out(7);
    EXPECT_EQ(Message::Unflatten(huge, out), Status::TooLarge);
    QBuffer device(&huge);
    device.open(QIODevice::ReadOnly);
    EXPECT_EQ(Message::Unflatten(device, out), Status::TooLarge);
    EXPECT_EQ(out, Message(7));
}

TEST(MessageFlatten, EveryTruncationIsRefused) {
    const QByteArray bytes = everyType().Flatten();
    const Message sentinel = goldenMessage();
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        Message out = sentinel;
        ASSERT_NE(Message::Unflatten(bytes.left(n), out), Status::Ok) << "prefix of " << n;
        ASSERT_EQ(out, sentinel) << "prefix of " << n;
    }
}

TEST(MessageFlatten, EverySingleByteChangeIsRefusedOrReadsBackExactly) {
    const QByteArray bytes = everyType().Flatten();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        for (char flip : {'\x01', '\x20', '\x80', '\xff'}) {
            QByteArray changed = bytes;
            changed[i] = char(changed[i] ^ flip);
            Message out;
            if (Message::Unflatten(changed, out) == Status::Ok)
                ASSERT_EQ(out.Flatten(), changed) << "byte " << i;
            else
                ASSERT_TRUE(out.IsEmpty()) << "byte " << i;
        }
    }
}

// Hand-written encodings of the layout that docs/file-format.md describes.
struct EncodingCase {
    const char* label;
    const char* bodyHex;
    Message (*expected)();
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.label;
}

class MessageEncoding : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(MessageEncoding, DecodesToAndEncodesFromTheDocumentedBytes) {
    const QByteArray bytes = flattened(GetParam().bodyHex);
    const Message expected = GetParam().expected();
    Message out;
    ASSERT_EQ(Message::Unflatten(bytes, out), Status::Ok);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(expected.Flatten().toHex(' '), bytes.toHex(' '));
}

INSTANTIATE_TEST_SUITE_P(
    Layout, MessageEncoding,
    ::testing::Values(
        EncodingCase{"empty", "82 00 80", [] { return Message(); }},
        EncodingCase{"what", "82 1a 4d467376 80", [] { return Message(fourCC("MFsv")); }},
        EncodingCase{"documentExample",
                     "82 1a 4d467376 81 83 6e 4c6f616e46696c65536368656d61 1a 464c4f54 81"
                     "fa 3f333333",
                     [] {
                         Message m(fourCC("MFsv"));
                         m.AddFloat("LoanFileSchema", 0.7f);
                         return m;
                     }},
        EncodingCase{"int32", "82 00 81 83 61 61 1a 4c4f4e47 83 01 38 63 1a 7fffffff",
                     [] {
                         Message m;
                         m.AddInt32("a", 1);
                         m.AddInt32("a", -100);
                         m.AddInt32("a", std::numeric_limits<std::int32_t>::max());
                         return m;
                     }},
        EncodingCase{"int8AndBool",
                     "82 00 82 83 61 62 1a 42595445 82 38 7f 18 7f"
                     "83 61 63 1a 424f4f4c 82 f5 f4",
                     [] {
                         Message m;
                         m.AddInt8("b", -128);
                         m.AddInt8("b", 127);
                         m.AddBool("c", true);
                         m.AddBool("c", false);
                         return m;
                     }},
        EncodingCase{"floatAndDouble",
                     "82 00 82 83 61 66 1a 464c4f54 81 fa 3f333333"
                     "83 61 64 1a 44424c45 81 fb 3fb3333333333333",
                     [] {
                         Message m;
                         m.AddFloat("f", 0.7f);
                         m.AddDouble("d", 0.075);
                         return m;
                     }},
        EncodingCase{"rect",
                     "82 00 81 83 61 72 1a 52454354 81 84 fa 3f800000 fa 40000000"
                     "fa 40400000 fa 40800000",
                     [] {
                         Message m;
                         m.AddRect("r", QRectF(QPointF(1, 2), QPointF(3, 4)));
                         return m;
                     }},
        EncodingCase{"stringRefAndData",
                     "82 00 83 83 61 73 1a 43535452 81 63 c3a978"
                     "83 61 70 1a 50415448 81 62 2f61"
                     "83 61 6d 1a 4d494d45 81 42 0001",
                     [] {
                         Message m;
                         m.AddString("s", QStringLiteral("éx"));
                         m.AddRef("p", "/a");
                         m.AddData("m", kMimeType, QByteArray("\0\1", 2));
                         return m;
                     }},
        EncodingCase{"nested", "82 00 81 83 61 6e 1a 4d534747 81 82 05 80",
                     [] {
                         Message m;
                         m.AddMessage("n", Message(5));
                         return m;
                     }}),
    [](const auto& info) { return std::string(info.param.label); });

// Bytes that are not a flattened message, each a small step away from a valid one.
struct MalformedCase {
    const char* label;
    QByteArray bytes;
};

void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.label;
}

class MessageMalformed : public ::testing::TestWithParam<MalformedCase> {};

TEST_P(MessageMalformed, IsRefusedAndLeavesTheOutputAlone) {
    const Message sentinel = goldenMessage();
    Message out = sentinel;
    EXPECT_EQ(Message::Unflatten(GetParam().bytes, out), Status::BadData);
    EXPECT_EQ(out, sentinel);

    QByteArray bytes = GetParam().bytes;
    QBuffer device(&bytes);
    device.open(QIODevice::ReadOnly);
    EXPECT_EQ(Message::Unflatten(device, out), Status::BadData);
    EXPECT_EQ(out, sentinel);
}

// A body of one field "a" of type `typeHex` whose values array is `valuesHex`.
QByteArray oneField(const char* typeHex, const char* valuesHex) {
    return flattened((std::string("82 00 81 83 61 61 1a ") + typeHex + " " + valuesHex).c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageMalformed,
    ::testing::Values(
        MalformedCase{"emptyInput", QByteArray()}, MalformedCase{"magicOnly", magic()},
        MalformedCase{"noMagic", QByteArray::fromHex("820080")},
        MalformedCase{"wrongMagic",
                      QByteArray("AMRTVB\x01\x00", 8) + QByteArray::fromHex("820080")},
        MalformedCase{"laterVersion",
                      QByteArray("AMRTVA\x02\x00", 8) + QByteArray::fromHex("820080")},
        MalformedCase{"reservedByteSet",
                      QByteArray("AMRTVA\x01\x01", 8) + QByteArray::fromHex("820080")},
        MalformedCase{"garbage", magic() + QByteArray("this is not a loan document")},
        MalformedCase{"trailingByte", flattened("82 00 80 00")},
        MalformedCase{"twoMessages", flattened("82 00 80 82 00 80")},
        MalformedCase{"strayBreak", flattened("82 00 80 ff")},
        MalformedCase{"topNotArray", flattened("a0")},
        MalformedCase{"topArrayOfOne", flattened("81 00")},
        MalformedCase{"topArrayOfThree", flattened("83 00 80 00")},
        MalformedCase{"topIndefinite", flattened("9f 00 80 ff")},
        MalformedCase{"taggedTop", flattened("d9d9f7 82 00 80")},
        MalformedCase{"whatNegative", flattened("82 20 80")},
        MalformedCase{"whatBeyond32Bits", flattened("82 1b 0000000100000000 80")},
        MalformedCase{"whatFloat", flattened("82 fa 00000000 80")},
        MalformedCase{"whatNotShortest", flattened("82 18 00 80")},
        MalformedCase{"fieldsAsMap", flattened("82 00 a0")},
        MalformedCase{"fieldsIndefinite", flattened("82 00 9f ff")},
        MalformedCase{"fieldCountHuge", flattened("82 00 9b 7fffffffffffffff")},
        MalformedCase{"fieldCountPastEnd", flattened("82 00 82 83 61 61 1a 4c4f4e47 81 01")},
        MalformedCase{"fieldOfTwo", flattened("82 00 81 82 61 61 1a 4c4f4e47")},
        MalformedCase{"nameAsBytes", flattened("82 00 81 83 41 61 1a 4c4f4e47 81 01")},
        MalformedCase{"nameNotUtf8", flattened("82 00 81 83 61 ff 1a 4c4f4e47 81 01")},
        MalformedCase{"nameIndefinite", flattened("82 00 81 83 7f 61 61 ff 1a 4c4f4e47 81 01")},
        MalformedCase{"nameLengthHuge", flattened("82 00 81 83 7b ffffffffffffffff")},
        MalformedCase{"duplicateName", flattened("82 00 82 83 61 61 1a 4c4f4e47 81 01"
                                                 "83 61 61 1a 4c4f4e47 81 02")},
        MalformedCase{"typeBeyond32Bits", flattened("82 00 81 83 61 61 1b 0000000100000000 81 01")},
        MalformedCase{"typeAsText", flattened("82 00 81 83 61 61 64 4c4f4e47 81 01")},
        MalformedCase{"noValues", oneField("4c4f4e47", "80")},
        MalformedCase{"valuesIndefinite", oneField("4c4f4e47", "9f 01 ff")},
        MalformedCase{"valueCountHuge", oneField("4c4f4e47", "9b ffffffffffffffff 01")},
        MalformedCase{"valueCountPastEnd", oneField("4c4f4e47", "83 01 02")},
        MalformedCase{"boolAsInteger", oneField("424f4f4c", "81 01")},
        MalformedCase{"boolAsNull", oneField("424f4f4c", "81 f6")},
        MalformedCase{"int8Above", oneField("42595445", "81 18 80")},
        MalformedCase{"int8Below", oneField("42595445", "81 38 80")},
        MalformedCase{"int32Above", oneField("4c4f4e47", "81 1a 80000000")},
        MalformedCase{"int32Below", oneField("4c4f4e47", "81 3a 80000000")},
        MalformedCase{"int32Lowest64", oneField("4c4f4e47", "81 3b ffffffffffffffff")},
        MalformedCase{"int32AsFloat", oneField("4c4f4e47", "81 fa 3f800000")},
        MalformedCase{"int32NotShortest", oneField("4c4f4e47", "81 18 05")},
        MalformedCase{"int32Tagged", oneField("4c4f4e47", "81 c1 1a 00000000")},
        MalformedCase{"floatAsDouble", oneField("464c4f54", "81 fb 3ff0000000000000")},
        MalformedCase{"floatAsHalf", oneField("464c4f54", "81 f9 3c00")},
        MalformedCase{"floatAsInteger", oneField("464c4f54", "81 01")},
        MalformedCase{"doubleAsFloat", oneField("44424c45", "81 fa 3f800000")},
        MalformedCase{"rectOfThree", oneField("52454354", "81 83 fa 00000000 fa 00000000"
                                                          "fa 00000000")},
        MalformedCase{"rectOfDoubles",
                      oneField("52454354", "81 84 fb 0000000000000000 fb 0000000000000000"
                                           "fb 0000000000000000 fb 0000000000000000")},
        MalformedCase{"rectAsMap", oneField("52454354", "81 a0")},
        MalformedCase{"stringAsBytes", oneField("43535452", "81 43 616263")},
        MalformedCase{"stringOverlong", oneField("43535452", "81 62 c080")},
        MalformedCase{"stringSurrogate", oneField("43535452", "81 63 eda080")},
        MalformedCase{"stringBeyondUnicode", oneField("43535452", "81 64 f4908080")},
        MalformedCase{"stringCutSequence", oneField("43535452", "81 62 e282")},
        MalformedCase{"stringIndefinite", oneField("43535452", "81 7f 61 61 ff")},
        MalformedCase{"stringLengthHuge", oneField("43535452", "81 7b 7fffffffffffffff")},
        MalformedCase{"stringLengthPastEnd", oneField("43535452", "81 65 616263")},
        MalformedCase{"pathNotUtf8", oneField("50415448", "81 62 2fff")},
        MalformedCase{"dataAsText", oneField("4d494d45", "81 61 61")},
        MalformedCase{"dataLengthHuge", oneField("4d494d45", "81 5b ffffffffffffffff")},
        MalformedCase{"pointerField", oneField("504e5452", "81 00")},
        MalformedCase{"nestedNotArray", oneField("4d534747", "81 00")},
        MalformedCase{"nestedWithoutValues",
                      oneField("4d534747", "81 82 00 81 83 61 62 1a 4c4f4e47 80")},
        MalformedCase{"nestedTrailing", oneField("4d534747", "81 83 00 80 00")}),
    [](const auto& info) { return std::string(info.param.label); });

// ---- Golden file -------------------------------------------------------------------------

// Set AMORTIVA_WRITE_GOLDEN=1 to rewrite the file after a deliberate change of the format.
TEST(MessageGolden, DocumentBytesStayTheSame) {
    const QByteArray bytes = goldenMessage().Flatten();
    QFile file(goldenPath());
    if (qEnvironmentVariableIsSet("AMORTIVA_WRITE_GOLDEN")) {
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << file.errorString().toStdString();
        file.write(bytes);
        file.close();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.errorString().toStdString();
    EXPECT_EQ(bytes.toHex(' '), file.readAll().toHex(' '));
}

TEST(MessageGolden, GoldenFileReadsBackAsTheMessage) {
    QFile file(goldenPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.errorString().toStdString();
    Message out;
    ASSERT_EQ(Message::Unflatten(file, out), Status::Ok);
    EXPECT_EQ(out, goldenMessage());
}

} // namespace
} // namespace amortiva
