// The pop-up field: a line edit that never edits or selects; presses, and Space, Enter or Down
// when it has the focus, open the menu.
#include "input/PopTextControl.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "input/KeyFilters.h"
#include "platform/MenuItems.h"

namespace amortiva {

PopTextControl::PopTextControl(const QString& name, const QString& label, const QString& text,
                               const Message& message, QMenu* menu, QWidget* parent)
    : TextControl(name, label, text, message, parent), m_menu(menu) {
    TextView()->setReadOnly(true);
    // Reached by Tab, where Space, Enter or Down opens the menu; a click opens it without taking
    // the focus.
    TextView()->setFocusPolicy(Qt::TabFocus);
    TextView()->setContextMenuPolicy(Qt::NoContextMenu);
    TextView()->setCursor(Qt::PointingHandCursor);
    TextView()->installEventFilter(new PopFilter(this));
    setFocusPolicy(Qt::TabFocus);
    SetDivider(0);
    if (m_menu && !m_menu->parent())
        m_menu->setParent(this, m_menu->windowFlags());
}

void PopTextControl::MouseDown(const QPoint& globalPosition) {
    if (!m_menu)
        return;
    QPointer<PopTextControl> self(this);
    QPointer<QMenu> menu(m_menu);
    QAction* chosen = menu->exec(globalPosition);
    if (!self || !menu || !chosen)
        return;
    MarkItem(menu, chosen);
    if (std::optional<Message> message = ItemMessage(chosen))
        PostMessage(window(), std::move(*message));
}

} // namespace amortiva
