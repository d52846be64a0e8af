// Lengths of the input tabs' arrangement (dividers, field widths, gaps) are given in units of the
// original layout, where a digit of the plain font was 5.5 units wide. They are turned into pixels
// of the widget's own font, so the arrangement keeps its proportions at any font size.
#pragma once

#include <QtCore/QList>

class QWidget;

namespace amortiva {

class TextControl;

// `units` of the original layout in pixels of `widget`'s current font.
int layoutUnits(const QWidget* widget, int units);

// Makes `controls` one column of fields whose labels share one width: the widest of their
// dividers and label texts, kept up to date when the font changes.
void alignDividers(const QList<TextControl*>& controls);

} // namespace amortiva
