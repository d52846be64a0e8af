// Menu items that carry a message: every menu of the program attaches its messages to its items
// this one way. An item of the menu bar or of a pop-up menu posts its message to its target when
// triggered (PostOnTrigger); the pop-up fields of the input tabs run their menu and post the
// chosen item's message themselves. Also the radio marking of a pop-up menu (the chosen item
// marked, every other unmarked).
#pragma once

#include <QtCore/QString>

#include <functional>
#include <optional>

#include "platform/Message.h"

class QAction;
class QMenu;
class QObject;

namespace amortiva {

// Appends an item; it carries `message` when given. The item is named after its label.
QAction* AddMessageItem(QMenu* menu, const QString& label,
                        const std::optional<Message>& message = std::nullopt);
void SetItemMessage(QAction* item, const Message& message);
// The message the item carries: the one SetItemMessage gave it, otherwise a bare message of the
// code in the item's data() when that is a non-zero number; nothing for an item without either.
std::optional<Message> ItemMessage(const QAction* item);

// Posts the item's message to `target()` whenever the item is triggered, for as long as `context`
// exists; the target is asked at each trigger, so it may be made after the item. Qt flips a check
// item's mark as it fires; the mark is put back, so that it changes only where the message is
// handled.
void PostOnTrigger(QAction* item, QObject* context, std::function<QObject*()> target);

// Makes the items of `menu` radio items: checkable, drawn with a radio mark, at most one marked.
// Marks still change only where they are set (MarkItem, or the code a message reaches).
void MakeRadioItems(QMenu* menu);

// Marks `item` and unmarks every other item of `menu`.
void MarkItem(QMenu* menu, QAction* item);
// The marked item, or null.
QAction* FindMarked(const QMenu* menu);

} // namespace amortiva
