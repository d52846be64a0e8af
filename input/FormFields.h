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

// What one field of a form shows: its name, label, kind ('i' or 'f'), initial text, what it
// holds (its tooltip), and the largest magnitude it takes (0: any number).
struct FormFieldSpec {
    const char* name;
    const char* label;
    char kind;
    const char* text;
    const char* description = "";
    double limit = 0;
};

// A number field without validator or target, label and text right-aligned, whose modification
// message is 'NMme' and whose message is `what` ('NMme' for a field nothing reads). `divider`
// and `textWidth` are layout units.
NumberInputControl* makeFormField(QWidget* parent, const FormFieldSpec& spec, int divider,
                                  int textWidth, std::uint32_t what = 0);

// Shows a percent in a real field with as many decimals as it has, three to six, right-aligned
// as SetValue aligns: a rate or change read back from the field is the one shown. Announces
// nothing.
void showPercent(NumberInputControl* field, double percent);

// What is wrong with what a form field holds: text that is no number, or a number beyond the
// field's limit; empty when nothing is. Parses the field (GetValue).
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
