// DateInputControl: a date field in the fixed ten-character layout "MM/DD/CCYY", edited in
// overwrite mode (the slashes stay, a one-character cursor walks over the digits). When it fires
// it sends its message with "valid" (bool) and "value" (the Julian day number, int32).
#pragma once

#include <cstdint>

#include "input/TextControl.h"

namespace amortiva {

enum class DateStatus {
    Ok,       // the text is a date; its day number is stored
    NoInit,   // the text is empty
    BadValue, // the text is no calendar date (or a digit is blank); the last date stays stored
};

class DateInputControl : public TextControl {
    Q_OBJECT
public:
    using Validator = bool (*)(long);

    // `text` must already be a date in the "MM/DD/CCYY" layout: no '/' can be typed. A
    // `validator`, when given, may refuse a date that the calendar accepts (as a day number).
    DateInputControl(const QString& name, const QString& label, const QString& text,
                     const Message& message, Validator validator = nullptr,
                     QWidget* parent = nullptr);

    // Shows the date of a Julian day number as "MM/DD/CCYY" and stores it; sends nothing.
    void SetValue(long julianDay);
    // Parses the text; stores the day number when it is a date.
    DateStatus GetValue();
    // The day number of the last date GetValue accepted or SetValue set.
    std::int32_t Value() const { return m_value; }

    // Sends nothing for the modification message 'DMme', nor for an empty text, nor unless the
    // line edit has the keyboard focus or the field fires for the user's entry (Enter, or leaving
    // it after a change: the focus has gone by then). Otherwise posts the EntryMessage, after a
    // refusal with the beep.
    bool Invoke(const Message* message = nullptr) override;
    // A copy of the control's message with "source", "valid" and "value" (after a refusal the
    // last accepted date); none for an empty text.
    std::optional<Message> EntryMessage() override;

private:
    // The control's message with "valid" and "value"; none for an empty text.
    std::optional<Message> dateMessage();

    std::int32_t m_value = 0;
    Validator m_validator;
};

} // namespace amortiva
