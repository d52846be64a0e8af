// The entry controls' filters. Keys are judged by QKeyEvent::key(), the key itself before any
// modifier applies, never by the text it would produce; the keypad modifier is ignored.
#include "input/KeyFilters.h"

#include <QtCore/QCoreApplication>

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLineEdit>

#include "input/Beep.h"
#include "input/NumberInputControl.h"
#include "input/PopTextControl.h"

namespace amortiva {

bool isDigitKey(int key) {
    return key >= Qt::Key_0 && key <= Qt::Key_9;
}

bool isNavigationKey(int key) {
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        return true;
    default:
        return false;
    }
}

DoubleFilter::DoubleFilter(NumberInputControl* control)
    : QObject(control->TextView()), m_control(control) {
    setObjectName(QStringLiteral("DoubleFilter"));
}

bool DoubleFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || isModifierKey(static_cast<QKeyEvent*>(event)->key()))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_control->commaMeansPoint(key)) {
        // A comma-decimal keyboard (its keypad's decimal key among them) types ',': the fields
        // have one notation, so the key writes the '.' it means.
        QKeyEvent point(QEvent::KeyPress, Qt::Key_Period, key->modifiers() & ~Qt::KeypadModifier,
                        QStringLiteral("."), key->isAutoRepeat());
        QCoreApplication::sendEvent(watched, &point);
        return true;
    }
    if (m_control->acceptKey(key))
        return false;
    systemBeep();
    return true;
}

namespace {

bool isEraseKey(int key) {
    return key == Qt::Key_Backspace || key == Qt::Key_Delete;
}

bool isSlash(int position) {
    return position == 2 || position == 5;
}

// The digit the cursor lands on from each caret position 0 to 10, moving back (Backspace, left
// arrow) or forward (every other key); the slashes at 2 and 5 are never a target.
constexpr int kBackTarget[11] = {0, 0, 1, 1, 3, 4, 4, 6, 7, 8, 9};
constexpr int kForwardTarget[11] = {0, 1, 3, 3, 4, 6, 6, 7, 8, 9, 9};

// Replaces the character at `position` by a space, leaving the caret after it.
void blank(QLineEdit* view, int position) {
    if (position >= view->text().length())
        return;
    view->setSelection(position, 1);
    view->insert(QStringLiteral(" "));
}

} // namespace

DateFilter::DateFilter(QLineEdit* view) : QObject(view) {
    setObjectName(QStringLiteral("DateFilter"));
}

void DateFilter::SlashCheck(QLineEdit* view, int key) {
    const int start = view->hasSelectedText() ? view->selectionStart() : view->cursorPosition();
    int end = view->hasSelectedText() ? view->selectionEnd() : start;
    const bool erase = isEraseKey(key);

    if (end - start >= 2) {
        if (key != Qt::Key_Backspace && key != Qt::Key_Delete && !isDigitKey(key))
            return;
        for (int position = end - 1; position >= start; --position)
            if (!isSlash(position))
                blank(view, position);
        if (key == Qt::Key_Backspace)
            return;
        end = start;
    } else if (erase && end - start == 1 && !isSlash(start)) {
        blank(view, start);
    }

    if (start != end && !(erase && end - start <= 1))
        return;
    if (start > 10)
        return;
    const bool back = key == Qt::Key_Backspace || key == Qt::Key_Left;
    view->setSelection(back ? kBackTarget[start] : kForwardTarget[start], 1);
}

bool DateFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* view = qobject_cast<QLineEdit*>(watched);
    if (!view || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(watched, event);
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    if (isModifierKey(key))
        return false;

    if (event->type() == QEvent::KeyRelease) {
        if (isEraseKey(key))
            return true;
        SlashCheck(view, key);
        return false;
    }

    // The line edit never deletes a character itself: SlashCheck blanks it.
    if (isEraseKey(key)) {
        SlashCheck(view, key);
        return true;
    }
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();
    const bool tab = key == Qt::Key_Tab || key == Qt::Key_Backtab;
    bool accepted = false;
    if (!((modifiers & Qt::ShiftModifier) && !tab) && !(modifiers & Qt::AltModifier))
        accepted = isDigitKey(key) || isNavigationKey(key) || (modifiers & Qt::ControlModifier);
    if (!accepted) {
        systemBeep();
        return true;
    }
    SlashCheck(view, key);
    // An arrow leaves a selection at its near edge, as text views commonly do (QLineEdit would
    // step on from the far end), so the cursor walks one digit at a time.
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && view->hasSelectedText() &&
        !(modifiers & Qt::ControlModifier)) {
        view->setCursorPosition(key == Qt::Key_Left ? view->selectionStart()
                                                    : view->selectionEnd());
        return true;
    }
    return false;
}

PopFilter::PopFilter(PopTextControl* control) : QObject(control->TextView()), m_control(control) {
    setObjectName(QStringLiteral("PopFilter"));
}

bool PopFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        m_control->MouseDown(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        // The line edit never sees a press, so it never selects.
        return true;
    case QEvent::KeyPress: {
        // From the keyboard the menu opens under the field, as a combo box's does.
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const bool opens = (modifiers == Qt::NoModifier &&
                            (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
                             key->key() == Qt::Key_Enter || key->key() == Qt::Key_Down ||
                             key->key() == Qt::Key_F4)) ||
                           (modifiers == Qt::AltModifier && key->key() == Qt::Key_Down);
        if (!opens)
            return QObject::eventFilter(watched, event);
        const QWidget* view = m_control->TextView();
        m_control->MouseDown(view->mapToGlobal(view->rect().bottomLeft()));
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace amortiva
