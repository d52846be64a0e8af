// The date field: its overwrite editing (DateFilter), parsing and invocation.
#include "input/DateInputControl.h"

#include <QtWidgets/QLineEdit>

#include "calendar/CDate.h"
#include "input/Beep.h"
#include "input/InputCodes.h"
#include "input/KeyFilters.h"

namespace amortiva {

namespace {

constexpr int kDateLength = 10;

// Only digits and the program's slashes: a blanked digit leaves no date, even where the
// calendar would read the blank as 0 (a blank year would be the year 0).
bool hasOnlyDateCharacters(const QString& text) {
    for (QChar c : text)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('/'))
            return false;
    return true;
}

} // namespace

DateInputControl::DateInputControl(const QString& name, const QString& label, const QString& text,
                                   const Message& message, Validator validator, QWidget* parent)
    : TextControl(name, label, text, message, parent), m_validator(validator) {
    TextView()->setMaxLength(kDateLength);
    TextView()->installEventFilter(new DateFilter(TextView()));
    const Message modification(code::DMme);
    SetModificationMessage(&modification);
}

void DateInputControl::SetValue(long julianDay) {
    char text[kDateLength + 1];
    CDate::fromJulianDay(julianDay).cStr(text, "MM/DD/CCYY");
    m_value = std::int32_t(julianDay);
    SetText(QString::fromLatin1(text));
}

DateStatus DateInputControl::GetValue() {
    const QString text = Text();
    if (text.isEmpty())
        return DateStatus::NoInit;
    if (!hasOnlyDateCharacters(text))
        return DateStatus::BadValue;
    CDate date(1, 1, 2000);
    date = text.toLatin1().constData();
    if (!date.isValid())
        return DateStatus::BadValue;
    const std::int32_t julianDay = date.JulianDay();
    if (m_validator && !m_validator(julianDay))
        return DateStatus::BadValue;
    m_value = julianDay;
    return DateStatus::Ok;
}

std::optional<Message> DateInputControl::dateMessage() {
    const DateStatus status = GetValue();
    if (status == DateStatus::NoInit)
        return std::nullopt;
    Message entry = GetMessage();
    entry.AddBool("valid", status == DateStatus::Ok);
    entry.AddInt32("value", m_value);
    return entry;
}

std::optional<Message> DateInputControl::EntryMessage() {
    std::optional<Message> entry = dateMessage();
    if (entry)
        entry->AddPointer("source", static_cast<QObject*>(this));
    return entry;
}

bool DateInputControl::Invoke(const Message* message) {
    if ((!TextView()->hasFocus() && !IsFiring()) || (message && message->what == code::DMme))
        return false;
    const std::optional<Message> entry = dateMessage();
    if (!entry)
        return false;
    bool valid = false;
    entry->FindBool("valid", &valid);
    if (!valid)
        systemBeep();
    return TextControl::Invoke(&*entry);
}

} // namespace amortiva
