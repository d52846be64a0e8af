// Undo and Redo of the document window: one command per committed entry and per setting changed.
#include "window/AmortivaWindow.h"

#include <QtGui/QUndoStack>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>

#include <utility>

#include "codes/CommandCodes.h"
#include "input/AnalysisInputBox.h"
#include "input/InputCodes.h"
#include "input/InterestInputBox.h"
#include "input/LoanInputBox.h"
#include "input/NumberInputControl.h"
#include "input/PaymentInputBox.h"
#include "input/TextControl.h"
#include "window/AmortivaWindowParts.h"

using amortiva::Message;
namespace code = amortiva::code;
using amortiva::windowparts::bareLabel;

namespace {

// One change to the document as Undo and Redo carry it out. The change itself has been made when
// the command is pushed, so its first redo does nothing.
class ChangeCommand : public QUndoCommand {
public:
    ChangeCommand(const QString& text, std::function<void()> undo, std::function<void()> redo)
        : QUndoCommand(text), undo_(std::move(undo)), redo_(std::move(redo)) {}
    void undo() override { undo_(); }
    void redo() override {
        if (!std::exchange(first_, false))
            redo_();
    }

private:
    std::function<void()> undo_, redo_;
    bool first_ = true;
};

} // namespace

void AmortivaWindow::recordPlans(const QString& what, const amortiva::PaymentPlan& payments,
                                 const amortiva::RatePlan& rates) {
    auto restore = [this](const amortiva::PaymentPlan& p, const amortiva::RatePlan& r) {
        // As a document shows its plans, then taken as the tabs' own changes are.
        paymentBox_->SetPlan(p);
        interestBox_->SetPlan(r);
        readPlans();
        doc_.setScheduleCurrent(false);
        enableAndRecalculate();
    };
    recordUndo(
        what, [restore, payments, rates] { restore(payments, rates); },
        [restore, p = doc_.Payments, r = doc_.Rates] { restore(p, r); });
}

void AmortivaWindow::recordAnalysis(const QString& what, const amortiva::AnalysisPlan& before) {
    auto restore = [this](const amortiva::AnalysisPlan& a) {
        analysisBox_->SetAnalysis(a);
        readPlans();
        doc_.setScheduleCurrent(false);
        enableAndRecalculate();
    };
    recordUndo(
        what, [restore, before] { restore(before); }, [restore, a = doc_.Analysis] { restore(a); });
}

AmortivaWindow::FieldState AmortivaWindow::fieldState(amortiva::TextControl* field,
                                                      const QString& text) {
    FieldState state{text, std::nullopt};
    if (auto* number = qobject_cast<amortiva::NumberInputControl*>(field))
        state.value = number->ValueOfText(text);
    return state;
}

std::optional<AmortivaWindow::FieldState>
AmortivaWindow::typedBefore(amortiva::TextControl* field, const Message& message) {
    bool typed = false;
    QString previous;
    if (!field || message.FindBool("typed", &typed) != amortiva::Status::Ok || !typed ||
        message.FindString("previous", &previous) != amortiva::Status::Ok)
        return std::nullopt;
    return fieldState(field, previous);
}

void AmortivaWindow::recordEntry(amortiva::TextControl* field,
                                 const std::optional<FieldState>& before) {
    if (!field || !before)
        return;
    const FieldState after = fieldState(field, field->Text());
    // "300000" taken and shown as "300000.000" is the same entry.
    const auto* number = qobject_cast<amortiva::NumberInputControl*>(field);
    const bool same =
        before->text == after.text ||
        (number && (number->IsInteger() ? before->value->i == after.value->i
                                        : before->value->d == after.value->d));
    if (same)
        return;
    // Found again by its tab and name when undone: a Payment tab series makes its fields anew.
    QPointer<QWidget> box;
    for (QWidget* tab : {static_cast<QWidget*>(loanBox_), static_cast<QWidget*>(paymentBox_),
                         static_cast<QWidget*>(interestBox_), static_cast<QWidget*>(analysisBox_)})
        if (tab->isAncestorOf(field))
            box = tab;
    const QString name = field->objectName();
    auto find = [box, name] {
        return box ? box->findChild<amortiva::TextControl*>(name) : nullptr;
    };
    recordUndo(
        bareLabel(field), [this, find, was = *before] { restoreEntry(find(), was); },
        [this, find, after] { restoreEntry(find(), after); });
}

void AmortivaWindow::recordSetting(const QString& what, std::uint32_t before,
                                   std::uint32_t after) {
    recordUndo(what, [this, before] { dispatch(before); }, [this, after] { dispatch(after); });
}

void AmortivaWindow::recordUndo(const QString& what, std::function<void()> undo,
                                std::function<void()> redo) {
    // Undo and Redo themselves, the menus brought in line and a document being read change
    // nothing the user did.
    if (undoing_ || replayingSettings_ || opening_)
        return;
    undoStack_->push(new ChangeCommand(what, std::move(undo), std::move(redo)));
}

void AmortivaWindow::restoreEntry(amortiva::TextControl* field, const FieldState& state) {
    if (!field)
        return; // a field its tab has made anew since
    if (auto* number = qobject_cast<amortiva::NumberInputControl*>(field); number && state.value)
        number->ShowValue(*state.value, state.text);
    else
        field->SetText(state.text);
    if (std::optional<Message> entry = field->EntryMessage())
        MessageReceived(*entry);
}

void AmortivaWindow::dispatch(std::uint32_t c) {
    Message m(c);
    MessageReceived(m);
}

QWidget* AmortivaWindow::fieldBeingTyped() const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || focus->window() != this)
        return nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        const auto* field = qobject_cast<const amortiva::TextControl*>(line->parentWidget());
        return field && field->HasPendingEntry() ? line : nullptr;
    }
    // The notes of the Lender and Borrower tabs keep their own history.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(focus); plain && !plain->isReadOnly())
        return plain;
    return nullptr;
}

void AmortivaWindow::updateUndoItems() {
    if (QWidget* typing = fieldBeingTyped()) {
        bool canUndo = false, canRedo = false;
        if (auto* line = qobject_cast<QLineEdit*>(typing)) {
            canUndo = line->isUndoAvailable();
            canRedo = line->isRedoAvailable();
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(typing)) {
            canUndo = plain->document()->isUndoAvailable();
            canRedo = plain->document()->isRedoAvailable();
        }
        undoItem_->setText(QStringLiteral("&Undo"));
        redoItem_->setText(QStringLiteral("&Redo"));
        undoItem_->setEnabled(canUndo);
        redoItem_->setEnabled(canRedo);
        return;
    }
    auto label = [](const QString& verb, const QString& what) {
        return what.isEmpty() ? verb : verb + QLatin1Char(' ') + what;
    };
    undoItem_->setText(label(QStringLiteral("&Undo"), undoStack_->undoText()));
    redoItem_->setText(label(QStringLiteral("&Redo"), undoStack_->redoText()));
    undoItem_->setEnabled(undoStack_->canUndo());
    redoItem_->setEnabled(undoStack_->canRedo());
}

void AmortivaWindow::undoCommand(Message& message) {
    const bool undo = message.what == code::UNDO;
    if (QWidget* typing = fieldBeingTyped()) {
        QMetaObject::invokeMethod(typing, undo ? "undo" : "redo");
        return;
    }
    if (undo ? !undoStack_->canUndo() : !undoStack_->canRedo())
        return;
    undoing_ = true;
    undo ? undoStack_->undo() : undoStack_->redo();
    undoing_ = false;
    // A change like any other: nothing tells that the document is back as it was saved (its
    // Lender and Borrower texts and page settings have no undo).
    SetLoanModified(true);
    updateUndoItems();
}
