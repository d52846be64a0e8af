// MenuField: a labelled pop-up menu in radio mode whose button shows the marked item (the menu's
// name while none is marked). A choice marks the item and posts its message, if it carries one
// (MenuItems.h), to the window.
#pragma once

#include <QtWidgets/QWidget>

class QLabel;
class QMenu;
class QPushButton;

namespace amortiva {

class MenuField : public QWidget {
    Q_OBJECT
public:
    // `name` is the objectName (the button is name + "Button", the label name + "Label");
    // `menuName` names the menu and is shown until an item is marked.
    MenuField(const QString& name, const QString& label, const QString& menuName,
              QWidget* parent = nullptr);

    QMenu* Menu() const { return m_menu; }
    QPushButton* MenuButton() const { return m_button; }
    QLabel* LabelView() const { return m_label; }
    // What the button shows: the marked item's label, or the menu's name.
    QString MarkedLabel() const;
    // The label's width in layout units.
    void SetDivider(int units);

    // Opens the menu under the button and waits for the choice.
    void Open();

protected:
    void changeEvent(QEvent* e) override;

private:
    void updateLabelWidth();

    QLabel* m_label;
    QPushButton* m_button;
    QMenu* m_menu;
    int m_divider = 0;
};

} // namespace amortiva
