// The Analysis tab: the model menu, the rate-index fields and the model's fields.
#include "input/AnalysisInputBox.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

#include "codes/CommandCodes.h"
#include "document/LoanFields.h"
#include "input/FormFields.h"
#include "input/MenuField.h"
#include "input/Metrics.h"
#include "input/NumberInputControl.h"
#include "platform/MenuItems.h"

namespace amortiva {

namespace {

constexpr int kModelDivider = 135, kModelText = 75, kModelColumn = 210;
constexpr int kRateDivider = 145, kRateText = 90, kRateColumn = 235;

constexpr FormFieldSpec kModelFields[] = {
    {"StartingPeriod", "Starting Period:", 'i', "0",
     "The payment the extra payments start with, counted from 1. Not used yet."},
    {"NumberOfPeriods", "Number of Periods:", 'i', "0",
     "How many payments the extra payments last. Not used yet."}};
// The rate index's fields, from the top; the interval below them is kept nowhere.
constexpr FieldId kRateIndexFields[] = {FieldId::Index, FieldId::Margin, FieldId::IndexChange};
constexpr FormFieldSpec kIntervalField{
    "IndexAdjustmentInterval", "Index Adjustment Interval:", 'f', "0.000",
    "Not used yet: the rate changes at the Interest tab's intervals, and this entry changes "
    "nothing."};

constexpr PatternItem kModelItems[] = {{"Loan Comparison", code::AMlc},
                                       {"Refinancing", code::AMre},
                                       {"Debt Consolidation", code::AMdc},
                                       {"Extra Payment", code::AMep}};

} // namespace

AnalysisInputBox::AnalysisInputBox(const QString& name, QWidget* parent)
    : QWidget(parent), Handler(this) {
    setObjectName(name);
    QFrame* box = makeFancyBox(this, name + QStringLiteral("Box"));

    m_modelField = makePatternField(box, QStringLiteral("AnalysisBoxMenu"),
                                    QStringLiteral("Model:"), 35, kModelItems);

    // The model column keeps its width while empty, so the rate-index fields never move.
    m_modelColumn = makeFieldColumn(box, QStringLiteral("ModelColumn"), kModelColumn);
    m_rateColumn = makeFieldColumn(box, QStringLiteral("RateIndexColumn"), kRateColumn);
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_modelColumn);
    // The wide gap of the arrangement gives way first when the tab is narrow.
    columns->addSpacing(layoutUnits(this, 20));
    columns->addSpacerItem(
        new QSpacerItem(layoutUnits(this, 190), 0, QSizePolicy::Preferred, QSizePolicy::Minimum));
    columns->addWidget(m_rateColumn);
    columns->addStretch(1);

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(layoutUnits(this, 10), layoutUnits(this, 4),
                                  layoutUnits(this, 10), layoutUnits(this, 8));
    boxLayout->addWidget(m_modelField, 0, Qt::AlignLeft);
    boxLayout->addLayout(columns);
    boxLayout->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(layoutUnits(this, 10), layoutUnits(this, 4), layoutUnits(this, 11),
                              layoutUnits(this, 4));
    outer->addWidget(box);

    SetRateIndex();
}

void AnalysisInputBox::SetRateIndex() {
    QList<TextControl*> column;
    for (std::size_t i = 0; i < m_rateIndex.size(); ++i) {
        // The interval is kept nowhere and read by nothing: its field fires nothing.
        m_rateIndex[i] = i < std::size(kRateIndexFields)
                             ? makeFormField(m_rateColumn, field(kRateIndexFields[i]), kRateDivider,
                                             kRateText, code::ATen)
                             : makeFormField(m_rateColumn, kIntervalField, kRateDivider, kRateText);
        columnLayout(m_rateColumn)->addWidget(m_rateIndex[i]);
        column.append(m_rateIndex[i]);
    }
    alignDividers(column);
}

void AnalysisInputBox::GetRateIndex(RatePlan& plan) const {
    PaymentPlan unused;
    for (std::size_t i = 0; i < std::size(kRateIndexFields); ++i) {
        const LoanField& f = field(kRateIndexFields[i]);
        setPlanValue(f, unused, plan, enteredPlanValue(m_rateIndex[i], f));
    }
}

void AnalysisInputBox::SetRateIndex(const RatePlan& plan) {
    const PaymentPlan unused;
    for (std::size_t i = 0; i < std::size(kRateIndexFields); ++i) {
        const LoanField& f = field(kRateIndexFields[i]);
        showPlanValue(m_rateIndex[i], f, planValue(f, unused, plan));
    }
}

void AnalysisInputBox::DeleteInputCtrl() {
    for (NumberInputControl*& field : m_modelFields) {
        delete field;
        field = nullptr;
    }
}

void AnalysisInputBox::SetLoanComparison() {
    DeleteInputCtrl();
}

void AnalysisInputBox::SetRefinancing() {
    DeleteInputCtrl();
}

void AnalysisInputBox::SetDebtConsolidation() {
    DeleteInputCtrl();
}

void AnalysisInputBox::SetExtraPayment() {
    DeleteInputCtrl();
    QList<TextControl*> column;
    for (std::size_t i = 0; i < m_modelFields.size(); ++i) {
        m_modelFields[i] = makeFormField(m_modelColumn, kModelFields[i], kModelDivider, kModelText);
        columnLayout(m_modelColumn)->addWidget(m_modelFields[i]);
        m_modelFields[i]->show();
        column.append(m_modelFields[i]);
    }
    alignDividers(column);
    // The model's column comes before the rate index beside it.
    chainFocus(m_modelField->MenuButton(), {m_modelFields[0], m_modelFields[1]});
}

void AnalysisInputBox::MessageReceived(Message& message) {
    switch (message.what) {
    case code::AMlc:
        SetLoanComparison();
        break;
    case code::AMre:
        SetRefinancing();
        break;
    case code::AMdc:
        SetDebtConsolidation();
        break;
    case code::AMep:
        SetExtraPayment();
        break;
    default:
        Handler::MessageReceived(message);
    }
}

} // namespace amortiva
