// The labelled text field: its layout, label width, firing rules and message sending.
#include "input/TextControl.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <utility>

#include "input/Metrics.h"

namespace amortiva {

TextControl::TextControl(const QString& name, const QString& label, const QString& text,
                         const Message& message, QWidget* parent)
    : QWidget(parent), Handler(this), m_label(new QLabel(label, this)),
      m_textView(new QLineEdit(text, this)), m_message(message) {
    setObjectName(name);
    m_label->setObjectName(name + QStringLiteral("Label"));
    m_textView->setObjectName(name + QStringLiteral("Text"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_label);
    layout->addWidget(m_textView, 1);
    m_label->setBuddy(m_textView);
    setFocusProxy(m_textView);
    m_label->setVisible(!label.isEmpty());

    m_committedText = Text();
    m_textView->installEventFilter(this);
    connect(m_textView, &QLineEdit::returnPressed, this, [this] { fire(); });
    connect(m_textView, &QLineEdit::textEdited, this, [this] {
        if (m_modification && !m_textView->isReadOnly()) {
            const Message modification = *m_modification;
            Invoke(&modification);
        }
    });
}

TextControl::~TextControl() {
    // The line edit outlives this part of the object while QWidget deletes its children.
    m_textView->removeEventFilter(this);
    m_textView->disconnect(this);
}

QString TextControl::Label() const {
    return m_label->text();
}

QString TextControl::Text() const {
    return m_textView->text();
}

void TextControl::SetText(const QString& text) {
    m_textView->setText(text);
    m_committedText = Text();
}

void TextControl::SetDivider(int units) {
    m_divider = std::max(units, 0);
    m_label->setVisible(m_divider > 0 || !m_label->text().isEmpty());
    updateLabelWidth();
}

void TextControl::SetTextWidth(int units, int characters) {
    m_textWidth = std::max(units, 0);
    m_textCharacters = std::max(characters, 0);
    updateTextWidth();
}

void TextControl::SetAlignment(Qt::Alignment label, Qt::Alignment text) {
    m_label->setAlignment(label | Qt::AlignVCenter);
    m_textView->setAlignment(text | Qt::AlignVCenter);
}

void TextControl::SetTarget(QObject* target) {
    m_target = target;
    m_hasTarget = target != nullptr;
}

QObject* TextControl::Target() const {
    if (m_hasTarget)
        return m_target.data();
    return window();
}

void TextControl::SetModificationMessage(const Message* message) {
    if (message)
        m_modification = *message;
    else
        m_modification.reset();
}

const Message* TextControl::ModificationMessage() const {
    return m_modification ? &*m_modification : nullptr;
}

bool TextControl::Invoke(const Message* message) {
    Message copy = message ? *message : m_message;
    if (copy.what == 0)
        return false;
    copy.AddPointer("source", static_cast<QObject*>(this));
    if (m_firing) {
        copy.AddBool("typed", true);
        copy.AddString("previous", m_previousEntry);
    }
    return PostMessage(Target(), std::move(copy));
}

std::optional<Message> TextControl::EntryMessage() {
    Message entry = m_message;
    entry.AddPointer("source", static_cast<QObject*>(this));
    return entry;
}

void TextControl::setColumn(std::shared_ptr<Column> column) {
    m_column = std::move(column);
    updateLabelWidth();
}

void TextControl::SetBoldLabelRoom(bool room) {
    m_boldLabelRoom = room;
    updateLabelWidth();
}

int TextControl::naturalLabelWidth() const {
    if (m_divider == 0 && m_label->text().isEmpty())
        return 0;
    // The text's own width: a label's size hint follows the width it was last given.
    const QString text = m_label->text();
    QFont font = m_label->font();
    int width = QFontMetrics(font).horizontalAdvance(text);
    if (m_boldLabelRoom) {
        font.setBold(true);
        width = std::max(width, QFontMetrics(font).horizontalAdvance(text));
    }
    const QMargins margins = m_label->contentsMargins();
    width += margins.left() + margins.right() + 2 * m_label->margin() + 1;
    return std::max(layoutUnits(this, m_divider), width);
}

void TextControl::updateLabelWidth() {
    if (!m_column) {
        m_label->setFixedWidth(naturalLabelWidth());
        return;
    }
    int widest = 0;
    for (const auto& control : *m_column)
        if (control)
            widest = std::max(widest, control->naturalLabelWidth());
    for (const auto& control : *m_column)
        if (control)
            control->m_label->setFixedWidth(widest);
}

void TextControl::updateTextWidth() {
    int width = layoutUnits(this, m_textWidth);
    if (m_textCharacters > 0) {
        // The line edit's own margins and frame: its size hint less the text it is sized for.
        const QFontMetrics metrics(m_textView->font());
        const int frame =
            m_textView->sizeHint().width() - metrics.horizontalAdvance(QLatin1Char('x')) * 17;
        width =
            std::max(width, metrics.horizontalAdvance(QString(m_textCharacters, QLatin1Char('0'))) +
                                std::max(frame, 0));
    }
    m_textView->setMinimumWidth(width);
}

void TextControl::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        updateLabelWidth();
        updateTextWidth();
    }
    QWidget::changeEvent(e);
}

bool TextControl::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_textView) {
        if (e->type() == QEvent::FocusOut) {
            // A pop-up menu or another window taking the keyboard for a while is no leaving.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                Text() != m_committedText)
                fire();
        }
    }
    return QWidget::eventFilter(watched, e);
}

void TextControl::SetDescription(const QString& description) {
    m_description = description;
    updateToolTip();
}

void TextControl::SetProblem(const QString& problem) {
    if (problem == m_problem)
        return;
    m_problem = problem;
    m_textView->setProperty("entryProblem", !problem.isEmpty());
    // A frame of its own colour, whatever the style draws otherwise.
    m_textView->setStyleSheet(
        problem.isEmpty() ? QString() : QStringLiteral("QLineEdit { border: 2px solid #c01010; }"));
    updateToolTip();
}

void TextControl::updateToolTip() {
    QString tip = m_description;
    if (!m_problem.isEmpty())
        tip += (tip.isEmpty() ? QString() : QStringLiteral("\n\n")) + m_problem;
    setToolTip(tip);
    m_label->setToolTip(tip);
    m_textView->setToolTip(tip);
}

bool TextControl::HasPendingEntry() const {
    return !m_textView->isReadOnly() && Text() != m_committedText;
}

QString TextControl::MarkEntryCommitted() {
    return std::exchange(m_committedText, Text());
}

void TextControl::fire() {
    m_previousEntry = MarkEntryCommitted();
    // A read-only field (the Loan tab's unknown) has no entry to commit.
    if (m_textView->isReadOnly())
        return;
    m_firing = true;
    Invoke();
    m_firing = false;
}

} // namespace amortiva
