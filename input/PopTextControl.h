// PopTextControl: a read-only text field without a label area that opens a pop-up menu when
// clicked, or from the keyboard (Space, Enter, Down) when Tab has brought the focus to it; the
// chosen item's message (MenuItems.h) is posted to the window, once. The owner fills the menu and
// changes the shown text with SetText.
#pragma once

#include <QtCore/QPoint>

#include "input/TextControl.h"

class QMenu;

namespace amortiva {

class PopTextControl : public TextControl {
    Q_OBJECT
public:
    // A `menu` without a parent is taken over by the control; otherwise its owner keeps it.
    PopTextControl(const QString& name, const QString& label, const QString& text,
                   const Message& message, QMenu* menu, QWidget* parent = nullptr);

    QMenu* Menu() const { return m_menu; }

    // Opens the menu at `globalPosition` and waits for the choice. A chosen item is marked and
    // its message posted to the window; a dismissed menu posts nothing.
    virtual void MouseDown(const QPoint& globalPosition);

private:
    QMenu* m_menu;
};

} // namespace amortiva
