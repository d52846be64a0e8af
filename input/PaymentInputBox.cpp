// The Payment tab: the series menu and the pattern tables it rebuilds the fields from.
#include "input/PaymentInputBox.h"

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
#include "platform/MenuItems.h"

namespace amortiva {

namespace {

constexpr int kPeriodDivider = 135, kPeriodText = 75, kPeriodColumn = 210;
constexpr int kPatternDivider = 100, kPatternText = 70, kPatternColumn = 170;

constexpr PatternItem kSeriesItems[] = {
    {"Regular", code::PSre},       {"Amount Step", code::PSas},   {"Percent Step", code::PSps},
    {"Skip Payment", code::PSsp},  {"Interest Only", code::PSio}, {"Fixed Principal", code::PSfp},
    {"Existing Fixed", code::PSef}};

} // namespace

PaymentInputBox::PaymentInputBox(const QString& name, QWidget* parent)
    : QWidget(parent), Handler(this) {
    setObjectName(name);
    QFrame* box = makeFancyBox(this, name + QStringLiteral("Box"));

    m_seriesField = makePatternField(box, QStringLiteral("PaymentBoxMenu"),
                                     QStringLiteral("Series:"), 35, kSeriesItems);

    m_periodColumn = makeFieldColumn(box, QStringLiteral("PeriodColumn"), kPeriodColumn);
    m_patternColumn = makeFieldColumn(box, QStringLiteral("PatternColumn"), kPatternColumn);
    auto* columns = new QHBoxLayout;
    columns->addWidget(m_periodColumn);
    columns->addSpacing(layoutUnits(this, 60));
    columns->addWidget(m_patternColumn);
    columns->addStretch(1);

    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(layoutUnits(this, 10), layoutUnits(this, 4),
                                  layoutUnits(this, 10), layoutUnits(this, 8));
    boxLayout->addWidget(m_seriesField, 0, Qt::AlignLeft);
    boxLayout->addLayout(columns);
    boxLayout->addStretch(1);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(layoutUnits(this, 10), layoutUnits(this, 4), layoutUnits(this, 11),
                              layoutUnits(this, 4));
    outer->addWidget(box);

    SetRegular();
}

NumberInputControl* PaymentInputBox::patternField(int index) const {
    if (index < 0 || index >= int(m_patternFields.size()))
        return nullptr;
    return m_patternFields[std::size_t(index)];
}

void PaymentInputBox::DeleteInputCtrl() {
    for (NumberInputControl*& field : m_patternFields) {
        delete field;
        field = nullptr;
    }
    delete m_startingPeriod;
    m_startingPeriod = nullptr;
    delete m_numberOfPeriods;
    m_numberOfPeriods = nullptr;
}

void PaymentInputBox::SetPeriod() {
    m_startingPeriod = makeFormField(m_periodColumn, field(FieldId::SeriesStart), kPeriodDivider,
                                     kPeriodText, code::PTen);
    m_numberOfPeriods = makeFormField(m_periodColumn, field(FieldId::SeriesPeriods), kPeriodDivider,
                                      kPeriodText, code::PTen);
    for (NumberInputControl* field : {m_startingPeriod, m_numberOfPeriods}) {
        columnLayout(m_periodColumn)->addWidget(field);
        field->show();
    }
    alignDividers({m_startingPeriod, m_numberOfPeriods});
    // Down the period column, then down the pattern's.
    chainFocus(m_seriesField->MenuButton(),
               {m_startingPeriod, m_numberOfPeriods, m_patternFields[0], m_patternFields[1],
                m_patternFields[2], m_patternFields[3]});
}

void PaymentInputBox::SetPattern(PaymentPlan::Series series) {
    DeleteInputCtrl();
    QList<TextControl*> column;
    std::size_t i = 0;
    // The series' own fields, in the table's order, below the two every series has.
    for (const LoanField& f : planFields())
        if (f.tab == FieldTab::Payment && f.series != kAnySeries &&
            (f.series & seriesBit(series)) && i < m_patternFields.size()) {
            m_patternFields[i] =
                makeFormField(m_patternColumn, f, kPatternDivider, kPatternText, code::PTen);
            columnLayout(m_patternColumn)->addWidget(m_patternFields[i]);
            m_patternFields[i]->show();
            column.append(m_patternFields[i]);
            ++i;
        }
    alignDividers(column);
    SetPeriod();
}

void PaymentInputBox::SetRegular() {
    DeleteInputCtrl();
    SetPeriod();
}

void PaymentInputBox::SetInterestOnly() {
    DeleteInputCtrl();
    SetPeriod();
}

void PaymentInputBox::SetAmountStep() {
    SetPattern(PaymentPlan::Series::AmountStep);
}
void PaymentInputBox::SetPercentStep() {
    SetPattern(PaymentPlan::Series::PercentStep);
}
void PaymentInputBox::SetSkipPayment() {
    SetPattern(PaymentPlan::Series::SkipPayment);
}
void PaymentInputBox::SetFixedPrincipal() {
    SetPattern(PaymentPlan::Series::FixedPrincipal);
}
void PaymentInputBox::SetExistingFixed() {
    SetPattern(PaymentPlan::Series::ExistingFixed);
}

namespace {

using Series = PaymentPlan::Series;

// The pattern code of each series, in the order of PaymentPlan::Series.
constexpr std::uint32_t kSeriesCodes[] = {code::PSre, code::PSas, code::PSps, code::PSsp,
                                          code::PSio, code::PSfp, code::PSef};

} // namespace

NumberInputControl* PaymentInputBox::fieldOf(const LoanField& f) const {
    for (NumberInputControl* field : {m_startingPeriod, m_numberOfPeriods, m_patternFields[0],
                                      m_patternFields[1], m_patternFields[2], m_patternFields[3]})
        if (field && field->objectName() == QLatin1String(f.object))
            return field;
    return nullptr;
}

PaymentPlan PaymentInputBox::GetPlan() const {
    PaymentPlan plan;
    const QString marked = m_seriesField->MarkedLabel();
    for (std::size_t s = 0; s < std::size(kSeriesItems); ++s)
        if (marked == QLatin1String(kSeriesItems[s].label))
            plan.series = Series(s);
    // Each field the series shows; the others keep a new plan's values.
    RatePlan unused;
    for (const LoanField& f : planFields())
        if (f.tab == FieldTab::Payment)
            if (NumberInputControl* field = fieldOf(f))
                setPlanValue(f, plan, unused, enteredPlanValue(field, f));
    return plan;
}

void PaymentInputBox::SetPlan(const PaymentPlan& plan) {
    const std::size_t s = std::size_t(plan.series);
    if (s >= std::size(kSeriesItems))
        return;
    MenuField* menu = m_seriesField;
    for (QAction* item : menu->Menu()->actions())
        if (item->text() == QLatin1String(kSeriesItems[s].label))
            MarkItem(menu->Menu(), item);
    menu->MenuButton()->setText(menu->MarkedLabel());
    Message pattern(kSeriesCodes[s]);
    MessageReceived(pattern);
    const RatePlan unused;
    for (const LoanField& f : planFields())
        if (f.tab == FieldTab::Payment)
            showPlanValue(fieldOf(f), f, planValue(f, plan, unused));
}

void PaymentInputBox::MessageReceived(Message& message) {
    switch (message.what) {
    case code::PSre:
        SetRegular();
        break;
    case code::PSas:
        SetAmountStep();
        break;
    case code::PSps:
        SetPercentStep();
        break;
    case code::PSsp:
        SetSkipPayment();
        break;
    case code::PSio:
        SetInterestOnly();
        break;
    case code::PSfp:
        SetFixedPrincipal();
        break;
    case code::PSef:
        SetExistingFixed();
        break;
    default:
        Handler::MessageReceived(message);
    }
}

} // namespace amortiva
