// Message dispatch over Qt's event loop: the Handler mix-in that receives messages, posting a
// message to a handler, and the Messenger that addresses a handler which may have gone away.
//
// How a message flows:
//   1. Someone calls PostMessage(target, message) (or Messenger::SendMessage). The message is
//      wrapped in a MessageEvent and queued with QCoreApplication::postEvent; nothing runs yet.
//   2. The event loop delivers queued events one at a time, in the order they were posted, so a
//      message posted while another is being handled runs after that one has returned.
//   3. The target's event() override hands the event to Handler::handleEvent, which calls the
//      target's MessageReceived with the message.
//   4. A MessageReceived that does not know the message calls the base Handler::MessageReceived,
//      which passes it to the nearest Handler among the target's QObject ancestors, and so on up
//      the chain. The chain ends at the first window (a QWidget whose isWindow() is true) or at
//      the top of the QObject tree; a message nobody handled there is dropped.
//
// A handler class derives from its Qt base first, then from Handler, and adds one line to event():
//
//     class LoanBox : public QWidget, public amortiva::Handler {
//     public:
//         explicit LoanBox(QWidget* parent) : QWidget(parent), Handler(this) {}
//         void MessageReceived(amortiva::Message& message) override;
//     protected:
//         bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }
//     };
//
// Everything here runs on the thread of the handler's QObject (for widgets, the GUI thread).
#pragma once

#include <QtCore/QEvent>
#include <QtCore/QPointer>

#include "platform/Message.h"

namespace amortiva {

// The event that carries a posted message to its handler.
class MessageEvent : public QEvent {
public:
    explicit MessageEvent(Message message);
    // The event type, registered with Qt once.
    static QEvent::Type eventType();

    Message message;
};

class Handler {
public:
    virtual ~Handler();
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

    // Handles one message. The default passes it to the next handler up the chain (see above).
    virtual void MessageReceived(Message& message);

    // The QObject this handler is part of.
    QObject* handlerObject() const { return m_self; }
    // The handler that `object` is, or null when it is none.
    static Handler* handlerFor(QObject* object);

protected:
    // `self` is the QObject that derives from this Handler: pass `this`.
    explicit Handler(QObject* self);

    // Call first thing in event(): true when the event was a message, now handled.
    bool handleEvent(QEvent* event);

private:
    QObject* m_self;
};

// Queues `message` for the handler `target`. False, and nothing queued, when the target is null
// or is not a Handler.
bool PostMessage(QObject* target, Message message);

// Addresses one handler by a guarded pointer, so a message for a handler that has been deleted
// is refused rather than sent into freed memory.
class Messenger {
public:
    Messenger() = default;
    explicit Messenger(QObject* target) : m_target(target) {}

    // The target, or null once it has been deleted (what locking a gone target amounts to).
    QObject* Target() const { return m_target.data(); }
    bool IsValid() const { return !m_target.isNull(); }

    // Queues the message for the target exactly as PostMessage does; there is no reply. False,
    // and nothing queued, when the target is gone or is not a Handler.
    bool SendMessage(Message message) const;

private:
    QPointer<QObject> m_target;
};

} // namespace amortiva
