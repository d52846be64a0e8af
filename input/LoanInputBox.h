// LoanInputBox: the Loan tab, the one tab whose values drive the computation. Eight number fields
// and two date fields send their entry codes ('LBen' .. 'OCen') through this box up to the
// window ("Check an APR:" stays in the box, which judges it); the window sends solved values back ('UPpm', 'UPar', 'UPfv', 'UPba', 'UPtp'), marks
// the unknown with SetSolveFor and rewrites the summary with SetInfoText.
#pragma once

#include <QtWidgets/QWidget>

#include <cstdint>
#include <optional>
#include <string>

#include "engine/Disclosure.h"
#include "platform/Handler.h"
#include "platform/Message.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace amortiva {

class DateInputControl;
class NumberInputControl;
class TextControl;
struct SummaryFigures;

class LoanInputBox : public QWidget, public Handler {
    Q_OBJECT
public:
    // The fields start at "0.000" or "0", the dates at today and one month later, and the
    // summary at zeros ending today.
    explicit LoanInputBox(const QString& name = QStringLiteral("Loan"), QWidget* parent = nullptr);

    // The fields, for the window to read (GetValue, Validate) and to compare with a message's
    // "source".
    NumberInputControl* loanBalance() const { return m_loanBalance; }
    NumberInputControl* annualRate() const { return m_rate; }
    NumberInputControl* periodicPayment() const { return m_payment; }
    NumberInputControl* numberOfPayments() const { return m_payments; }
    NumberInputControl* endingBalance() const { return m_endingBalance; }
    NumberInputControl* pointsPaid() const { return m_points; }
    NumberInputControl* prepaidDays() const { return m_prepaidDays; }
    NumberInputControl* otherCharges() const { return m_otherCharges; }
    // "Check an APR:": a disclosed annual percentage rate, in percent, judged against the
    // summary's; kept in no document, typing into it changes none. The verdict shows under it.
    NumberInputControl* aprCheck() const { return m_aprCheck; }
    QLabel* aprVerdict() const { return m_aprVerdict; }
    DateInputControl* loanStartDate() const { return m_loanStart; }
    DateInputControl* paymentStartDate() const { return m_paymentStart; }
    QPushButton* calculateButton() const { return m_calculate; }
    // "Rounding…": posts 'LRnd' to the window, which opens the rounding sheet.
    QPushButton* roundingButton() const { return m_rounding; }
    // The number field of an entry code ('LBen', 'ARen', 'PPen', 'NPen', 'POen', 'EBen',
    // 'PIen', 'OCen'); null for any other code.
    NumberInputControl* numberField(std::uint32_t entryCode) const;
    // The date field of 'LSen' or 'PSen'; null for any other code.
    DateInputControl* dateField(std::uint32_t entryCode) const;
    QPlainTextEdit* infoView() const { return m_infoView; }

    // Enables or disables the "Calculate" button (which posts 'LCbt' to the window).
    void SetCalculateEnabled(bool enabled);

    // Fills the fields from a loan document with SetValue, announcing nothing: "PV", "AnRate"
    // (a fraction, shown in percent), "PerPayment", "TotalPayPeriods", "FV", "LoanStartDate",
    // "PaymentStartdate", "PrePaidIntDays", "PointsPaid". A missing field leaves its entry as
    // it is.
    void SetTabValues(const Message& document);

    // Marks (`unknown` true) or releases the field of a solve type: 30/31 loan balance, 46/47
    // rate, 54/55 number of payments, 58/59 payment, 60/61 ending balance; other values do
    // nothing. Marked: bold label, "Unknown", read-only. Released: plain label, "Unknown"
    // becomes "0", editable again, and the field fires its own message once, with the bool
    // "released" (true).
    void SetSolveFor(std::uint32_t solveType, bool unknown);
    // The button reads "Auto Calc" when true, "Calculate" when false.
    void SetAutoCalculate(bool autoCalculate);

    // Rewrites the summary (ScheduleDriver's summaryText) and the verdict of "Check an APR:". Rates are fractions; the ending date
    // is a Julian day number, 0 for today.
    void SetInfoText(double pointsPaid, double prepaidInterest, double amountFinanced,
                     double totalPayments, double totalInterest, double effAnRate, double perRate,
                     double dailyRate, long endingDate, long totalDays);
    void SetInfoText(const SummaryFigures& figures);
    // The last summary text.
    const std::string& InfoText() const { return m_infoText; }

    // The field of a solve type (as SetSolveFor picks it); null for another value.
    NumberInputControl* solveField(std::uint32_t solveType) const;

    // The update codes show the solved value in its field (ShowValue: no modification; the value
    // solved, whole, is the field's value while it shows it). Everything else goes up the
    // handler chain to the window.
    void MessageReceived(Message& message) override;

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }

private:
    // The fields of the loan's terms, and their arrangement with the summary and the button.
    void MakeFields();
    void Arrange();
    NumberInputControl* m_loanBalance;
    NumberInputControl* m_rate;
    NumberInputControl* m_payment;
    NumberInputControl* m_payments;
    NumberInputControl* m_endingBalance;
    NumberInputControl* m_points;
    NumberInputControl* m_prepaidDays;
    NumberInputControl* m_otherCharges;
    NumberInputControl* m_aprCheck;
    QLabel* m_aprVerdict;
    std::optional<Disclosure> m_disclosure; // the last summary's
    // Shows whether the rate in "Check an APR:" lies within the tolerance of the summary's.
    void ShowAprCheck();
    DateInputControl* m_loanStart;
    DateInputControl* m_paymentStart;
    QPushButton* m_calculate;
    QPushButton* m_rounding;
    QPlainTextEdit* m_infoView;
    std::string m_infoText;
};

} // namespace amortiva
