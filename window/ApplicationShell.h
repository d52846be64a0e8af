// ApplicationShell: what a document window asks of the application that runs it. Registration
// gives the window its title and counts it; a quit that asks every window in turn tells the
// window whether to pass the quit on; the preferences window is the application's.
// The application implements this interface and the window finds it as the running application
// object, so the window never names the application class.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>

class QWidget;

namespace amortiva {

class ApplicationShell {
public:
    // The shell the running application implements; null without one (no application object,
    // or one of another kind).
    static ApplicationShell* instance();

    // Registers a new document window. Returns the title: "Untitled N" for an untitled window,
    // empty for one opened from a file.
    virtual QString RegisterWindow(bool untitled) = 0;
    virtual void UnregisterWindow() = 0;
    // Whether a quit is asking the windows in turn; a window that closes posts the quit on to the
    // application so that the next window is asked.
    virtual bool IsQuitInProgress() const = 0;
    // A window whose close was cancelled abandons the quit.
    virtual void CancelQuitProcess() = 0;
    // Opens the preferences window beside the asking window, whose it is.
    virtual void PreferenceSettings(QWidget* asking) = 0;

    // The position the next cascaded window moves to, shared by every window, and where the
    // cascade starts again.
    static QPoint& cascadePosition();
    static constexpr QPoint kCascadeStart{10, 30};

protected:
    ApplicationShell() = default;
    ~ApplicationShell() = default;
    ApplicationShell(const ApplicationShell&) = delete;
    ApplicationShell& operator=(const ApplicationShell&) = delete;
};

} // namespace amortiva
