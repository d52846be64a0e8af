// The about window: a borderless window titled "About Amortiva" that shows the about picture,
// carried in the program's resources as "aboutbox.jpg" (a GIF, decoded by its content), and closes
// when clicked or on Escape. Every
// "About Amortiva…" opens a new one.
#pragma once

#include <QtCore/QRectF>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include "platform/Handler.h"

namespace amortiva {

// The about window's frame for a screen frame: 380 by 265, centred across the screen, its middle
// at 36 % of the screen's height. For (0, 0, 1023, 767) it is (321.5, 143.62) to (701.5, 408.62).
QRectF aboutWindowFrame(const QRectF& screen);

// The picture's view: draws the picture at its origin (nothing when there is none) and asks its
// window to close on any mouse press.
class AboutWindowView : public QWidget {
    Q_OBJECT
public:
    AboutWindowView(const QRect& frame, const QString& name, QWidget* parent);

    // Null when the resource is missing or does not decode.
    const QImage& picture() const { return picture_; }

    // The resource the picture is read from, ":/aboutbox.jpg" unless a test points it elsewhere.
    static QString pictureResource();
    static void setPictureResource(const QString& path);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

class AboutWindow : public QWidget, public Handler {
    Q_OBJECT
public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 265;

    // A window at `frame` (its top-left corner rounded to whole pixels); deletes itself when
    // closed.
    explicit AboutWindow(const QRectF& frame);

    AboutWindowView* view() const { return view_; }

    // B_QUIT_REQUESTED closes the window.
    void MessageReceived(Message& message) override;

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AboutWindowView* view_ = nullptr;
};

} // namespace amortiva
