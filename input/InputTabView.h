// InputTabView: the tab view at the top of every document window, holding the six input tabs in
// the order Loan, Interest, Payment, Analysis, Lender, Borrower. It passes the messages of its
// tabs up to the window, dropping any whose `what` is 0.
#pragma once

#include <QtWidgets/QTabWidget>

#include "platform/Handler.h"

namespace amortiva {

class AnalysisInputBox;
class BorrowerInputBox;
class InterestInputBox;
class LenderInputBox;
class LoanInputBox;
class PaymentInputBox;

class InputTabView : public QTabWidget, public Handler {
    Q_OBJECT
public:
    explicit InputTabView(const QString& name, QWidget* parent = nullptr);

    LoanInputBox* loanBox() const { return m_loan; }
    InterestInputBox* interestBox() const { return m_interest; }
    PaymentInputBox* paymentBox() const { return m_payment; }
    AnalysisInputBox* analysisBox() const { return m_analysis; }
    LenderInputBox* lenderBox() const { return m_lender; }
    BorrowerInputBox* borrowerBox() const { return m_borrower; }

    void MessageReceived(Message& message) override;

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QTabWidget::event(e); }

private:
    LoanInputBox* m_loan;
    InterestInputBox* m_interest;
    PaymentInputBox* m_payment;
    LenderInputBox* m_lender;
    BorrowerInputBox* m_borrower;
    AnalysisInputBox* m_analysis;
};

} // namespace amortiva
