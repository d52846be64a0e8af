// The menu field: label, button and menu, and what a choice does.
#include "input/MenuField.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <algorithm>

#include "input/Metrics.h"
#include "platform/Handler.h"
#include "platform/MenuItems.h"

namespace amortiva {

MenuField::MenuField(const QString& name, const QString& label, const QString& menuName,
                     QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label, this)), m_button(new QPushButton(menuName, this)),
      m_menu(new QMenu(this)) {
    setObjectName(name);
    m_label->setObjectName(name + QStringLiteral("Label"));
    m_button->setObjectName(name + QStringLiteral("Button"));
    m_menu->setObjectName(menuName);
    m_menu->setTitle(menuName);
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A mnemonic in the label's text moves the focus to its buddy, the button.
    m_label->setBuddy(m_button);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_button);
    layout->addStretch(1);
    connect(m_button, &QPushButton::clicked, this, &MenuField::Open);
}

QString MenuField::MarkedLabel() const {
    if (QAction* marked = FindMarked(m_menu))
        return marked->text();
    return m_menu->objectName();
}

void MenuField::SetDivider(int units) {
    // A negative divider counts as 0, which leaves the width to the label's text.
    m_divider = std::max(units, 0);
    updateLabelWidth();
}

void MenuField::Open() {
    // exec runs an event loop of its own, in which this field can be deleted; the guard is then
    // null and no member may be touched. A menu closed without a choice returns null and changes
    // nothing.
    QPointer<MenuField> self(this);
    QAction* chosen = m_menu->exec(m_button->mapToGlobal(QPoint(0, m_button->height())));
    if (!self || !chosen)
        return;
    // Marking comes first because MarkedLabel reads the mark.
    MarkItem(m_menu, chosen);
    m_button->setText(MarkedLabel());
    if (std::optional<Message> message = ItemMessage(chosen))
        PostMessage(window(), std::move(*message));
}

void MenuField::changeEvent(QEvent* e) {
    // Layout units follow the font, so the fixed width has to be worked out again.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
        updateLabelWidth();
    QWidget::changeEvent(e);
}

void MenuField::updateLabelWidth() {
    // With a digit 9 pixels wide, a divider of 35 gives 35 * 9 / 7.5 = 42 pixels; a label text
    // that needs 50 gets 50.
    m_label->setFixedWidth(std::max(layoutUnits(this, m_divider), m_label->sizeHint().width()));
}

} // namespace amortiva
