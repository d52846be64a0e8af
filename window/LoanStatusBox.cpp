// The four pop-up fields of the status strip and the texts the window sends them.
#include "window/LoanStatusBox.h"

#include <QtGui/QActionGroup>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMenu>

#include "codes/CommandCodes.h"
#include "document/DocumentState.h"
#include "input/PopTextControl.h"
#include "platform/MenuItems.h"

using amortiva::Message;
namespace code = amortiva::code;

LoanStatusBox::LoanStatusBox(QWidget* parent) : QFrame(parent), Handler(this) {
    setObjectName(QStringLiteral("StatusBox"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(5, 2, 5, 2);

    struct Setting {
        const char* menuName;
        amortiva::ChoiceGroup group;
        const char* initialText;
        int stretch; // the widths 140, 200, 200, 145 of the original strip
    };
    const Setting settings[] = {
        {"Method", amortiva::ChoiceGroup::Method, "Method = Actuarial", 140},
        {"Compound", amortiva::ChoiceGroup::Compounding, "Compounding Freq = Monthly", 200},
        {"Payment", amortiva::ChoiceGroup::PaymentFrequency, "Payment Freq = Monthly", 200},
        {"Basis", amortiva::ChoiceGroup::Basis, "Day Count Basis = 360", 145},
    };
    for (std::size_t k = 0; k < 4; ++k) {
        const Setting& s = settings[k];
        auto* menu = new QMenu(this);
        menu->setObjectName(QString::fromLatin1(s.menuName));
        // Radio items: the current setting carries the one mark.
        auto* group = new QActionGroup(menu);
        for (const amortiva::Choice& c : amortiva::choices(s.group)) {
            QAction* item =
                amortiva::AddMessageItem(menu, QString::fromLatin1(c.label), Message(c.code));
            item->setCheckable(true);
            group->addAction(item);
        }
        auto* control = new amortiva::PopTextControl(
            QStringLiteral("StatusField%1").arg(QString::fromLatin1(s.menuName)), QString(),
            QString::fromLatin1(s.initialText), Message(0), menu, this);
        control->SetDivider(0);
        layout->addWidget(control, s.stretch);
        fields_[k] = control;
        menus_[k] = menu;
    }
}

void LoanStatusBox::MarkChoice(std::uint32_t c) {
    for (QMenu* menu : menus_)
        for (QAction* item : menu->actions())
            if (const std::optional<Message> m = amortiva::ItemMessage(item); m && m->what == c) {
                amortiva::MarkItem(menu, item);
                return;
            }
}

void LoanStatusBox::MessageReceived(Message& message) {
    int k = -1;
    switch (message.what) {
    case code::SBme:
        k = 0;
        break;
    case code::SBco:
        k = 1;
        break;
    case code::SBpa:
        k = 2;
        break;
    case code::SBba:
        k = 3;
        break;
    default:
        Handler::MessageReceived(message);
        return;
    }
    QString text;
    if (message.FindString("boxsetting", &text) == amortiva::Status::Ok)
        fields_[std::size_t(k)]->SetText(text);
}
