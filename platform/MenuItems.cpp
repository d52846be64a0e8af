// An item's message lives in a small child object of the item, so that a Message needs no
// registration as a QVariant type.
#include "platform/MenuItems.h"

#include <QtGui/QAction>
#include <QtGui/QActionGroup>
#include <QtWidgets/QMenu>

#include "platform/Handler.h"

namespace amortiva {

namespace {

class ItemMessageHolder : public QObject {
public:
    ItemMessageHolder(QAction* item, const Message& message) : QObject(item), message(message) {
        setObjectName(QStringLiteral("ItemMessage"));
    }
    Message message;
};

ItemMessageHolder* holderOf(const QAction* item) {
    for (QObject* child : item->children())
        if (auto* holder = dynamic_cast<ItemMessageHolder*>(child))
            return holder;
    return nullptr;
}

} // namespace

QAction* AddMessageItem(QMenu* menu, const QString& label, const std::optional<Message>& message) {
    QAction* item = menu->addAction(label);
    item->setObjectName(label);
    item->setCheckable(true);
    if (message)
        SetItemMessage(item, *message);
    return item;
}

void SetItemMessage(QAction* item, const Message& message) {
    if (ItemMessageHolder* holder = holderOf(item))
        holder->message = message;
    else
        new ItemMessageHolder(item, message);
}

std::optional<Message> ItemMessage(const QAction* item) {
    if (!item)
        return std::nullopt;
    if (const ItemMessageHolder* holder = holderOf(item))
        return holder->message;
    bool ok = false;
    const uint what = item->data().toUInt(&ok);
    if (ok && what != 0)
        return Message(what);
    return std::nullopt;
}

void PostOnTrigger(QAction* item, QObject* context, std::function<QObject*()> target) {
    QObject::connect(item, &QAction::triggered, context, [item, target = std::move(target)] {
        if (item->isCheckable())
            item->setChecked(!item->isChecked());
        if (std::optional<Message> message = ItemMessage(item))
            PostMessage(target(), std::move(*message));
    });
}

void MakeRadioItems(QMenu* menu) {
    // The group only gives the radio look and keeps one mark; it never unmarks the last one.
    auto* group = new QActionGroup(menu);
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (QAction* item : menu->actions()) {
        item->setCheckable(true);
        group->addAction(item);
    }
}

void MarkItem(QMenu* menu, QAction* item) {
    for (QAction* other : menu->actions()) {
        if (other == item) {
            other->setCheckable(true);
            other->setChecked(true);
        } else if (other->isCheckable()) {
            other->setChecked(false);
        }
    }
}

QAction* FindMarked(const QMenu* menu) {
    for (QAction* item : menu->actions())
        if (item->isCheckable() && item->isChecked())
            return item;
    return nullptr;
}

} // namespace amortiva
