// What the input tab tests share: a top-level handler that stands in for the document window
// and records what reaches it, a beep counter, and a way to answer a pop-up menu that a control
// is about to open in its own event loop.
#pragma once

#include <QtCore/QTimer>
#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QWidget>

#include <functional>

#include "input/Beep.h"
#include "platform/Handler.h"
#include "platform/Message.h"

namespace amortiva::test {

// The window: records every message that reaches it and, when `forward` says where, posts a
// message on to a box as the document window does with the Payment and Analysis codes.
class RecordingWindow : public QWidget, public Handler {
public:
    RecordingWindow() : Handler(this) {
        setObjectName(QStringLiteral("RecordingWindow"));
        resize(800, 300);
    }

    QList<Message> received;
    std::function<QObject*(const Message&)> forward;

    void MessageReceived(Message& message) override {
        received.append(message);
        if (forward)
            if (QObject* box = forward(message))
                PostMessage(box, message);
    }

    QList<std::uint32_t> codes() const {
        QList<std::uint32_t> list;
        for (const Message& message : received)
            list.append(message.what);
        return list;
    }
    int count(std::uint32_t what) const { return int(codes().count(what)); }
    // The last message with `what`; a message with `what` 0 when there is none.
    Message last(std::uint32_t what) const {
        for (auto it = received.crbegin(); it != received.crend(); ++it)
            if (it->what == what)
                return *it;
        return Message();
    }
    const void* sourceOf(const Message& message) const {
        void* source = nullptr;
        message.FindPointer("source", &source);
        return source;
    }

    // Shows the window and makes it the active one, so that its widgets can hold the focus.
    bool showActive() {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }
};

// Counts the beeps sounded while it lives.
class BeepCounter {
public:
    BeepCounter() : m_previous(setBeepHook(&BeepCounter::count)) { beeps() = 0; }
    ~BeepCounter() { setBeepHook(m_previous); }
    int value() const { return beeps(); }

private:
    static int& beeps() {
        static int n = 0;
        return n;
    }
    static void count() { ++beeps(); }
    BeepHook m_previous;
};

// Runs `answer` on the next pop-up menu as soon as it is open. Call before the click that opens
// the menu: the menu runs its own event loop, in which the answer is given.
inline void answerNextMenu(std::function<void(QMenu*)> answer) {
    auto* timer = new QTimer(qApp);
    timer->setObjectName(QStringLiteral("MenuAnswer"));
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, answer] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            timer->stop();
            timer->deleteLater();
            answer(menu);
        }
    });
    timer->start();
}

// Chooses the item labelled `label` as a person would: highlight it, press Enter.
inline void chooseItem(QMenu* menu, const QString& label) {
    for (QAction* item : menu->actions())
        if (item->text() == label) {
            menu->setActiveAction(item);
            QTest::keyClick(menu, Qt::Key_Return);
            return;
        }
    QTest::keyClick(menu, Qt::Key_Escape);
}

inline void dismissMenu(QMenu* menu) {
    QTest::keyClick(menu, Qt::Key_Escape);
}

// Lets every queued message be handled.
inline void drainMessages() {
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace amortiva::test
