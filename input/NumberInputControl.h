// NumberInputControl: a number field of integer or real kind. Its key filter lets through only
// digits, one decimal point and the editing keys (any key with Ctrl, so shortcuts keep working);
// the text is parsed when the value is asked for, and an optional validator judges the value.
#pragma once

#include <cstdint>

#include "input/TextControl.h"

class QKeyEvent;

namespace amortiva {

// The value of a number field: read `i` from an integer field, `d` from a real one.
union NumberValue {
    std::int32_t i;
    double d;
};

// Read a number from the first `length` characters of `text` (at most 127 for uatol, 49 for
// uatod), as strtol in base 10 and strtod do in the "C" locale, "." being the decimal point under
// any process locale: leading white space skipped, conversion stopped at the first character
// that does not fit, 0 for an empty or unreadable text. Never fail.
long uatol(const char* text, int length);
double uatod(const char* text, int length);

class NumberInputControl : public TextControl {
    Q_OBJECT
public:
    using Validator = bool (*)(double);

    // `kind` 'i' makes an integer field (no '.', at most 15 characters); any other kind a real
    // field (at most 20 characters). `validator` may be null: every value is then acceptable.
    // The modification message is a bare 'NMme'.
    NumberInputControl(const QString& name, const QString& label, const QString& text,
                       const Message& message, char kind, Validator validator,
                       QWidget* parent = nullptr);

    bool IsInteger() const { return m_kind == 'i'; }
    char Kind() const { return m_kind; }

    // SetText leaves the value alone: the next GetValue parses the new text.
    void SetText(const QString& text) override;
    // Integer field: the value truncated toward zero (limited to the 32-bit range, NaN as 0),
    // shown with "%6ld". Real field: shown with "%18.3f" (`decimals` decimals), or in scientific
    // form with eight decimals when that would not fit the field's 20 characters. The value is
    // kept whole: read back (EnteredValue) while the text stays, it is the value given, not the
    // figure shown. No modification message.
    void SetValue(double value, int decimals = 3);
    // Shows `text` for `value` (the Loan tab's solved figures): as SetValue, the value is stored
    // and read back whole while the field shows the text.
    void ShowValue(NumberValue value, const QString& text);
    // Parses the whole text (uatol or uatod), stores the value and returns it. An integer text
    // beyond the 32-bit range gives the nearest 32-bit value.
    NumberValue GetValue();
    // The value that the last GetValue or SetValue left.
    NumberValue Value() const { return m_value; }
    // The value the last SetValue gave while the field still shows the text it wrote, so that a
    // figure shown rounded is read back whole; otherwise the text's value (GetValue).
    NumberValue EnteredValue();
    // The value `text` stands for in this field: the value the last SetValue or ShowValue gave
    // when it is the text they wrote, otherwise the text parsed.
    NumberValue ValueOfText(const QString& text) const;
    // False when the text is more than digits with at most one '.' and a sign, white space
    // around: a pasted "7,5", "12abc", "0x10" or "1e3", which parsing alone would read as 7, 12,
    // 16 or 1000. An empty text counts as true (its value 0 is judged by the validator).
    bool HoldsOnlyANumber() const;
    // Why text that HoldsOnlyANumber refuses is no entry, quoting it.
    QString NotANumberText() const;
    // True without a validator; otherwise the validator's answer for Value().
    virtual bool Validate() const;

private:
    friend class DoubleFilter;
    // True when the key event goes on to the line edit; a refused key beeps.
    bool acceptKey(const QKeyEvent* event) const;
    // True for a plain ',' in a real field that has no '.' yet: it stands for the point.
    bool commaMeansPoint(const QKeyEvent* event) const;
    // The whole text read as uatol or uatod read it.
    NumberValue parse(const QString& text) const;

    NumberValue m_value;
    NumberValue m_setValue;
    QString m_setText; // the text the last SetValue wrote
    char m_kind;
    Validator m_validator;
};

} // namespace amortiva
