// The Payment tab: the series menu and the pattern tables it rebuilds the fields from.
#include "input/PaymentInputBox.h"

#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include "input/FormFields.h"
#include "input/MenuField.h"
#include "input/Metrics.h"
#include "input/NumberInputControl.h"
#include "platform/MenuItems.h"

namespace amortiva {

namespace {

constexpr int kPeriodDivider = 135, kPeriodText = 75, kPeriodColumn = 210;
constexpr int kPatternDivider = 100, kPatternText = 70, kPatternColumn = 170;

constexpr FormFieldSpec kStartingPeriod{"StartingPeriod", "Starting Period:", 'i', "0"};
constexpr FormFieldSpec kNumberOfPeriods{"NumberOfPeriods", "Number of Periods:", 'i', "0"};

constexpr std::array kAmountStep{FormFieldSpec{"StartingAmount", "Starting Amount:", 'f', "0.0"},
                                 FormFieldSpec{"AmountChange", "Amount Change:", 'f', "0.0"},
                                 FormFieldSpec{"NumberPerLevel", "Number Per Level:", 'f', "1"}};
constexpr std::array kPercentStep{FormFieldSpec{"StartingAmount", "Starting Amount:", 'f', "0.0"},
                                  FormFieldSpec{"PercentChange", "Percent Change:", 'f', "0.0"},
                                  FormFieldSpec{"NumberPerLevel", "Number Per Level:", 'f', "1"}};
constexpr std::array kSkipPayment{FormFieldSpec{"AmountToMake", "Amount to Make:", 'f', "0.0"},
                                  FormFieldSpec{"AmountToSkip", "Amount to Skip:", 'f', "0.0"},
                                  FormFieldSpec{"NumberToMake", "Number to Make:", 'i', "1"},
                                  FormFieldSpec{"NumberToSkip", "Number to Skip:", 'i', "1"}};
constexpr std::array kFixedPrincipal{
    FormFieldSpec{"PrincipalAmount", "Principal Amount:", 'f', "0.0"}};
constexpr std::array kExistingFixed{
    FormFieldSpec{"NoteBalance", "Note Balance:", 'f', "0.0"},
    FormFieldSpec{"PrincipalPayment", "Principal Payment:", 'f', "0.0"},
    FormFieldSpec{"RateForNote", "Rate for Note:", 'f', "0.0"}};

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
    m_startingPeriod = makeFormField(m_periodColumn, kStartingPeriod, kPeriodDivider, kPeriodText);
    m_numberOfPeriods =
        makeFormField(m_periodColumn, kNumberOfPeriods, kPeriodDivider, kPeriodText);
    for (NumberInputControl* field : {m_startingPeriod, m_numberOfPeriods}) {
        columnLayout(m_periodColumn)->addWidget(field);
        field->show();
    }
    alignDividers({m_startingPeriod, m_numberOfPeriods});
}

template <std::size_t N>
void PaymentInputBox::SetPattern(const std::array<FormFieldSpec, N>& fields) {
    static_assert(N <= 4);
    DeleteInputCtrl();
    QList<TextControl*> column;
    for (std::size_t i = 0; i < N; ++i) {
        m_patternFields[i] =
            makeFormField(m_patternColumn, fields[i], kPatternDivider, kPatternText);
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
