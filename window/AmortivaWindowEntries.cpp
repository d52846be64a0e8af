// The entries of the document window: the Loan tab's numbers and dates, the plan fields, the
// Compute menu's choices, the clipboard commands, and what keeps the loan from being calculated.
#include "window/AmortivaWindow.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>

#include "codes/CommandCodes.h"
#include "input/AnalysisInputBox.h"
#include "input/ContactInputBox.h"
#include "input/DateInputControl.h"
#include "input/FormFields.h"
#include "input/InputCodes.h"
#include "input/InterestInputBox.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "input/PaymentInputBox.h"
#include "input/TextControl.h"
#include "schedule/CellFormat.h"
#include "table/AmortizeTableView.h"
#include "window/AmortivaWindowParts.h"
#include "window/LoanStatusBox.h"
#include "window/RoundingSheet.h"

using amortiva::DocumentState;
using amortiva::Message;
namespace code = amortiva::code;
using amortiva::windowparts::bareLabel;
using amortiva::windowparts::planFields;

void AmortivaWindow::planEntry(Message& message) {
    if (opening_)
        return;
    // A number field, or the Analysis tab's lump sums, which say their own problem when read.
    auto* field = amortiva::messageSource<amortiva::TextControl>(message);
    const std::optional<FieldState> before = typedBefore(field, message);
    if (auto* number = qobject_cast<amortiva::NumberInputControl*>(field))
        number->SetProblem(amortiva::formFieldProblem(number));
    readPlans();
    doc_.setScheduleCurrent(false);
    enableAndRecalculate();
    recordEntry(field, before);
}

void AmortivaWindow::roundingCommand(Message&) {
    // The statement is tried against the loan the entries give, solved with exact figures.
    auto reconciler = [this](const std::vector<amortiva::StatementRow>& rows) {
        ::loan l = doc_.loan;
        const amortiva::StructuredSchedule exact = amortiva::amortize(l, doc_.Payments, doc_.Rates);
        if (!calculable() || !l.Solved || exact.table.count == 0) {
            amortiva::ReconcileResult none;
            none.error = "The loan cannot be calculated as it stands: no statement can be "
                         "reconciled with it.";
            return none;
        }
        return amortiva::reconcile(l, exact, doc_.Payments, rows, "Row");
    };
    auto* sheet = new amortiva::RoundingSheet(doc_.Rounding, reconciler, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::accepted, this, [this, sheet] { applyRounding(sheet->policy()); });
    sheet->open();
}

void AmortivaWindow::applyRounding(const amortiva::RoundingPolicy& policy) {
    const amortiva::RoundingPolicy before = doc_.Rounding;
    if (policy == before)
        return;
    setRounding(policy);
    recordUndo(
        tr("Rounding"), [this, before] { setRounding(before); },
        [this, policy] { setRounding(policy); });
}

void AmortivaWindow::setRounding(const amortiva::RoundingPolicy& policy) {
    doc_.Rounding = policy;
    SetLoanModified(true);
    doc_.setScheduleCurrent(false);
    enableAndRecalculate();
}

void AmortivaWindow::readPlans() {
    doc_.Payments = paymentBox_->GetPlan();
    interestBox_->GetPlan(doc_.Rates);
    analysisBox_->GetRateIndex(doc_.Rates);
    analysisBox_->GetAnalysis(doc_.Analysis);
}

void AmortivaWindow::showPlans() {
    paymentBox_->SetPlan(doc_.Payments);
    interestBox_->SetPlan(doc_.Rates);
    analysisBox_->SetRateIndex(doc_.Rates);
    analysisBox_->SetAnalysis(doc_.Analysis);
}

namespace amortiva::windowparts {

// The fields of the tabs whose entries the document keeps: the Loan tab's, the Payment tab's,
// the Interest tab's and the Analysis tab's rate index.
QList<amortiva::TextControl*> planFields(QWidget* payment, QWidget* interest, QWidget* analysis) {
    QList<amortiva::TextControl*> fields;
    for (QWidget* box : {payment, interest, analysis})
        for (amortiva::TextControl* field : box->findChildren<amortiva::TextControl*>()) {
            const std::uint32_t what = field->GetMessage().what;
            if (what == code::PTen || what == code::ITen || what == code::ATen)
                fields.append(field);
        }
    return fields;
}

QString bareLabel(const amortiva::TextControl* field) {
    QString label = field ? field->Label() : QString();
    if (label.endsWith(u':'))
        label.chop(1);
    return label;
}

} // namespace amortiva::windowparts

bool AmortivaWindow::calculable() const {
    if (!doc_.canCalculate() || !doc_.planProblem().empty())
        return false;
    // A field that shows a refused entry keeps the loan from being computed even where the
    // document took its bit back from the value it still holds (a date or the prepaid days
    // re-checked when the other date changes): the schedule must be of what the fields show.
    for (QWidget* box : {static_cast<QWidget*>(loanBox_), static_cast<QWidget*>(paymentBox_),
                         static_cast<QWidget*>(interestBox_), static_cast<QWidget*>(analysisBox_)})
        for (const amortiva::TextControl* field : box->findChildren<amortiva::TextControl*>())
            if (!field->Problem().isEmpty())
                return false;
    return true;
}

QStringList AmortivaWindow::entryProblems() const {
    QStringList problems;
    for (std::uint32_t c : {code::LBen, code::ARen, code::PPen, code::NPen, code::POen, code::EBen,
                            code::LSen, code::PSen, code::PIen, code::OCen}) {
        const amortiva::TextControl* field = loanBox_->numberField(c);
        if (!field)
            field = loanBox_->dateField(c);
        // An entry without a bit of its own (an optional one) is held back only by its problem.
        const std::uint32_t bit = amortiva::entryBit(c);
        if ((bit == 0 || (doc_.LoanCalculateFlag & bit)) && field && field->Problem().isEmpty())
            continue;
        QString text = QStringLiteral("\"%1\"").arg(bareLabel(field));
        if (field && !field->Problem().isEmpty())
            text += QStringLiteral(" (%1)").arg(field->Problem());
        problems << text;
    }
    bool planTold = false;
    const QString plan = QString::fromStdString(doc_.planProblem());
    for (const amortiva::TextControl* field : planFields(paymentBox_, interestBox_, analysisBox_))
        if (!field->Problem().isEmpty()) {
            problems << QStringLiteral("\"%1\" (%2)").arg(bareLabel(field), field->Problem());
            planTold = planTold || field->Problem() == plan;
        }
    if (!plan.isEmpty() && !planTold)
        problems << plan;
    return problems;
}

void AmortivaWindow::updateEntryState() {
    // A date or the prepaid days the document took again (the dates put back in order) shows no
    // problem, as long as the field shows an entry and not refused text.
    for (std::uint32_t c : {code::LSen, code::PSen, code::PIen}) {
        if (!(doc_.LoanCalculateFlag & amortiva::entryBit(c)))
            continue;
        if (amortiva::DateInputControl* date = loanBox_->dateField(c)) {
            if (date->GetValue() == amortiva::DateStatus::Ok)
                date->SetProblem({});
        } else if (amortiva::NumberInputControl* number = loanBox_->numberField(c);
                   number && number->HoldsOnlyANumber()) {
            number->SetProblem({});
        }
    }
    // The plan field the engine's reason begins with ("Number Per Level must be ...") carries
    // the reason too, so the frame shows where to mend it.
    const QString plan = QString::fromStdString(doc_.planProblem());
    amortiva::TextControl* named = nullptr;
    if (!plan.isEmpty())
        for (amortiva::TextControl* field : planFields(paymentBox_, interestBox_, analysisBox_)) {
            const QString label = bareLabel(field);
            if (plan.startsWith(label) && plan.size() > label.size() &&
                !plan.at(label.size()).isLetterOrNumber()) {
                named = field;
                break;
            }
        }
    // A series that starts after the last payment is mended at its start.
    if (!named && plan.startsWith(QStringLiteral("The series starts")))
        named = paymentBox_->startingPeriod();
    if (planMarked_ && (planMarked_ != named || planMarkedText_ != plan) &&
        planMarked_->Problem() == planMarkedText_)
        planMarked_->SetProblem({});
    planMarked_ = nullptr;
    if (named && (named->Problem().isEmpty() || named->Problem() == plan)) {
        named->SetProblem(plan);
        planMarked_ = named;
        planMarkedText_ = plan;
    }

    const bool can = calculable();
    loanBox_->SetCalculateEnabled(can);
    calcNowItem_->setEnabled(can);
    const QStringList problems = can ? QStringList() : entryProblems();
    QPushButton* button = loanBox_->calculateButton();
    button->setToolTip(can ? tr("Solves the loan for its unknown and builds the schedule.")
                           : tr("Calculate waits for acceptable values in these entries: %1")
                                 .arg(problems.join(QStringLiteral("; "))));
    calcNowItem_->setToolTip(button->toolTip());

    // The status strip tells only of what the user entered: entries still at a new document's
    // values are named by the tooltip alone.
    QStringList shown;
    const QList<amortiva::TextControl*> loanFields =
        loanBox_->findChildren<amortiva::TextControl*>();
    for (QList<amortiva::TextControl*> fields :
         {loanFields, planFields(paymentBox_, interestBox_, analysisBox_)})
        for (const amortiva::TextControl* field : fields)
            if (field == planMarked_)
                shown << plan; // the engine's reason names the field itself
            else if (!field->Problem().isEmpty())
                shown << QStringLiteral("%1: %2").arg(bareLabel(field), field->Problem());
    if (!plan.isEmpty() && !planMarked_)
        shown << plan;
    entryMessage_->setText(shown.join(u'\n'));
    updateStatusStrip();
}

void AmortivaWindow::enableAndRecalculate() {
    // Calculation is offered only while every entry holds an acceptable value, so Calculate never
    // solves with a value other than the one on screen.
    updateEntryState();
    if (calculable() && doc_.AutoCalculate)
        Amortize(doc_.TableCalculate);
}

void AmortivaWindow::numberEntry(Message& message) {
    // The document reader restores every value itself; a field that fires while it works only
    // repeats a stored value with fewer digits.
    if (opening_)
        return;
    doc_.setScheduleCurrent(false);
    amortiva::NumberInputControl* field = loanBox_->numberField(message.what);
    auto* source = amortiva::messageSource<amortiva::NumberInputControl>(message);
    // The unknown's field holds no entry; it only shows the solved value.
    if (!field || (source && source != field) || field->lineEdit()->isReadOnly())
        return;
    const std::optional<FieldState> before = typedBefore(field, message);
    // A figure the program showed (a solved value) is entered whole, not as shown.
    const amortiva::NumberValue value = field->EnteredValue();
    // Pasted text can hold what typing cannot; "7,5" must not count as 7.
    if (!field->HoldsOnlyANumber()) {
        doc_.refuseEntry(message.what);
        field->SetProblem(field->NotANumberText());
        showAlert(QStringLiteral("EntryAlert"), field->NotANumberText());
        enableAndRecalculate();
        recordEntry(field, before);
        return;
    }
    const bool whole = message.what == code::NPen || message.what == code::PIen;
    const double number = whole ? double(value.i) : value.d;
    // The document applies the same validators as the field; a refusal clears the entry's bit.
    // A value beyond the top of the entry's range (a pasted "inf" among them) is explained.
    const DocumentState::Entry entry = doc_.enterNumber(message.what, number);
    const QString range = QString::fromStdString(amortiva::entryRangeMessage(message.what));
    bool released = false;
    message.FindBool("released", &released);
    switch (entry) {
    case DocumentState::Entry::Accepted:
        field->SetProblem({});
        // Shown as the field shows its figures: amounts with three decimals, the rate with six.
        field->SetValue(number, message.what == code::ARen ? amortiva::kRateDecimals
                                                           : amortiva::kAmountDecimals);
        break;
    case DocumentState::Entry::Rejected:
        // The 0 a field given back by the unknown shows is no entry of the user's yet: it waits,
        // as a new document's empty entries do, unmarked.
        field->SetProblem(released && number == 0 ? QString() : range);
        break;
    case DocumentState::Entry::TooManyPayments:
        field->SetProblem(tr("A schedule holds at most %1 payments.").arg(loan::kMaxPayments));
        showAlert(QStringLiteral("EntryAlert"), field->Problem());
        break;
    case DocumentState::Entry::OutOfRange:
        field->SetProblem(range);
        showAlert(QStringLiteral("EntryAlert"), range);
        break;
    }
    enableAndRecalculate();
    recordEntry(field, before);
}

void AmortivaWindow::dateEntry(Message& message) {
    bool valid = false;
    std::int32_t value = 0;
    message.FindBool("valid", &valid);
    message.FindInt32("value", &value);
    doc_.setScheduleCurrent(false);
    const std::int32_t paymentStart = doc_.PaymentStartdate;
    amortiva::DateInputControl* field = loanBox_->dateField(message.what);
    const std::optional<FieldState> before = typedBefore(field, message);
    doc_.enterDate(message.what, value, valid);
    if (field) {
        if (!valid)
            field->SetProblem(
                tr("\"%1\" is no date of the calendar: write MM/DD/CCYY.").arg(field->Text()));
        else if (!(doc_.LoanCalculateFlag & amortiva::entryBit(message.what)))
            field->SetProblem(tr("The first payment cannot come before the loan starts."));
    }
    showFollowedPaymentStart(paymentStart);
    enableAndRecalculate();
    recordEntry(field, before);
}

void AmortivaWindow::showFollowedPaymentStart(std::int32_t before) {
    // The default payment start moves with the loan start and the payment frequency.
    if (doc_.PaymentStartdate == before)
        return;
    loanBox_->paymentStartDate()->SetValue(doc_.PaymentStartdate);
    updateEntryState();
}

void AmortivaWindow::applyChoice(std::uint32_t c) {
    amortiva::ChoiceGroup group;
    const std::int32_t paymentStart = doc_.PaymentStartdate;
    const amortiva::Choice* item = doc_.applyChoice(c, &group);
    if (!item)
        return;
    doc_.setScheduleCurrent(false);
    showFollowedPaymentStart(paymentStart);
    QMenu* m = choiceMenu(c);
    std::uint32_t boxCode = 0;
    switch (group) {
    case amortiva::ChoiceGroup::Method:
        boxCode = code::SBme;
        break;
    case amortiva::ChoiceGroup::Compounding:
        boxCode = code::SBco;
        break;
    case amortiva::ChoiceGroup::PaymentFrequency:
        boxCode = code::SBpa;
        break;
    case amortiva::ChoiceGroup::Basis:
        boxCode = code::SBba;
        break;
    }
    Message box(boxCode);
    box.AddString("boxsetting", QString::fromLatin1(item->boxSetting));
    amortiva::PostMessage(statusBox_, box);
    statusBox_->MarkChoice(c);
    SwapMenuMark(m, c);
}

void AmortivaWindow::applyUnknown(std::uint32_t c) {
    SwapMenuMark(unknownMenu_, c);
    const DocumentState::UnknownChange change = doc_.applyUnknown(c);
    if (!change.changed)
        return;
    doc_.setScheduleCurrent(false);
    loanBox_->SetSolveFor(std::uint32_t(change.previousFlag), false);
    loanBox_->SetSolveFor(std::uint32_t(change.newFlag), true);
    updateEntryState();
}

void AmortivaWindow::clipboard(std::uint32_t c) {
    QWidget* focus = editFocus();
    if (!focus)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        c == code::CCUT ? line->cut() : c == code::COPY ? line->copy() : line->paste();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        c == code::CCUT ? plain->cut() : c == code::COPY ? plain->copy() : plain->paste();
    } else if (table_ && focus == table_) {
        if (c == code::COPY)
            table_->Copy();
    }
}

bool AmortivaWindow::commitTypedEntry() {
    // The entry is handled here and now, so the command that asked goes on with it.
    auto commit = [this](amortiva::TextControl* field, auto handle) {
        if (!field->HasPendingEntry())
            return false;
        std::optional<Message> entry = field->EntryMessage();
        if (!entry)
            return false;
        entry->AddBool("typed", true);
        entry->AddString("previous", field->MarkEntryCommitted());
        (this->*handle)(*entry);
        SetLoanModified(true);
        return true;
    };
    for (amortiva::TextControl* field : loanBox_->findChildren<amortiva::TextControl*>())
        if (commit(field, &AmortivaWindow::entryCommand))
            return true;
    for (amortiva::TextControl* field : planFields(paymentBox_, interestBox_, analysisBox_))
        if (commit(field, &AmortivaWindow::planEntry))
            return true;
    // A Lender or Borrower field still being typed in: the document holds what the field shows,
    // so the text only has to count as a change.
    for (QWidget* box : {static_cast<QWidget*>(lenderBox_), static_cast<QWidget*>(borrowerBox_)}) {
        if (!box)
            continue;
        for (amortiva::TextControl* field : box->findChildren<amortiva::TextControl*>()) {
            if (!field->HasPendingEntry())
                continue;
            field->MarkEntryCommitted();
            SetLoanModified(true);
            return true;
        }
    }
    return false;
}
