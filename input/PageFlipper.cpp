// The page corner: its corners, drawing and press test.
#include "input/PageFlipper.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPolygonF>

#include "input/Metrics.h"

namespace amortiva {

PageFlipper::PageFlipper(const QString& name, QWidget* parent) : QWidget(parent) {
    setObjectName(name.isEmpty() ? QStringLiteral("PageFlipper") : name);
    setFixedSize(sizeHint());
}

QSize PageFlipper::sizeHint() const {
    return {layoutUnits(this, 14), layoutUnits(this, 13)};
}

void PageFlipper::FlipPage() {}

void PageFlipper::resizeEvent(QResizeEvent* event) {
    const QRectF bounds = rect();
    m_upperLeft = bounds.topLeft();
    m_upperRight = bounds.topRight();
    m_lowerRight = bounds.bottomRight();
    m_slope = bounds.width() > 0 ? bounds.height() / bounds.width() : 1;
    QWidget::resizeEvent(event);
}

void PageFlipper::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    const QPolygonF corner({m_upperLeft, m_upperRight, m_lowerRight});
    // The two colours alternate pixel by pixel.
    painter.setBrush(m_low);
    painter.drawPolygon(corner);
    painter.setBrush(QBrush(m_high, Qt::Dense4Pattern));
    painter.drawPolygon(corner);
}

void PageFlipper::mousePressEvent(QMouseEvent* event) {
    // Above the diagonal from the upper left to the lower right corner, without dividing by a
    // zero distance at the left edge.
    const QPointF point = event->position();
    const double dx = point.x() - m_upperLeft.x();
    const double dy = point.y() - m_upperLeft.y();
    m_upperRightPress = dx > 0 && dy < m_slope * dx;
    event->accept();
}

} // namespace amortiva
