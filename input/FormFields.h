// Building blocks of the entry-form tabs (Interest, Payment, Analysis): their number fields,
// which send only 'NMme' to the window and nothing else, and the bordered box they stand in.
#pragma once

#include <QtCore/QString>

class QFrame;
class QVBoxLayout;
class QWidget;

namespace amortiva {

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

// A box with a sunken border.
QFrame* makeFancyBox(QWidget* parent, const QString& name);

} // namespace amortiva
