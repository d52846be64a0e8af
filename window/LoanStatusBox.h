// LoanStatusBox: the strip under the input tabs that shows the method, the compounding and payment
// frequencies and the day-count basis. Each is a pop-up field whose menu posts the chosen code to
// the window; the window answers with the text to show ('SBme', 'SBco', 'SBpa', 'SBba').
#pragma once

#include <QtWidgets/QFrame>

#include <array>
#include <cstdint>

#include "platform/Handler.h"

class QMenu;
namespace amortiva {
class PopTextControl;
}

class LoanStatusBox : public QFrame, public amortiva::Handler {
    Q_OBJECT
public:
    explicit LoanStatusBox(QWidget* parent = nullptr);

    void MessageReceived(amortiva::Message& message) override;

    // The four fields in order: method, compounding, payment frequency, basis.
    amortiva::PopTextControl* field(int k) const { return fields_[std::size_t(k)]; }
    QMenu* popUp(int k) const { return menus_[std::size_t(k)]; }
    // Marks the pop-up item of the choice `code` (a method, compounding, payment frequency or
    // basis code), unmarking the others of its menu; any other code changes nothing.
    void MarkChoice(std::uint32_t code);

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QFrame::event(e); }

private:
    std::array<amortiva::PopTextControl*, 4> fields_{};
    std::array<QMenu*, 4> menus_{};
};
