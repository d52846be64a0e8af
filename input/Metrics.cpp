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

// The digit width at which a unit is a pixel.
constexpr double kReferenceDigitWidth = 7.5;

} // namespace

int layoutUnits(const QWidget* widget, int units) {
    const QFontMetricsF metrics(widget->font());
    const double digit = metrics.horizontalAdvance(QLatin1Char('0'));
    return int(std::lround(units * std::max(digit, 1.0) / kReferenceDigitWidth));
}

void alignDividers(const QList<TextControl*>& controls) {
    auto column = std::make_shared<TextControl::Column>();
    for (TextControl* control : controls)
        column->append(control);
    for (TextControl* control : controls)
        control->setColumn(column);
}

} // namespace amortiva
