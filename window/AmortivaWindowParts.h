// What the files that define the document window's members share: the state of an entry that
// Undo gives back, and the labels and fields several of them name.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

#include "input/NumberInputControl.h"
#include "window/AmortivaWindow.h"

class QWidget;
namespace amortiva {
class TextControl;
}

// An entry's text and, in a number field, the value it stands for (a solved figure's whole value).
struct AmortivaWindow::FieldState {
    QString text;
    std::optional<amortiva::NumberValue> value;
};

namespace amortiva::windowparts {

// A menu item's label as a sentence names it: "Auto Calculate" for "&Auto Calculate…".
QString plainLabel(QString label);
// The fields of the tabs whose entries the document keeps: the Loan tab's, the Payment tab's,
// the Interest tab's and the Analysis tab's rate index.
QList<TextControl*> planFields(QWidget* payment, QWidget* interest, QWidget* analysis);
// A field's label without its colon, as a sentence names the field: "Loan Amount".
QString bareLabel(const TextControl* field);

} // namespace amortiva::windowparts
