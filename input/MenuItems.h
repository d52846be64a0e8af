// Menu items that carry a message, as the pop-up fields and menu fields of the input tabs use
// them, and the radio marking of a pop-up menu (the chosen item marked, every other unmarked).
#pragma once

#include <QtCore/QString>

#include <optional>

#include "platform/Message.h"

class QAction;
class QMenu;

namespace amortiva {

// Appends an item; it carries `message` when given. The item is named after its label.
QAction* AddMessageItem(QMenu* menu, const QString& label,
                        const std::optional<Message>& message = std::nullopt);
void SetItemMessage(QAction* item, const Message& message);
// The message the item carries: the one SetItemMessage gave it, otherwise a bare message of the
// code in the item's data() when that is a non-zero number; nothing for an item without either.
std::optional<Message> ItemMessage(const QAction* item);

// Marks `item` and unmarks every other item of `menu`.
void MarkItem(QMenu* menu, QAction* item);
// The marked item, or null.
QAction* FindMarked(const QMenu* menu);

} // namespace amortiva
