// Building blocks of the pattern tabs (Interest, Payment, Analysis): their number fields, which
// tell the window of every typed change ('NMme') and fire their tab's entry code, the check of
// what such a field holds, the pattern menus and the bordered box they stand in.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <initializer_list>
#include <span>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace amortiva {

class MenuField;
class NumberInputControl;

struct LoanField;

// What one field of a form shows: its name, label, kind ('i' or 'f'), initial text and what it
// holds (its tooltip).
struct FormFieldSpec {
    const char* name;
    const char* label;
    char kind;
    const char* text;
    const char* description = "";
};

// A number field without validator or target, label and text right-aligned, whose modification
// message is 'NMme' and whose message is `what` ('NMme' for a field nothing reads). `divider`
// and `textWidth` are layout units.
NumberInputControl* makeFormField(QWidget* parent, const FormFieldSpec& spec, int divider,
                                  int textWidth, std::uint32_t what = 0);

// The field of a loan field of the table: its object name, label, text and tooltip are the row's,
// an integer field for a count kept whole, and formFieldProblem checks it against the row's range.
NumberInputControl* makeFormField(QWidget* parent, const LoanField& field, int divider,
                                  int textWidth, std::uint32_t what);
// Shows a plan value (a percent as a fraction) in the field of its row: a percent in percent
// with showPercent, a count as a whole number. Announces nothing.
void showPlanValue(NumberInputControl* field, const LoanField& row, double value);
// The value a field of a row holds as the plans keep it (a percent as a fraction); 0 for no
// field.
double enteredPlanValue(NumberInputControl* field, const LoanField& row);

// Shows a percent in a real field with as many decimals as it has, three to six, right-aligned
// as SetValue aligns: a rate or change read back from the field is the one shown. Announces
// nothing.
void showPercent(NumberInputControl* field, double percent);

// What is wrong with what a form field holds: text that is no number, or a number outside the
// range of its table row, in the words every entry point uses; empty when nothing is. Parses the
// field (GetValue).
QString formFieldProblem(NumberInputControl* field);

// A column of fields, top-aligned, `width` layout units wide even while it is empty.
QWidget* makeFieldColumn(QWidget* parent, const QString& name, int width);
QVBoxLayout* columnLayout(QWidget* column);

// One item of a form's pattern menu: its label, and the code its message carries (0: none).
struct PatternItem {
    const char* label;
    std::uint32_t what;
};

// The menu field that picks a form's pattern: `label` with a divider of `divider` layout units,
// its items radio items of which the first is marked at first.
MenuField* makePatternField(QWidget* parent, const QString& name, const QString& label, int divider,
                            std::span<const PatternItem> items);

// Puts `fields` (null ones skipped) one after another in the focus order right after `first`,
// whenever they were made: fields a pattern makes anew follow its menu, not the window's last
// widget.
void chainFocus(QWidget* first, std::initializer_list<QWidget*> fields);

// A box with a sunken border.
QFrame* makeFancyBox(QWidget* parent, const QString& name);

} // namespace amortiva
