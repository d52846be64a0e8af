// Tests of message dispatch: posted messages run later and in order, unknown messages climb the
// handler chain to the window and stop there, and messengers to deleted handlers do nothing.
#include "platform/Handler.h"

#include <QtTest/QtTest>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

using amortiva::fourCC;
using amortiva::Handler;
using amortiva::Message;
using amortiva::Messenger;

namespace {

// A widget that handles the codes it is given, logging "name:code", and passes on the rest.
class Recorder : public QWidget, public Handler {
public:
    Recorder(const QString& name, QStringList* log, QWidget* parent = nullptr)
        : QWidget(parent), Handler(this), m_log(log) {
        setObjectName(name);
    }

    QList<std::uint32_t> handles;
    // Runs inside MessageReceived for a handled message, before it returns.
    std::function<void(Message&)> whileHandling;

    void MessageReceived(Message& message) override {
        if (!handles.contains(message.what)) {
            Handler::MessageReceived(message);
            return;
        }
        QString code;
        for (int shift = 24; shift >= 0; shift -= 8)
            code += QChar(char((message.what >> shift) & 0xff));
        *m_log << objectName() + ":" + code;
        if (whileHandling)
            whileHandling(message);
        *m_log << objectName() + ":" + code + " done";
    }

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }

private:
    QStringList* m_log;
};

// A handler that is a plain QObject, as the application object is.
class ObjectHandler : public QObject, public Handler {
public:
    explicit ObjectHandler(QObject* parent) : QObject(parent), Handler(this) {}
    int received = 0;
    void MessageReceived(Message&) override { ++received; }

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QObject::event(e); }
};

constexpr std::uint32_t kWindowCode = fourCC("WNDW");
constexpr std::uint32_t kBoxCode = fourCC("BOXX");
constexpr std::uint32_t kFieldCode = fourCC("FLD_");
constexpr std::uint32_t kNobodyCode = fourCC("NONE");

} // namespace

class TestDispatch : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void postedMessagesWaitForTheEventLoop();
    void postedMessagesArriveInOrder();
    void messagePostedWhileHandlingRunsAfterTheQueuedOnes();
    void route_data();
    void route();
    void messageCarriesItsFieldsToTheHandler();
    void postingToSomethingThatIsNotAHandlerFails();
    void objectHandlerReceivesMessages();
    void messengerDeliversWhileTheTargetLives();
    void messengerToADeletedTargetDoesNothing();
    void messagesPendingForADeletedTargetAreDropped();

private:
    // window (handles WNDW) > panel (not a handler) > box (BOXX) > field (FLD_);
    // window > dialog, a window of its own (handles nothing).
    QStringList m_log;
    std::unique_ptr<Recorder> m_window;
    Recorder* m_box = nullptr;
    Recorder* m_field = nullptr;
    Recorder* m_dialog = nullptr;
};

void TestDispatch::init() {
    m_log.clear();
    m_window = std::make_unique<Recorder>("window", &m_log);
    m_window->handles = {kWindowCode};
    auto* panel = new QWidget(m_window.get());
    panel->setObjectName("panel");
    m_box = new Recorder("box", &m_log, panel);
    m_box->handles = {kBoxCode};
    m_field = new Recorder("field", &m_log, m_box);
    m_field->handles = {kFieldCode};
    m_dialog = new Recorder("dialog", &m_log, m_window.get());
    m_dialog->setWindowFlag(Qt::Window);
}

void TestDispatch::cleanup() {
    m_window.reset();
    QCoreApplication::sendPostedEvents();
}

void TestDispatch::postedMessagesWaitForTheEventLoop() {
    QVERIFY(amortiva::PostMessage(m_field, Message(kFieldCode)));
    QVERIFY(m_log.isEmpty());
    QTRY_COMPARE(m_log, QStringList({"field:FLD_", "field:FLD_ done"}));
}

void TestDispatch::postedMessagesArriveInOrder() {
    m_window->handles = {fourCC("one_"), fourCC("two_"), fourCC("thre")};
    for (std::uint32_t code : m_window->handles)
        QVERIFY(amortiva::PostMessage(m_window.get(), Message(code)));
    QTRY_COMPARE(m_log.size(), 6);
    QCOMPARE(m_log, QStringList({"window:one_", "window:one_ done", "window:two_",
                                 "window:two_ done", "window:thre", "window:thre done"}));
}

void TestDispatch::messagePostedWhileHandlingRunsAfterTheQueuedOnes() {
    m_window->handles = {fourCC("frst"), fourCC("scnd"), fourCC("thrd")};
    m_window->whileHandling = [this](Message& message) {
        if (message.what == fourCC("frst"))
            QVERIFY(amortiva::PostMessage(m_window.get(), Message(fourCC("thrd"))));
    };
    QVERIFY(amortiva::PostMessage(m_window.get(), Message(fourCC("frst"))));
    QVERIFY(amortiva::PostMessage(m_window.get(), Message(fourCC("scnd"))));
    QTRY_COMPARE(m_log.size(), 6);
    QCOMPARE(m_log, QStringList({"window:frst", "window:frst done", "window:scnd",
                                 "window:scnd done", "window:thrd", "window:thrd done"}));
}

void TestDispatch::route_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<std::uint32_t>("what");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("handled where posted") << "field" << kFieldCode << QStringList{"field:FLD_"};
    QTest::newRow("up to the nearest handler") << "field" << kBoxCode << QStringList{"box:BOXX"};
    QTest::newRow("past a widget that is no handler")
        << "field" << kWindowCode << QStringList{"window:WNDW"};
    QTest::newRow("never down the tree") << "box" << kFieldCode << QStringList{};
    QTest::newRow("dropped at the window") << "field" << kNobodyCode << QStringList{};
    QTest::newRow("a window of its own stops the chain")
        << "dialog" << kWindowCode << QStringList{};
}

void TestDispatch::route() {
    QFETCH(QString, target);
    QFETCH(std::uint32_t, what);
    QFETCH(QStringList, expected);

    auto* object = m_window->findChild<QWidget*>(target);
    QVERIFY(object);
    QVERIFY(amortiva::PostMessage(object, Message(what)));
    // A marker behind it shows when the message has been dealt with, handled or not.
    m_window->handles << fourCC("MARK");
    QVERIFY(amortiva::PostMessage(m_window.get(), Message(fourCC("MARK"))));
    QTRY_VERIFY(m_log.contains("window:MARK done"));

    QStringList handled;
    for (const QString& entry : m_log) {
        if (!entry.endsWith(" done") && entry != "window:MARK")
            handled << entry;
    }
    QCOMPARE(handled, expected);
}

void TestDispatch::messageCarriesItsFieldsToTheHandler() {
    Message seen;
    m_box->whileHandling = [&seen](Message& message) { seen = message; };
    Message sent(kBoxCode);
    sent.AddDouble("PV", 1500.5);
    sent.AddPointer("source", m_field);
    QVERIFY(amortiva::PostMessage(m_field, sent));
    QTRY_COMPARE(seen.what, kBoxCode);
    QVERIFY(seen == sent);
}

void TestDispatch::postingToSomethingThatIsNotAHandlerFails() {
    QObject plain;
    plain.setObjectName("plain");
    QVERIFY(!amortiva::PostMessage(&plain, Message(kWindowCode)));
    QVERIFY(!amortiva::PostMessage(nullptr, Message(kWindowCode)));
    QVERIFY(!amortiva::PostMessage(m_window->findChild<QWidget*>("panel"), Message(kBoxCode)));
    QCoreApplication::processEvents();
    QVERIFY(m_log.isEmpty());
}

void TestDispatch::objectHandlerReceivesMessages() {
    QObject owner;
    owner.setObjectName("owner");
    auto* handler = new ObjectHandler(&owner);
    QCOMPARE(Handler::handlerFor(handler), static_cast<Handler*>(handler));
    QVERIFY(amortiva::PostMessage(handler, Message(1)));
    QVERIFY(amortiva::PostMessage(handler, Message(2)));
    QTRY_COMPARE(handler->received, 2);
}

void TestDispatch::messengerDeliversWhileTheTargetLives() {
    const Messenger messenger(m_box);
    QVERIFY(messenger.IsValid());
    QCOMPARE(messenger.Target(), static_cast<QObject*>(m_box));
    QVERIFY(messenger.SendMessage(Message(kBoxCode)));
    QTRY_COMPARE(m_log, QStringList({"box:BOXX", "box:BOXX done"}));
}

void TestDispatch::messengerToADeletedTargetDoesNothing() {
    const Messenger messenger(m_box);
    delete m_box;
    m_box = nullptr;
    m_field = nullptr;
    QVERIFY(!messenger.IsValid());
    QVERIFY(!messenger.Target());
    QVERIFY(!messenger.SendMessage(Message(kWindowCode)));
    QVERIFY(!Messenger().SendMessage(Message(kWindowCode)));
    QCoreApplication::processEvents();
    QVERIFY(m_log.isEmpty());
}

void TestDispatch::messagesPendingForADeletedTargetAreDropped() {
    QVERIFY(amortiva::PostMessage(m_field, Message(kWindowCode)));
    QVERIFY(amortiva::PostMessage(m_box, Message(kWindowCode)));
    delete m_box;
    m_box = nullptr;
    m_field = nullptr;
    m_window->handles << fourCC("MARK");
    QVERIFY(amortiva::PostMessage(m_window.get(), Message(fourCC("MARK"))));
    QTRY_VERIFY(m_log.contains("window:MARK done"));
    QCOMPARE(m_log, QStringList({"window:MARK", "window:MARK done"}));
}

QTEST_MAIN(TestDispatch)
#include "test_dispatch.moc"
