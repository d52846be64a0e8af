// Message dispatch: the message event, the handler chain's default forwarding, posting, and
// the guarded messenger. Delivery is Qt's posted-event queue, which keeps posting order.
#include "platform/Handler.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QObject>
#include <QtWidgets/QWidget>

namespace amortiva {

MessageEvent::MessageEvent(Message message) : QEvent(eventType()), message(std::move(message)) {}

QEvent::Type MessageEvent::eventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

Handler::Handler(QObject* self) : m_self(self) {}

Handler::~Handler() = default;

namespace {

bool isWindow(const QObject* object) {
    const auto* widget = qobject_cast<const QWidget*>(object);
    return widget && widget->isWindow();
}

} // namespace

void Handler::MessageReceived(Message& message) {
    if (isWindow(m_self))
        return;
    for (QObject* ancestor = m_self->parent(); ancestor; ancestor = ancestor->parent()) {
        if (Handler* next = handlerFor(ancestor)) {
            next->MessageReceived(message);
            return;
        }
        if (isWindow(ancestor))
            return;
    }
}

Handler* Handler::handlerFor(QObject* object) {
    return dynamic_cast<Handler*>(object);
}

bool Handler::handleEvent(QEvent* event) {
    if (event->type() != MessageEvent::eventType())
        return false;
    MessageReceived(static_cast<MessageEvent*>(event)->message);
    return true;
}

bool PostMessage(QObject* target, Message message) {
    if (!Handler::handlerFor(target))
        return false;
    QCoreApplication::postEvent(target, new MessageEvent(std::move(message)));
    return true;
}

bool Messenger::SendMessage(Message message) const {
    return PostMessage(m_target.data(), std::move(message));
}

} // namespace amortiva
