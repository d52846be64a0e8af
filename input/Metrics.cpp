// Conversion of layout units to pixels, and the shared label width of a column of fields.
#include "input/Metrics.h"

#include <QtGui/QFontMetricsF>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cmath>
#include <memory>

#include "input/TextControl.h"

namespace amortiva {

namespace {

// The width of a digit in the font the original arrangement was drawn with.
constexpr double kOriginalDigitWidth = 5.5;

} // namespace

int layoutUnits(const QWidget* widget, int units) {
    const QFontMetricsF metrics(widget->font());
    const double digit = metrics.horizontalAdvance(QLatin1Char('0'));
    return int(std::lround(units * std::max(digit, 1.0) / kOriginalDigitWidth));
}

void alignDividers(const QList<TextControl*>& controls) {
    auto column = std::make_shared<TextControl::Column>();
    for (TextControl* control : controls)
        column->append(control);
    for (TextControl* control : controls)
        control->setColumn(column);
}

} // namespace amortiva
