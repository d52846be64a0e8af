// The application's about and preferences commands.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include "app/AboutWindow.h"
#include "app/AmortivaApp.h"
#include "app/PrefWindow.h"

// Each command opens a new window, placed from the primary screen's available area (1024 by 768
// without a screen) or from the asking window's frame.
void AmortivaApp::AboutRequested() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF frame = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1024, 768);
    (new amortiva::AboutWindow(amortiva::aboutWindowFrame(frame)))->show();
}

void AmortivaApp::PreferenceSettings(QWidget* asking) {
    const QRect askingFrame = asking ? asking->frameGeometry() : QRect(m_newWindowFrame);
    // No pointer is kept and show() isn't called, because this window shows itself and is deleted
    // on closing.
    new amortiva::PrefWindow(amortiva::prefWindowFrame(askingFrame), QStringLiteral("Preferences"),
                             asking);
}
