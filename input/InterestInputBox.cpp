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
#include "input/FormFields.h"
#include "input/MenuField.h"
#include "input/Metrics.h"
#include "input/NumberInputControl.h"
#include "input/PageFlipper.h"
#include "platform/MenuItems.h"

namespace amortiva {

namespace {

constexpr double kCount = 100000, kPercent = 1000;

constexpr FormFieldSpec kInitialChangePeriod{
    "InitialChangePeriod",
    "Initial Change Period:",
    'i',
    "0",
    "Payments at the loan's rate before the rate first changes: 1 or more.",
    kCount};
constexpr FormFieldSpec kMaxInitialChange{
    "MaxInitialChange",
    "Max. Initial Change:",
    'f',
    "0.000",
    "How far the first change may move the rate either way, in percent per year (0: no limit).",
    kPercent};
constexpr FormFieldSpec kSubsequentChangeInterval{"SubsequentChangeInterval",
                                                  "Subsequent Change Interval:",
                                                  'i',
                                                  "0",
                                                  "Payments between later rate changes: 1 or more.",
                                                  kCount};
constexpr FormFieldSpec kMaxSubsequentChange{
    "MaxSubsequentChange",
    "Max. Subsequent Change:",
    'f',
    "0.000",
    "How far each later change may move the rate either way, in percent per year (0: no "
    "limit).",
    kPercent};
constexpr FormFieldSpec kRateCapFloor{
    "RateCapFloor",
    "Rate Cap/Floor:",
    'f',
    "0.000",
    "How far the rate may ever move from the loan's rate either way, in percent per year (0: "
    "no limit).",
    kPercent};

} // namespace

InterestInputBox::InterestInputBox(const QString& name, QWidget* parent)
    : QWidget(parent), Handler(this) {
    setObjectName(name);
    QFrame* inner = makeFancyBox(this, name + QStringLiteral("Box"));

    constexpr PatternItem kPatterns[] = {{"Fixed", code::IPfx}, {"Adjustable", code::IPad}};
    m_patternField = makePatternField(inner, QStringLiteral("AnalysisBoxMenu"),
                                      QStringLiteral("Pattern:"), 40, kPatterns);

    QWidget* left = makeFieldColumn(inner, QStringLiteral("LeftColumn"), 210);
    QWidget* right = makeFieldColumn(inner, QStringLiteral("RightColumn"), 160);
    m_initialChangePeriod = makeFormField(left, kInitialChangePeriod, 135, 75, code::ITen);
    m_maxInitialChange = makeFormField(left, kMaxInitialChange, 135, 75, code::ITen);
    m_subsequentChangeInterval =
        makeFormField(left, kSubsequentChangeInterval, 135, 75, code::ITen);
    m_maxSubsequentChange = makeFormField(left, kMaxSubsequentChange, 135, 75, code::ITen);
    m_rateCapFloor = makeFormField(right, kRateCapFloor, 90, 70, code::ITen);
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

void InterestInputBox::GetPlan(RatePlan& plan) const {
    plan.adjustable = IsAdjustable();
    plan.initialChangePeriod = m_initialChangePeriod->EnteredValue().i;
    plan.changeInterval = m_subsequentChangeInterval->EnteredValue().i;
    plan.maxInitialChange = m_maxInitialChange->EnteredValue().d / 100;
    plan.maxSubsequentChange = m_maxSubsequentChange->EnteredValue().d / 100;
    plan.rateCapFloor = m_rateCapFloor->EnteredValue().d / 100;
}

void InterestInputBox::SetPlan(const RatePlan& plan) {
    const QString label = plan.adjustable ? QStringLiteral("Adjustable") : QStringLiteral("Fixed");
    for (QAction* item : m_patternField->Menu()->actions())
        if (item->text() == label)
            MarkItem(m_patternField->Menu(), item);
    m_patternField->MenuButton()->setText(m_patternField->MarkedLabel());
    m_initialChangePeriod->SetValue(double(plan.initialChangePeriod));
    m_subsequentChangeInterval->SetValue(double(plan.changeInterval));
    showPercent(m_maxInitialChange, plan.maxInitialChange * 100);
    showPercent(m_maxSubsequentChange, plan.maxSubsequentChange * 100);
    showPercent(m_rateCapFloor, plan.rateCapFloor * 100);
}

void InterestInputBox::MessageReceived(Message& message) {
    if (message.what == 0)
        return;
    Handler::MessageReceived(message);
}

} // namespace amortiva
