// InterestInputBox: the Interest tab, the terms of an adjustable-rate loan. Its "Pattern:" menu
// ("Fixed", "Adjustable") posts 'IPfx' or 'IPad' to the window and its fields fire 'ITen'; the
// window reads the rate plan with GetPlan (the index from the Analysis tab), and a document
// fills the tab with SetPlan.
#pragma once

#include <QtWidgets/QWidget>

#include <array>
#include <utility>

#include "document/LoanFields.h"
#include "engine/RatePlan.h"
#include "platform/Handler.h"

class QFrame;

namespace amortiva {

class MenuField;
class NumberInputControl;
class PageFlipper;

class InterestInputBox : public QWidget, public Handler {
    Q_OBJECT
public:
    explicit InterestInputBox(const QString& name = QStringLiteral("Interest"),
                              QWidget* parent = nullptr);

    NumberInputControl* initialChangePeriod() const { return m_initialChangePeriod; }
    NumberInputControl* maxInitialChange() const { return m_maxInitialChange; }
    NumberInputControl* subsequentChangeInterval() const { return m_subsequentChangeInterval; }
    NumberInputControl* maxSubsequentChange() const { return m_maxSubsequentChange; }
    NumberInputControl* rateCapFloor() const { return m_rateCapFloor; }
    MenuField* patternField() const { return m_patternField; }
    PageFlipper* pageFlipper() const { return m_pageFlipper; }

    // Whether "Adjustable" is marked.
    bool IsAdjustable() const;
    // The pattern and the change periods and limits into `plan` (limits as fractions); the
    // index fields are the Analysis tab's.
    void GetPlan(RatePlan& plan) const;
    // Marks the plan's pattern and shows its periods and limits, announcing nothing.
    void SetPlan(const RatePlan& plan);

    // A message whose `what` is 0 is dropped; everything else goes up to the window.
    void MessageReceived(Message& message) override;

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }

private:
    // The tab's number fields with the table rows they enter.
    std::array<std::pair<FieldId, NumberInputControl*>, 5> fields() const;
    NumberInputControl* m_initialChangePeriod;
    NumberInputControl* m_maxInitialChange;
    NumberInputControl* m_subsequentChangeInterval;
    NumberInputControl* m_maxSubsequentChange;
    NumberInputControl* m_rateCapFloor;
    MenuField* m_patternField;
    PageFlipper* m_pageFlipper;
};

} // namespace amortiva
