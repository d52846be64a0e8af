// The Interest tab: an inner bordered box with the pattern menu and five fields, and the page
// corner below it.
#include "input/InterestInputBox.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "input/FormFields.h"
#include "input/MenuField.h"
#include "input/Metrics.h"
#include "input/NumberInputControl.h"
#include "input/PageFlipper.h"
#include "platform/MenuItems.h"

namespace amortiva {

namespace {

constexpr FormFieldSpec kInitialChangePeriod{"InitialChangePeriod", "Initial Change Period:", 'i',
                                             "0"};
constexpr FormFieldSpec kMaxInitialChange{"MaxInitialChange", "Max. Initial Change:", 'f', "0.000"};
constexpr FormFieldSpec kSubsequentChangeInterval{"SubsequentChangeInterval",
                                                  "Subsequent Change Interval:", 'i', "0"};
constexpr FormFieldSpec kMaxSubsequentChange{"MaxSubsequentChange", "Max. Subsequent Change:", 'f',
                                             "0.000"};
constexpr FormFieldSpec kRateCapFloor{"RateCapFloor", "Rate Cap/Floor:", 'f', "0.000"};

} // namespace

InterestInputBox::InterestInputBox(const QString& name, QWidget* parent)
    : QWidget(parent), Handler(this) {
    setObjectName(name);
    QFrame* inner = makeFancyBox(this, name + QStringLiteral("Box"));

    // The pattern items carry no message: choosing one only rebuilds the fields.
    constexpr PatternItem kPatterns[] = {{"Fixed", 0}, {"Adjustable", 0}};
    m_patternField = makePatternField(inner, QStringLiteral("AnalysisBoxMenu"),
                                      QStringLiteral("Pattern:"), 40, kPatterns);

    QWidget* left = makeFieldColumn(inner, QStringLiteral("LeftColumn"), 210);
    QWidget* right = makeFieldColumn(inner, QStringLiteral("RightColumn"), 160);
    m_initialChangePeriod = makeFormField(left, kInitialChangePeriod, 135, 75);
    m_maxInitialChange = makeFormField(left, kMaxInitialChange, 135, 75);
    m_subsequentChangeInterval = makeFormField(left, kSubsequentChangeInterval, 135, 75);
    m_maxSubsequentChange = makeFormField(left, kMaxSubsequentChange, 135, 75);
    m_rateCapFloor = makeFormField(right, kRateCapFloor, 90, 70);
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

void InterestInputBox::MessageReceived(Message& message) {
    if (message.what == 0)
        return;
    Handler::MessageReceived(message);
}

} // namespace amortiva
