// The entry-form fields and boxes.
#include "input/FormFields.h"

#include <QtGui/QAction>
#include <QtWidgets/QFrame>
#include <QtWidgets/QMenu>

#include <QtWidgets/QVBoxLayout>
#include <string>

#include "document/LoanFields.h"
#include "input/InputCodes.h"
#include "input/MenuField.h"
#include "input/Metrics.h"
#include "input/NumberInputControl.h"
#include "platform/MenuItems.h"
#include "schedule/CellFormat.h"

namespace amortiva {

namespace {
// The property that holds a field's table row: its FieldId + 1 (0: no row).
const char* const kRowProperty = "loanFieldRow";
} // namespace

NumberInputControl* makeFormField(QWidget* parent, const FormFieldSpec& spec, int divider,
                                  int textWidth, std::uint32_t what) {
    auto* field =
        new NumberInputControl(QString::fromLatin1(spec.name), QString::fromLatin1(spec.label),
                               QString::fromLatin1(spec.text), Message(what ? what : code::NMme),
                               spec.kind, nullptr, parent);
    field->SetDivider(divider);
    field->SetTextWidth(textWidth);
    field->SetAlignment(Qt::AlignRight, Qt::AlignRight);
    field->SetDescription(QString::fromUtf8(spec.description));
    return field;
}

NumberInputControl* makeFormField(QWidget* parent, const LoanField& row, int divider, int textWidth,
                                  std::uint32_t what) {
    const FormFieldSpec spec{row.object, row.label, row.storedWhole() ? 'i' : 'f', row.text,
                             row.tooltip};
    NumberInputControl* field = makeFormField(parent, spec, divider, textWidth, what);
    field->setProperty(kRowProperty, int(row.id) + 1);
    return field;
}

void showPlanValue(NumberInputControl* field, const LoanField& row, double value) {
    if (!field)
        return;
    if (row.percent())
        showPercent(field, toGiven(row, value));
    else
        field->SetValue(value);
}

double enteredPlanValue(NumberInputControl* field, const LoanField& row) {
    if (!field)
        return 0;
    const NumberValue value = field->EnteredValue();
    return fromGiven(row, field->IsInteger() ? double(value.i) : value.d);
}

void showPercent(NumberInputControl* field, double percent) {
    std::string text = fixedText(percent, 6);
    const std::size_t point = text.find('.');
    while (point != std::string::npos && text.size() > point + 4 && text.back() == '0')
        text.pop_back();
    if (text.size() < 18)
        text.insert(0, 18 - text.size(), ' ');
    field->SetText(QString::fromStdString(text));
}

QString formFieldProblem(NumberInputControl* field) {
    if (!field->HoldsOnlyANumber())
        return field->NotANumberText();
    const NumberValue value = field->GetValue();
    const double v = field->IsInteger() ? double(value.i) : value.d;
    const int row = field->property(kRowProperty).toInt();
    if (row > 0) {
        const LoanField& f = amortiva::field(FieldId(row - 1));
        if (!inFieldRange(f, v))
            return QString::fromStdString(fieldRangeMessage(f));
    }
    return {};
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

void chainFocus(QWidget* first, std::initializer_list<QWidget*> fields) {
    for (QWidget* field : fields) {
        if (!field)
            continue;
        // The widget that takes the focus: a field passes it on to its text.
        while (field->focusProxy())
            field = field->focusProxy();
        QWidget::setTabOrder(first, field);
        first = field;
    }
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
    MakeRadioItems(field->Menu());
    MarkItem(field->Menu(), field->Menu()->actions().front());
    return field;
}

} // namespace amortiva
