// TextControl: the labelled one-line text field every entry of the input tabs is built on. A
// right-aligned label as wide as the divider stands left of a line edit. The control fires its
// message on Enter, and on losing the focus with a text other than the one last committed or set
// by the program; it sends its modification message on every change of the text that the user
// makes.
// A message it fires so carries the bool "typed" (true) and the string "previous": the text the
// field held before the user's entry, for the window's Undo.
#pragma once

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>
#include <optional>

#include "platform/Handler.h"
#include "platform/Message.h"

class QLabel;
class QLineEdit;

namespace amortiva {

class TextControl : public QWidget, public Handler {
    Q_OBJECT
public:
    // `name` is the objectName; the label is named name + "Label", the line edit name + "Text".
    // A `message` whose `what` is 0 means that firing sends nothing.
    TextControl(const QString& name, const QString& label, const QString& text,
                const Message& message, QWidget* parent = nullptr);
    ~TextControl() override;

    QLineEdit* TextView() const { return m_textView; }
    QLineEdit* lineEdit() const { return m_textView; }
    QLabel* LabelView() const { return m_label; }

    QString Label() const;
    QString Text() const;
    // Replaces the text; sends neither the modification message nor the message. The program's
    // text is no entry of the user's: the field holds no pending entry after it.
    virtual void SetText(const QString& text);

    // The label's width in layout units (Metrics.h). 0 with an empty label: no label area.
    void SetDivider(int units);
    int Divider() const { return m_divider; }
    // The label keeps room for its text in bold as well (the Loan tab shows the unknown's label
    // bold), so that marking it moves nothing and cuts no label.
    void SetBoldLabelRoom(bool room);
    // The least width of the line edit: `units` layout units, and room for at least
    // `characters` digits.
    void SetTextWidth(int units, int characters = 0);
    void SetAlignment(Qt::Alignment label, Qt::Alignment text);

    // Where the control's messages go; null (the default) means the window it is in.
    void SetTarget(QObject* target);
    QObject* Target() const;
    const Message& GetMessage() const { return m_message; }
    void SetMessage(const Message& message) { m_message = message; }
    // Null removes the modification message.
    void SetModificationMessage(const Message* message);
    const Message* ModificationMessage() const;

    // Posts a copy of `message` (of the control's own message when null) to the target, with the
    // pointer field "source": this control as a QObject* (see messageSource). False when nothing
    // was posted: no message, or a target that is no Handler.
    virtual bool Invoke(const Message* message = nullptr);
    // The message the field's present text makes, with "source", as firing would send it (without
    // "typed"); none when the text makes no entry (an empty date).
    virtual std::optional<Message> EntryMessage();

    // What the field holds and in which units, as its tooltip says it.
    void SetDescription(const QString& description);
    QString Description() const { return m_description; }
    // What is wrong with the entry, in a sentence; empty when nothing is. A field with a problem
    // shows a red frame, and its tooltip gives the problem after the description.
    void SetProblem(const QString& problem);
    QString Problem() const { return m_problem; }

    // Whether the field's text was edited since it last fired or the program set it: an entry
    // the user sees but has not yet committed.
    bool HasPendingEntry() const;
    // Counts the present text as committed: the caller has taken the entry itself. Returns the
    // text committed before it (what "previous" carries when the field fires).
    QString MarkEntryCommitted();

    // A column of controls whose labels share the width of the widest (alignDividers).
    using Column = QList<QPointer<TextControl>>;
    void setColumn(std::shared_ptr<Column> column);
    // The label width this control asks for: its divider, or its label text if wider.
    int naturalLabelWidth() const;
    // Recomputes the label widths of this control's column (after a change of the label's font).
    void updateLabelWidth();

protected:
    bool event(QEvent* e) override { return handleEvent(e) || QWidget::event(e); }
    void changeEvent(QEvent* e) override;
    // True while the field fires for the user's entry (Enter, or leaving it after a change).
    bool IsFiring() const { return m_firing; }
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fire();
    void updateTextWidth();
    void updateToolTip();

    QLabel* m_label;
    QLineEdit* m_textView;
    Message m_message;
    std::optional<Message> m_modification;
    QPointer<QObject> m_target;
    bool m_hasTarget = false;
    int m_divider = 0;
    bool m_boldLabelRoom = false;
    int m_textWidth = 0;
    int m_textCharacters = 0;
    std::shared_ptr<Column> m_column;
    // The text last committed (fired, taken by the caller) or set by the program, to tell on
    // leaving whether the user changed it.
    QString m_committedText;
    bool m_firing = false;
    QString m_previousEntry; // the committed text before the entry being fired
    QString m_description;
    QString m_problem;
};

// The control that sent `message`, from its "source" field; null when there is none or it is no
// T. The control must still exist: the window reads it while handling the control's message.
template <class T> T* messageSource(const Message& message) {
    void* source = nullptr;
    if (message.FindPointer("source", &source) != Status::Ok || !source)
        return nullptr;
    return qobject_cast<T*>(static_cast<QObject*>(source));
}

} // namespace amortiva
