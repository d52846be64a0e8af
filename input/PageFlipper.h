// PageFlipper: the small folded page corner in the lower left of the Interest tab. It draws a
// stippled grey triangle in its upper right half and records on which side of its diagonal the
// last press fell; nothing reads that yet, and FlipPage does nothing.
#pragma once

#include <QtCore/QPointF>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

namespace amortiva {

class PageFlipper : public QWidget {
    Q_OBJECT
public:
    explicit PageFlipper(const QString& name = QString(), QWidget* parent = nullptr);

    // True when the last press fell in the upper right half (on the triangle).
    bool PressedUpperRight() const { return m_upperRightPress; }
    void FlipPage();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointF m_upperLeft, m_upperRight, m_lowerRight;
    double m_slope = 1; // height over width
    bool m_upperRightPress = false;
    QColor m_high{127, 127, 127, 255};
    QColor m_low{216, 216, 216, 255};
};

} // namespace amortiva
