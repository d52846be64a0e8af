// The application's about and preferences commands and the document window's help command.
#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMessageBox>

#include "app/AboutWindow.h"
#include "app/AmortivaApp.h"
#include "app/PrefWindow.h"
#include "window/AmortivaWindow.h"
#include "window/Help.h"

void AmortivaApp::AboutRequested() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRectF frame = screen ? QRectF(screen->availableGeometry()) : QRectF(0, 0, 1024, 768);
    (new amortiva::AboutWindow(amortiva::aboutWindowFrame(frame)))->show();
}

void AmortivaApp::PreferenceSettings(const QRect& askingFrame) {
    new amortiva::PrefWindow(amortiva::prefWindowFrame(askingFrame), QStringLiteral("Preferences"));
}

void AmortivaWindow::HelpTopics() {
    if (amortiva::help::openTopics() != amortiva::help::Opening::NoViewer)
        return;
    // The guide is there but nothing could show it: say where it is, so it can be opened by hand.
    const QString path = QDir::toNativeSeparators(amortiva::help::locate());
    auto* box = new QMessageBox(
        QMessageBox::Information, QStringLiteral("Amortiva Topics"),
        QStringLiteral("No program could be started to show the guide. It is the file \"%1\"; "
                       "open it with a web browser.")
            .arg(path),
        QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("HelpAlert"));
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}
