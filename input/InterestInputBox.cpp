// The Interest tab: an inner bordered box with the pattern menu and five fields, and the page
// corner below it.
#include "input/InterestInputBox.h"

#include <QtGui/QAction>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include "codes/CommandCodes.h"
#include "document/LoanFields.h"
#include "input/FormFields.h"
#include "input/MenuField.h"
#include "input/Metrics.h"
#include "input/NumberInputControl.h"
#include "input/PageFlipper.h"
#include "platform/MenuItems.h"

namespace amortiva {

InterestInputBox::InterestInputBox(const QString& name, QWidget* parent)
    : QWidget(parent), Handler(this) {
    setObjectName(name);
    QFrame* inner = makeFancyBox(this, name + QStringLiteral("Box"));

    constexpr PatternItem kPatterns[] = {{"Fixed", code::IPfx}, {"Adjustable", code::IPad}};
    m_patternField = makePatternField(inner, QStringLiteral("AnalysisBoxMenu"),
                                      QStringLiteral("Pattern:"), 40, kPatterns);

    QWidget* left = makeFieldColumn(inner, QStringLiteral("LeftColumn"), 210);
    QWidget* right = makeFieldColumn(inner, QStringLiteral("RightColumn"), 160);
    auto leftField = [left](FieldId id) {
        return makeFormField(left, field(id), 135, 75, code::ITen);
    };
    m_initialChangePeriod = leftField(FieldId::InitialChangePeriod);
    m_maxInitialChange = leftField(FieldId::MaxInitialChange);
    m_subsequentChangeInterval = leftField(FieldId::ChangeInterval);
    m_maxSubsequentChange = leftField(FieldId::MaxChange);
    m_rateCapFloor = makeFormField(right, field(FieldId::RateCap), 90, 70, code::ITen);
    for (NumberInputControl* field : {m_initialChangePeriod, m_maxInitialChange,
                                      m_subsequentChangeInterval, m_maxSubsequentChange})
        columnLayout(left)->addWidget(field);
    columnLayout(right)->addWidget(m_rateCapFloor);
    alignDividers({m_initialChangePeriod, m_maxInitialChange, m_subsequentChangeInterval,
                   m_maxSubsequentChange});

    auto* columns = new QHBoxLayout;
    columns->addWidget(left);
    columns->addSpacing(layoutUnits(this, 20));
    columns->addWidget(right);
    columns->addStretch(1);
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(layoutUnits(this, 10), layoutUnits(this, 4),
                                    layoutUnits(this, 10), layoutUnits(this, 8));
    innerLayout->addWidget(m_patternField, 0, Qt::AlignLeft);
    innerLayout->addLayout(columns);
    innerLayout->addStretch(1);

    m_pageFlipper = new PageFlipper(QStringLiteral("PageFlipper"), this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(layoutUnits(this, 10), layoutUnits(this, 4), layoutUnits(this, 11),
                              layoutUnits(this, 4));
    outer->addWidget(inner, 1);
    outer->addWidget(m_pageFlipper, 0, Qt::AlignLeft);
}

bool InterestInputBox::IsAdjustable() const {
    return m_patternField->MarkedLabel() == QLatin1String("Adjustable");
}

std::array<std::pair<FieldId, NumberInputControl*>, 5> InterestInputBox::fields() const {
    return {{{FieldId::InitialChangePeriod, m_initialChangePeriod},
             {FieldId::ChangeInterval, m_subsequentChangeInterval},
             {FieldId::MaxInitialChange, m_maxInitialChange},
             {FieldId::MaxChange, m_maxSubsequentChange},
             {FieldId::RateCap, m_rateCapFloor}}};
}

void InterestInputBox::GetPlan(RatePlan& plan) const {
    plan.adjustable = IsAdjustable();
    PaymentPlan unused;
    for (const auto& [id, control] : fields())
        setPlanValue(field(id), unused, plan, enteredPlanValue(control, field(id)));
}

void InterestInputBox::SetPlan(const RatePlan& plan) {
    const QString label = plan.adjustable ? QStringLiteral("Adjustable") : QStringLiteral("Fixed");
    for (QAction* item : m_patternField->Menu()->actions())
        if (item->text() == label)
            MarkItem(m_patternField->Menu(), item);
    m_patternField->MenuButton()->setText(m_patternField->MarkedLabel());
    const PaymentPlan unused;
    for (const auto& [id, control] : fields())
        showPlanValue(control, field(id), planValue(field(id), unused, plan));
}

void InterestInputBox::MessageReceived(Message& message) {
    if (message.what == 0)
        return;
    Handler::MessageReceived(message);
}

} // namespace amortiva
