// The entry-form fields and boxes.
#include "input/FormFields.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QVBoxLayout>

#include "input/InputCodes.h"
#include "input/MenuField.h"
#include "input/Metrics.h"
#include "input/NumberInputControl.h"
#include "platform/MenuItems.h"

namespace amortiva {

NumberInputControl* makeFormField(QWidget* parent, const FormFieldSpec& spec, int divider,
                                  int textWidth) {
    auto* field = new NumberInputControl(
        QString::fromLatin1(spec.name), QString::fromLatin1(spec.label),
        QString::fromLatin1(spec.text), Message(code::NMme), spec.kind, nullptr, parent);
    field->SetDivider(divider);
    field->SetTextWidth(textWidth);
    field->SetAlignment(Qt::AlignRight, Qt::AlignRight);
    return field;
}

QWidget* makeFieldColumn(QWidget* parent, const QString& name, int width) {
    auto* column = new QWidget(parent);
    column->setObjectName(name);
    column->setMinimumWidth(layoutUnits(parent, width));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignTop);
    return column;
}

QVBoxLayout* columnLayout(QWidget* column) {
    return static_cast<QVBoxLayout*>(column->layout());
}

QFrame* makeFancyBox(QWidget* parent, const QString& name) {
    auto* box = new QFrame(parent);
    box->setObjectName(name);
    box->setFrameShape(QFrame::StyledPanel);
    box->setFrameShadow(QFrame::Sunken);
    return box;
}

MenuField* makePatternField(QWidget* parent, const QString& name, const QString& label, int divider,
                            std::span<const PatternItem> items) {
    auto* field = new MenuField(name, label, QString::fromLatin1(items.front().label), parent);
    field->SetDivider(divider);
    for (const PatternItem& item : items) {
        const QString text = QString::fromLatin1(item.label);
        if (item.what)
            AddMessageItem(field->Menu(), text, Message(item.what));
        else
            AddMessageItem(field->Menu(), text);
    }
    return field;
}

} // namespace amortiva
