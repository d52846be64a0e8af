// The key and mouse filters of the entry controls, installed on their line edits: DoubleFilter
// (number fields), DateFilter (date fields, with the overwrite cursor of SlashCheck) and
// PopFilter (pop-up fields). A filter swallows an event by returning true from eventFilter.
#pragma once

#include <QtCore/QObject>

class QKeyEvent;
class QLineEdit;

namespace amortiva {

class DateInputControl;
class NumberInputControl;
class PopTextControl;

// The keys every entry control lets through: digits, arrows, Home, End, Page Up, Page Down,
// Tab and Enter (Backspace and Delete are the callers' to decide).
bool isDigitKey(int key);
bool isNavigationKey(int key);
// Shift, Ctrl, Alt and the like pressed on their own: no key of the filters' to judge.
bool isModifierKey(int key);

class DoubleFilter : public QObject {
    Q_OBJECT
public:
    explicit DoubleFilter(NumberInputControl* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NumberInputControl* m_control;
};

class DateFilter : public QObject {
    Q_OBJECT
public:
    explicit DateFilter(QLineEdit* view);

    // Keeps the one-character overwrite cursor of the "MM/DD/CCYY" text in `view` for the Qt key
    // `key`: blanks what Backspace and Delete remove and moves the cursor past the slashes.
    static void SlashCheck(QLineEdit* view, int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

class PopFilter : public QObject {
    Q_OBJECT
public:
    explicit PopFilter(PopTextControl* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PopTextControl* m_control;
};

} // namespace amortiva
