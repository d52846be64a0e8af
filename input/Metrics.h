// Lengths of the input tabs' arrangement (dividers, field widths, gaps) are given in layout
// units. One unit is one pixel at a common desktop font (a digit 7.5 pixels wide), at which the
// figures hold the labels and texts; other fonts scale them, so the arrangement keeps its
// proportions and stays legible at any font size.
#pragma once

#include <QtCore/QList>

class QWidget;

namespace amortiva {

class TextControl;

// `units` layout units in pixels of `widget`'s current font.
int layoutUnits(const QWidget* widget, int units);

// Makes `controls` one column of fields whose labels share one width: the widest of their
// dividers and label texts, kept up to date when the font changes.
void alignDividers(const QList<TextControl*>& controls);

} // namespace amortiva
