// The number field: its key rules, text limits, parsing and formatting.
#include "input/NumberInputControl.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QKeyEvent>
#include <QtGui/QValidator>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "input/InputCodes.h"
#include "input/KeyFilters.h"
#include "schedule/CellFormat.h"
#include "schedule/NumberText.h"

namespace amortiva {

namespace {

constexpr int kIntegerMaxLength = 15;
constexpr int kRealMaxLength = 20;

// An integer field holds no '.', however the text arrives (typing is refused earlier, with the
// beep; this also keeps it out of pasted text).
class NoDecimalPoint : public QValidator {
public:
    explicit NoDecimalPoint(QObject* parent) : QValidator(parent) {
        setObjectName(QStringLiteral("NoDecimalPoint"));
    }
    State validate(QString& input, int&) const override {
        return input.contains(QLatin1Char('.')) ? Invalid : Acceptable;
    }
};

// Copies at most `limit` of the first `length` characters of `text`, terminated, into `buffer`.
void copyBounded(char* buffer, int limit, const char* text, int length) {
    const int count = text ? std::clamp(length, 0, limit) : 0;
    if (count > 0)
        std::memcpy(buffer, text, std::size_t(count));
    buffer[count] = '\0';
}

std::int32_t toInt32(double value) {
    if (std::isnan(value))
        return 0;
    const double truncated = std::trunc(value);
    if (truncated >= double(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (truncated <= double(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return std::int32_t(truncated);
}

std::int32_t toInt32(long value) {
    return std::int32_t(std::clamp<long>(value, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max()));
}

} // namespace

long uatol(const char* text, int length) {
    char buffer[128];
    copyBounded(buffer, 127, text, length);
    return readWhole(buffer);
}

double uatod(const char* text, int length) {
    char buffer[50];
    copyBounded(buffer, 49, text, length);
    return readDecimal(buffer);
}

NumberInputControl::NumberInputControl(const QString& name, const QString& label,
                                       const QString& text, const Message& message, char kind,
                                       Validator validator, QWidget* parent)
    : TextControl(name, label, text, message, parent), m_kind(kind), m_validator(validator) {
    m_value.d = 0;
    m_setValue.d = 0;
    if (IsInteger()) {
        TextView()->setValidator(new NoDecimalPoint(TextView()));
        TextView()->setMaxLength(kIntegerMaxLength);
    } else {
        TextView()->setMaxLength(kRealMaxLength);
    }
    TextView()->installEventFilter(new DoubleFilter(this));
    const Message modification(code::NMme);
    SetModificationMessage(&modification);
}

bool NumberInputControl::acceptKey(const QKeyEvent* event) const {
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::ShiftModifier) {
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab)
            return false;
    } else if (modifiers & Qt::AltModifier) {
        return false;
    }
    if (isDigitKey(key) || isNavigationKey(key) || key == Qt::Key_Backspace ||
        key == Qt::Key_Delete)
        return true;
    if (key == Qt::Key_Period && !Text().contains(QLatin1Char('.')))
        return !IsInteger(); // an integer field refuses the point itself
    return bool(modifiers & Qt::ControlModifier);
}

bool NumberInputControl::commaMeansPoint(const QKeyEvent* event) const {
    const Qt::KeyboardModifiers modifiers =
        event->modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    return event->key() == Qt::Key_Comma && modifiers == Qt::NoModifier && !IsInteger() &&
           !Text().contains(QLatin1Char('.'));
}

void NumberInputControl::SetValue(double value, int decimals) {
    char text[kRealMaxLength + 1];
    NumberValue shown;
    if (IsInteger()) {
        shown.i = toInt32(value);
        std::snprintf(text, sizeof text, "%6ld", long(shown.i));
    } else {
        shown.d = value;
        formatFixed(text, sizeof text, value, 18, decimals);
    }
    ShowValue(shown, QString::fromLatin1(text));
}

void NumberInputControl::ShowValue(NumberValue value, const QString& text) {
    SetText(text);
    m_value = m_setValue = value;
    m_setText = Text();
}

void NumberInputControl::SetText(const QString& text) {
    m_setText = QString();
    TextControl::SetText(text);
}

NumberValue NumberInputControl::EnteredValue() {
    m_value = ValueOfText(Text());
    return m_value;
}

NumberValue NumberInputControl::ValueOfText(const QString& text) const {
    if (!m_setText.isNull() && text == m_setText)
        return m_setValue;
    return parse(text);
}

NumberValue NumberInputControl::parse(const QString& text) const {
    const QByteArray bytes = text.toUtf8();
    NumberValue value;
    if (IsInteger())
        value.i = toInt32(uatol(bytes.constData(), int(bytes.size())));
    else
        value.d = uatod(bytes.constData(), int(bytes.size()));
    return value;
}

NumberValue NumberInputControl::GetValue() {
    // The text as it stands, whatever value the program gave with it.
    m_value = parse(Text());
    return m_value;
}

bool NumberInputControl::HoldsOnlyANumber() const {
    // The notation the keys allow, and the command line's: digits with at most one '.' (none
    // in an integer field), and a sign.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    static const QRegularExpression real(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    const QString text = Text().trimmed();
    return text.isEmpty() || (IsInteger() ? integer : real).match(text).hasMatch();
}

QString NumberInputControl::NotANumberText() const {
    return QStringLiteral("\"%1\" is not a number: write digits with one \".\" as the decimal "
                          "point.")
        .arg(Text().trimmed());
}

bool NumberInputControl::Validate() const {
    if (!m_validator)
        return true;
    return m_validator(IsInteger() ? double(m_value.i) : m_value.d);
}

} // namespace amortiva
