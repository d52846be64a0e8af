// The Loan tab: its fields and their arrangement, the summary view, the Calculate button, the
// unknown marker and the updates from the window.
#include "input/LoanInputBox.h"

#include <QtGui/QFontDatabase>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>

#include "calendar/CDate.h"
#include "document/DocumentState.h"
#include "document/LoanFields.h"
#include "input/DateInputControl.h"
#include "input/InputCodes.h"
#include "input/Metrics.h"
#include "input/NumberInputControl.h"
#include "input/SummaryView.h"
#include "schedule/CellFormat.h"
#include "schedule/ScheduleDriver.h"

namespace amortiva {

namespace {

// The longest text a real field holds.
constexpr std::size_t kRealFieldLength = 20;

// Layout units of the tab's arrangement.
constexpr int kLeftDivider = 150, kLeftText = 120;
constexpr int kMiddleDivider = 120, kMiddleText = 80;
constexpr int kButtonWidth = 120;

const QString kUnknown = QStringLiteral("Unknown");

// The number field of a loan term of the table: its name, label, text, tooltip and entry code.
NumberInputControl* makeNumberField(QWidget* box, FieldId id,
                                    NumberInputControl::Validator validator, int divider,
                                    int textWidth) {
    const LoanField& row = amortiva::field(id);
    auto* field = new NumberInputControl(
        QString::fromLatin1(row.object), QString::fromLatin1(row.label),
        QString::fromLatin1(row.text), Message(row.entry), row.whole() ? 'i' : 'f', validator, box);
    field->SetDescription(QString::fromUtf8(row.tooltip));
    field->SetDivider(divider);
    field->SetTextWidth(textWidth);
    field->SetAlignment(Qt::AlignRight, Qt::AlignRight);
    field->SetTarget(box);
    return field;
}

DateInputControl* makeDateField(QWidget* box, FieldId id, long julianDay) {
    const LoanField& row = amortiva::field(id);
    auto* field =
        new DateInputControl(QString::fromLatin1(row.object), QString::fromLatin1(row.label),
                             QString(), Message(row.entry), nullptr, box);
    field->SetDescription(QString::fromUtf8(row.tooltip));
    field->SetValue(julianDay);
    field->SetDivider(kMiddleDivider);
    field->SetTextWidth(kMiddleText, 10);
    field->SetAlignment(Qt::AlignRight, Qt::AlignRight);
    field->SetTarget(box);
    return field;
}

// The text of a solved value as the field can hold it: "%15.3f" ("%15.6f" for the rate), or the
// scientific form when the fixed one would be cut by the field's length limit; "%15ld" for the
// number of payments.
QString solvedText(const SolvedValue& value) {
    if (value.isCount)
        return QString::fromStdString(solvedValueText(value));
    char text[kRealFieldLength + 1];
    formatFixed(text, sizeof text, value.value, 15, solvedValueDecimals(value));
    return QString::fromLatin1(text);
}

} // namespace

LoanInputBox::LoanInputBox(const QString& name, QWidget* parent) : QWidget(parent), Handler(this) {
    setObjectName(name);

    // As wide and as tall as its text, and as the widest summary of any loan.
    auto* summary = new SummaryView(this);
    summary->SetRoomFor(QString::fromStdString(summaryText(widestSummaryFigures(), CDate())));
    m_infoView = summary;
    m_infoView->setObjectName(QStringLiteral("InfoView"));
    // The summary pads its labels and figures with spaces: they line up only in a fixed pitch.
    m_infoView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_infoView->setTabChangesFocus(true);

    MakeFields();
    m_calculate = new QPushButton(QStringLiteral("Calculate"), this);
    m_calculate->setObjectName(QStringLiteral("Calculate"));
    m_calculate->setMinimumWidth(layoutUnits(this, kButtonWidth));
    connect(m_calculate, &QPushButton::clicked, this, [this] {
        Message message(code::LCbt);
        message.AddPointer("source", static_cast<QObject*>(m_calculate));
        PostMessage(window(), std::move(message));
    });
    m_rounding = new QPushButton(
        QString::fromStdString(fieldName(field(FieldId::Rounding))) + QStringLiteral("…"), this);
    m_rounding->setObjectName(QStringLiteral("Rounding"));
    m_rounding->setToolTip(QString::fromLatin1(field(FieldId::Rounding).tooltip));
    m_rounding->setMinimumWidth(layoutUnits(this, kButtonWidth));
    connect(m_rounding, &QPushButton::clicked, this, [this] {
        Message message(code::LRnd);
        message.AddPointer("source", static_cast<QObject*>(m_rounding));
        PostMessage(window(), std::move(message));
    });

    Arrange();
    SetInfoText(0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

void LoanInputBox::MakeFields() {
    m_loanBalance = makeNumberField(this, FieldId::Amount, valpv, kLeftDivider, kLeftText);
    m_rate = makeNumberField(this, FieldId::Rate, valapr, kLeftDivider, kLeftText);
    m_payment = makeNumberField(this, FieldId::Payment, valpp, kLeftDivider, kLeftText);
    m_payments = makeNumberField(this, FieldId::Payments, valnp, kLeftDivider, kLeftText);
    m_points = makeNumberField(this, FieldId::Points, valnap, kLeftDivider, kLeftText);
    m_endingBalance = makeNumberField(this, FieldId::EndingBalance, valeb, kLeftDivider, kLeftText);

    const CDate today;
    CDate paymentStart = today;
    paymentStart.AddMonth(1);
    m_loanStart = makeDateField(this, FieldId::LoanStart, today.JulianDay());
    m_paymentStart = makeDateField(this, FieldId::PaymentStart, paymentStart.JulianDay());
    m_prepaidDays = makeNumberField(this, FieldId::PrepaidDays, valpi, kMiddleDivider, kMiddleText);
    m_otherCharges =
        makeNumberField(this, FieldId::OtherCharges, valoc, kMiddleDivider, kMiddleText);

    m_aprCheck =
        new NumberInputControl(QStringLiteral("CheckAnApr"), QStringLiteral("Check an APR:"),
                               QString(), Message(code::CKap), 'f', valapr, this);
    m_aprCheck->SetDescription(QStringLiteral(
        "A disclosed annual percentage rate, in percent, to check against the one computed."));
    m_aprCheck->SetDivider(kMiddleDivider);
    m_aprCheck->SetTextWidth(kMiddleText);
    m_aprCheck->SetAlignment(Qt::AlignRight, Qt::AlignRight);
    m_aprCheck->SetTarget(this);
    m_aprVerdict = new QLabel(this);
    m_aprVerdict->setObjectName(QStringLiteral("AprVerdict"));
    m_aprVerdict->setWordWrap(true);
}

void LoanInputBox::Arrange() {
    for (NumberInputControl* unknown :
         {m_loanBalance, m_rate, m_payment, m_payments, m_endingBalance})
        unknown->SetBoldLabelRoom(true);
    alignDividers({m_loanBalance, m_rate, m_payment, m_payments, m_points, m_endingBalance});
    alignDividers({m_loanStart, m_paymentStart, m_prepaidDays, m_otherCharges, m_aprCheck});

    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    for (QWidget* field : {static_cast<QWidget*>(m_loanBalance), static_cast<QWidget*>(m_rate),
                           static_cast<QWidget*>(m_payment), static_cast<QWidget*>(m_payments),
                           static_cast<QWidget*>(m_points), static_cast<QWidget*>(m_endingBalance)})
        left->addWidget(field);
    left->addStretch(1);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(2);
    middle->addWidget(m_loanStart);
    middle->addWidget(m_paymentStart);
    middle->addWidget(m_prepaidDays);
    middle->addWidget(m_otherCharges);
    middle->addWidget(m_aprCheck);
    middle->addWidget(m_aprVerdict);
    middle->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_rounding);
    buttons->addWidget(m_calculate);
    middle->addLayout(buttons);

    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(layoutUnits(this, 4), layoutUnits(this, 10), layoutUnits(this, 10),
                             layoutUnits(this, 4));
    root->setSpacing(layoutUnits(this, 10));
    root->addLayout(left);
    root->addLayout(middle);
    root->addWidget(m_infoView, 1);

    QWidget* order[] = {m_infoView,     m_loanBalance,   m_rate,      m_payment,      m_payments,
                        m_points,       m_endingBalance, m_loanStart, m_paymentStart, m_prepaidDays,
                        m_otherCharges, m_aprCheck,      m_rounding,  m_calculate};
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

NumberInputControl* LoanInputBox::numberField(std::uint32_t entryCode) const {
    switch (entryCode) {
    case code::LBen:
        return m_loanBalance;
    case code::ARen:
        return m_rate;
    case code::PPen:
        return m_payment;
    case code::NPen:
        return m_payments;
    case code::POen:
        return m_points;
    case code::EBen:
        return m_endingBalance;
    case code::PIen:
        return m_prepaidDays;
    case code::OCen:
        return m_otherCharges;
    default:
        return nullptr;
    }
}

DateInputControl* LoanInputBox::dateField(std::uint32_t entryCode) const {
    if (entryCode == code::LSen)
        return m_loanStart;
    if (entryCode == code::PSen)
        return m_paymentStart;
    return nullptr;
}

void LoanInputBox::SetCalculateEnabled(bool enabled) {
    m_calculate->setEnabled(enabled);
}

void LoanInputBox::SetTabValues(const Message& document) {
    for (const LoanField& f : loanFields()) {
        if (f.plan() || !f.entry)
            continue;
        double real = 0;
        std::int32_t integer = 0;
        if (f.kind == FieldKind::Date) {
            if (document.FindInt32(f.key, &integer) == Status::Ok)
                dateField(f.entry)->SetValue(integer);
        } else if (f.whole()) {
            if (document.FindInt32(f.key, &integer) == Status::Ok)
                numberField(f.entry)->SetValue(integer);
        } else if (document.FindDouble(f.key, &real) == Status::Ok) {
            if (f.percent())
                numberField(f.entry)->SetValue(toGiven(f, real), kRateDecimals);
            else
                numberField(f.entry)->SetValue(real);
        }
    }
}

NumberInputControl* LoanInputBox::solveField(std::uint32_t solveType) const {
    switch (solveType) {
    case 30:
    case 31:
        return m_loanBalance;
    case 46:
    case 47:
        return m_rate;
    case 54:
    case 55:
        return m_payments;
    case 58:
    case 59:
        return m_payment;
    case 60:
    case 61:
        return m_endingBalance;
    default:
        return nullptr;
    }
}

void LoanInputBox::SetSolveFor(std::uint32_t solveType, bool unknown) {
    NumberInputControl* field = solveField(solveType);
    if (!field)
        return;
    QLineEdit* view = field->TextView();
    if (unknown) {
        // The unknown holds no entry, and so nothing wrong with one.
        field->SetProblem({});
        QFont bold;
        bold.setBold(true);
        field->LabelView()->setFont(bold);
        field->SetText(kUnknown);
        view->setReadOnly(true);
        view->setFocusPolicy(Qt::NoFocus);
        view->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        view->deselect();
    } else {
        field->LabelView()->setFont(QFont());
        if (field->Text() == kUnknown)
            field->SetText(QStringLiteral("0"));
        view->setReadOnly(false);
        view->setFocusPolicy(Qt::StrongFocus);
        view->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    field->updateLabelWidth();
    if (!unknown) {
        // The program, not the user, gives the field back: "released" says so.
        Message entry = field->GetMessage();
        entry.AddBool("released", true);
        field->Invoke(&entry);
    }
}

void LoanInputBox::SetAutoCalculate(bool autoCalculate) {
    m_calculate->setText(autoCalculate ? QStringLiteral("Auto Calc") : QStringLiteral("Calculate"));
}

void LoanInputBox::SetInfoText(double pointsPaid, double prepaidInterest, double amountFinanced,
                               double totalPayments, double totalInterest, double effAnRate,
                               double perRate, double dailyRate, long endingDate, long totalDays) {
    SummaryFigures figures;
    figures.pointsPaid = pointsPaid;
    figures.prepaidInterest = prepaidInterest;
    figures.amountFinanced = amountFinanced;
    figures.totalPayments = totalPayments;
    figures.totalInterest = totalInterest;
    figures.effAnRate = effAnRate;
    figures.perRate = perRate;
    figures.dailyRate = dailyRate;
    figures.endingDate = std::int32_t(endingDate);
    figures.totalDays = std::int32_t(totalDays);
    SetInfoText(figures);
}

void LoanInputBox::SetInfoText(const SummaryFigures& figures) {
    m_infoText = summaryText(figures, CDate());
    m_infoView->setPlainText(QString::fromStdString(m_infoText));
    m_disclosure = figures.disclosure;
    ShowAprCheck();
}

void LoanInputBox::ShowAprCheck() {
    QString verdict;
    const double disclosed = m_aprCheck->GetValue().d;
    if (m_aprCheck->Text().trimmed().isEmpty() || !m_aprCheck->HoldsOnlyANumber()) {
        // Nothing to judge yet.
    } else if (!valapr(disclosed)) {
        verdict = QString::fromStdString(fieldRangeMessage(field(FieldId::Rate)));
    } else if (!m_disclosure) {
        verdict = QStringLiteral("No annual percentage rate is computed yet.");
    } else if (!m_disclosure->aprKnown()) {
        verdict = QStringLiteral("The annual percentage rate cannot be computed.");
    } else {
        verdict =
            QStringLiteral("%1 the tolerance, %2, of %3")
                .arg(aprWithinTolerance(*m_disclosure, disclosed / 100) ? QStringLiteral("Within")
                                                                        : QStringLiteral("Outside"),
                     QString::fromStdString(fixedText(m_disclosure->tolerance * 100, 3)),
                     QString::fromStdString(aprText(*m_disclosure)));
    }
    m_aprVerdict->setText(verdict);
}

void LoanInputBox::MessageReceived(Message& message) {
    NumberInputControl* field = nullptr;
    SolvedValue value;
    value.code = message.what;
    Status found = Status::NameNotFound;
    switch (message.what) {
    case code::UPpm:
        field = m_payment;
        found = message.FindDouble("UpdatePPayment", &value.value);
        break;
    case code::UPar:
        field = m_rate;
        found = message.FindDouble("UpdateAPR", &value.value);
        break;
    case code::UPfv:
        field = m_endingBalance;
        found = message.FindDouble("UpdateFV", &value.value);
        break;
    case code::UPba:
        field = m_loanBalance;
        found = message.FindDouble("UpdatePV", &value.value);
        break;
    case code::UPtp:
        field = m_payments;
        value.isCount = true;
        found = message.FindInt32("UpdateTPP", &value.count);
        break;
    case code::CKap:
        ShowAprCheck();
        return;
    default:
        // Typing into "Check an APR:" changes no document.
        if (message.what == code::NMme && messageSource<TextControl>(message) == m_aprCheck)
            return;
        Handler::MessageReceived(message);
        return;
    }
    if (found != Status::Ok)
        return;
    // The solved figure becomes the field's value whole, whatever decimals show: released from
    // the unknown, the field enters the value solved, not the figure rounded.
    NumberValue solved;
    if (value.isCount)
        solved.i = value.count;
    else
        solved.d = value.value;
    field->ShowValue(solved, solvedText(value));
}

} // namespace amortiva
