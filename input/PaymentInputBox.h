// PaymentInputBox: the Payment tab, a series of payments that departs from the regular schedule.
// The "Series:" menu picks a pattern; its items go to the window, which hands them back here,
// and each rebuilds the tab's fields with their initial texts. The fields fire 'PTen' to the
// window, which reads the whole series with GetPlan; a document fills the tab with SetPlan.
#pragma once

#include <QtWidgets/QWidget>

#include <array>

#include "engine/PaymentPlan.h"
#include "platform/Handler.h"

namespace amortiva {

class MenuField;
class NumberInputControl;
struct LoanField;

class PaymentInputBox : public QWidget, public Handler {
    Q_OBJECT
public:
    explicit PaymentInputBox(const QString& name = QStringLiteral("Payment"),
                             QWidget* parent = nullptr);

    // The current pattern's fields from the top (index 0 to 3), null beyond them.
    NumberInputControl* patternField(int index) const;
    NumberInputControl* startingPeriod() const { return m_startingPeriod; }
    NumberInputControl* numberOfPeriods() const { return m_numberOfPeriods; }
    MenuField* seriesField() const { return m_seriesField; }

    // The series the tab shows: the marked pattern and its fields' values (percents as fractions).
    PaymentPlan GetPlan() const;
    // Marks the plan's pattern and shows its values, announcing nothing.
    void SetPlan(const PaymentPlan& plan);

    // Each replaces every field with new ones showing their initial texts.
    void SetRegular();
    void SetAmountStep();
    void SetPercentStep();
    void SetSkipPayment();
    void SetInterestOnly();
    void SetFixedPrincipal();
    void SetExistingFixed();

    // 'PSre', 'PSas', 'PSps', 'PSsp', 'PSio', 'PSfp', 'PSef' call the operations above; every
    // other message goes up to the window.
    void MessageReceived(Message& message) override;

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }

private:
    void DeleteInputCtrl();
    // The field of a row of the table the tab shows now; null when it shows none.
    NumberInputControl* fieldOf(const LoanField& f) const;
    void SetPeriod();
    // The fields of the series, under the two every series has.
    void SetPattern(PaymentPlan::Series series);

    std::array<NumberInputControl*, 4> m_patternFields{};
    NumberInputControl* m_startingPeriod = nullptr;
    NumberInputControl* m_numberOfPeriods = nullptr;
    MenuField* m_seriesField;
    QWidget* m_periodColumn;
    QWidget* m_patternColumn;
};

} // namespace amortiva
