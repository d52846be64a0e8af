// The input tab view: builds the six tabs, each labelled with its box's name.
#include "input/InputTabView.h"

#include <QtWidgets/QTabBar>

#include "input/AnalysisInputBox.h"
#include "input/ContactInputBox.h"
#include "input/InterestInputBox.h"
#include "input/LoanInputBox.h"
#include "input/PaymentInputBox.h"

namespace amortiva {

InputTabView::InputTabView(const QString& name, QWidget* parent)
    : QTabWidget(parent), Handler(this), m_loan(new LoanInputBox(QStringLiteral("Loan"), this)),
      m_interest(new InterestInputBox(QStringLiteral("Interest"), this)),
      m_payment(new PaymentInputBox(QStringLiteral("Payment"), this)),
      m_lender(new LenderInputBox(QStringLiteral("Lender"), this)),
      m_borrower(new BorrowerInputBox(QStringLiteral("Borrower"), this)),
      m_analysis(new AnalysisInputBox(QStringLiteral("Analysis"), this)) {
    setObjectName(name);
    tabBar()->setObjectName(name + QStringLiteral("Tabs"));
    for (QWidget* box : {static_cast<QWidget*>(m_loan), static_cast<QWidget*>(m_interest),
                         static_cast<QWidget*>(m_payment), static_cast<QWidget*>(m_analysis),
                         static_cast<QWidget*>(m_lender), static_cast<QWidget*>(m_borrower)})
        addTab(box, box->objectName());
}

void InputTabView::MessageReceived(Message& message) {
    if (message.what == 0)
        return;
    Handler::MessageReceived(message);
}

} // namespace amortiva
