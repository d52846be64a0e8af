// Building blocks of the entry-form tabs (Interest, Payment, Analysis): their number fields,
// which send only 'NMme' to the window and nothing else, and the bordered box they stand in.
#pragma once

#include <QtCore/QString>

#include <cstdint>
#include <span>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace amortiva {

class MenuField;
class NumberInputControl;

// What one field of a form shows: its name, label, kind ('i' or 'f') and initial text.
struct FormFieldSpec {
    const char* name;
    const char* label;
    char kind;
    const char* text;
};

// A number field without validator or target, label and text right-aligned, whose message and
// modification message are both 'NMme'. `divider` and `textWidth` are layout units.
NumberInputControl* makeFormField(QWidget* parent, const FormFieldSpec& spec, int divider,
                                  int textWidth);

// A column of fields, top-aligned, `width` layout units wide even while it is empty.
QWidget* makeFieldColumn(QWidget* parent, const QString& name, int width);
QVBoxLayout* columnLayout(QWidget* column);

// One item of a form's pattern menu: its label, and the code its message carries (0: none).
struct PatternItem {
    const char* label;
    std::uint32_t what;
};

// The menu field that picks a form's pattern: `label` with a divider of `divider` layout units,
// showing the first item until one is chosen.
MenuField* makePatternField(QWidget* parent, const QString& name, const QString& label, int divider,
                            std::span<const PatternItem> items);

// A box with a sunken border.
QFrame* makeFancyBox(QWidget* parent, const QString& name);

} // namespace amortiva
