// The Payment tab: the series menu and the pattern tables it rebuilds the fields from.
#include "input/PaymentInputBox.h"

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
#include "platform/MenuItems.h"

namespace amortiva {

namespace {

constexpr int kPeriodDivider = 135, kPeriodText = 75, kPeriodColumn = 210;
constexpr int kPatternDivider = 100, kPatternText = 70, kPatternColumn = 170;

constexpr double kAmount = 1e12, kCount = 100000, kPercent = 1000;

constexpr FormFieldSpec kStartingPeriod{
    "StartingPeriod",
    "Starting Period:",
    'i',
    "0",
    "The payment the series starts with, counted from 1 (0 also means the first payment).",
    kCount};
constexpr FormFieldSpec kNumberOfPeriods{
    "NumberOfPeriods",
    "Number of Periods:",
    'i',
    "0",
    "How many payments the series lasts (0: to the last payment).",
    kCount};

constexpr FormFieldSpec kStepStart{
    "StartingAmount",
    "Starting Amount:",
    'f',
    "0.0",
    "The payment of the series' first level, in currency units (0: the regular payment).",
    kAmount};
constexpr FormFieldSpec kPerLevel{
    "NumberPerLevel",
    "Number Per Level:",
    'f',
    "1",
    "How many payments each level lasts: a whole number of payments, 1 or more.",
    kCount};
constexpr std::array kAmountStep{
    kStepStart,
    FormFieldSpec{"AmountChange", "Amount Change:", 'f', "0.0",
                  "Added to the payment at each new level, in currency units.", kAmount},
    kPerLevel};
constexpr std::array kPercentStep{
    kStepStart,
    FormFieldSpec{"PercentChange", "Percent Change:", 'f', "0.0",
                  "The payment grows by this at each new level, in percent.", kPercent},
    kPerLevel};
constexpr std::array kSkipPayment{
    FormFieldSpec{"AmountToMake", "Amount to Make:", 'f', "0.0",
                  "Each payment made, in currency units (0: the regular payment).", kAmount},
    FormFieldSpec{"AmountToSkip", "Amount to Skip:", 'f', "0.0",
                  "Each payment skipped, in currency units (0: nothing is paid).", kAmount},
    FormFieldSpec{"NumberToMake", "Number to Make:", 'i', "1",
                  "Payments made in each round, before the skipped ones.", kCount},
    FormFieldSpec{"NumberToSkip", "Number to Skip:", 'i', "1",
                  "Payments skipped in each round, after the ones made.", kCount}};
constexpr std::array kFixedPrincipal{
    FormFieldSpec{"PrincipalAmount", "Principal Amount:", 'f', "0.0",
                  "Principal paid with each period's interest, in currency units.", kAmount}};
constexpr std::array kExistingFixed{
    FormFieldSpec{"NoteBalance", "Note Balance:", 'f', "0.0",
                  "The existing note's balance when the series starts, in currency units.",
                  kAmount},
    FormFieldSpec{"PrincipalPayment", "Principal Payment:", 'f', "0.0",
                  "Principal paid on the note each payment, in currency units.", kAmount},
    FormFieldSpec{"RateForNote", "Rate for Note:", 'f', "0.0",
                  "The note's annual interest rate, in percent per year.", kPercent}};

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
    m_startingPeriod =
        makeFormField(m_periodColumn, kStartingPeriod, kPeriodDivider, kPeriodText, code::PTen);
    m_numberOfPeriods =
        makeFormField(m_periodColumn, kNumberOfPeriods, kPeriodDivider, kPeriodText, code::PTen);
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

template <std::size_t N>
void PaymentInputBox::SetPattern(const std::array<FormFieldSpec, N>& fields) {
    static_assert(N <= 4);
    DeleteInputCtrl();
    QList<TextControl*> column;
    for (std::size_t i = 0; i < N; ++i) {
        m_patternFields[i] =
            makeFormField(m_patternColumn, fields[i], kPatternDivider, kPatternText, code::PTen);
        columnLayout(m_patternColumn)->addWidget(m_patternFields[i]);
        m_patternFields[i]->show();
        column.append(m_patternFields[i]);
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
    SetPattern(kAmountStep);
}
void PaymentInputBox::SetPercentStep() {
    SetPattern(kPercentStep);
}
void PaymentInputBox::SetSkipPayment() {
    SetPattern(kSkipPayment);
}
void PaymentInputBox::SetFixedPrincipal() {
    SetPattern(kFixedPrincipal);
}
void PaymentInputBox::SetExistingFixed() {
    SetPattern(kExistingFixed);
}

namespace {

using Series = PaymentPlan::Series;

// The pattern code of each series, in the order of PaymentPlan::Series.
constexpr std::uint32_t kSeriesCodes[] = {code::PSre, code::PSas, code::PSps, code::PSsp,
                                          code::PSio, code::PSfp, code::PSef};

double realValue(NumberInputControl* field) {
    return field ? field->EnteredValue().d : 0;
}

long wholeValue(NumberInputControl* field) {
    return field ? long(field->EnteredValue().i) : 0;
}

} // namespace

NumberInputControl* PaymentInputBox::fieldNamed(const char* name) const {
    for (NumberInputControl* field : m_patternFields)
        if (field && field->objectName() == QLatin1String(name))
            return field;
    return nullptr;
}

PaymentPlan PaymentInputBox::GetPlan() const {
    PaymentPlan plan;
    const QString marked = m_seriesField->MarkedLabel();
    for (std::size_t s = 0; s < std::size(kSeriesItems); ++s)
        if (marked == QLatin1String(kSeriesItems[s].label))
            plan.series = Series(s);
    plan.startingPeriod = wholeValue(m_startingPeriod);
    plan.numberOfPeriods = wholeValue(m_numberOfPeriods);
    switch (plan.series) {
    case Series::AmountStep:
    case Series::PercentStep:
        plan.startingAmount = realValue(fieldNamed("StartingAmount"));
        plan.amountChange = realValue(fieldNamed("AmountChange"));
        plan.percentChange = realValue(fieldNamed("PercentChange")) / 100;
        plan.numberPerLevel = realValue(fieldNamed("NumberPerLevel"));
        break;
    case Series::SkipPayment:
        plan.makeAmount = realValue(fieldNamed("AmountToMake"));
        plan.skipAmount = realValue(fieldNamed("AmountToSkip"));
        plan.makeCount = wholeValue(fieldNamed("NumberToMake"));
        plan.skipCount = wholeValue(fieldNamed("NumberToSkip"));
        break;
    case Series::FixedPrincipal:
        plan.principalAmount = realValue(fieldNamed("PrincipalAmount"));
        break;
    case Series::ExistingFixed:
        plan.noteBalance = realValue(fieldNamed("NoteBalance"));
        plan.notePrincipal = realValue(fieldNamed("PrincipalPayment"));
        plan.noteRate = realValue(fieldNamed("RateForNote")) / 100;
        break;
    case Series::Regular:
    case Series::InterestOnly:
        break;
    }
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
    auto set = [this](const char* name, double value) {
        if (NumberInputControl* field = fieldNamed(name))
            field->SetValue(value);
    };
    m_startingPeriod->SetValue(double(plan.startingPeriod));
    m_numberOfPeriods->SetValue(double(plan.numberOfPeriods));
    set("StartingAmount", plan.startingAmount);
    set("AmountChange", plan.amountChange);
    if (NumberInputControl* field = fieldNamed("PercentChange"))
        showPercent(field, plan.percentChange * 100);
    set("NumberPerLevel", plan.numberPerLevel);
    set("AmountToMake", plan.makeAmount);
    set("AmountToSkip", plan.skipAmount);
    set("NumberToMake", double(plan.makeCount));
    set("NumberToSkip", double(plan.skipCount));
    set("PrincipalAmount", plan.principalAmount);
    set("NoteBalance", plan.noteBalance);
    set("PrincipalPayment", plan.notePrincipal);
    if (NumberInputControl* field = fieldNamed("RateForNote"))
        showPercent(field, plan.noteRate * 100);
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
