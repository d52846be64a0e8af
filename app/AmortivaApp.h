// AmortivaApp: the application object. Opens document windows (a new untitled one, the files it
// is launched with or handed by a second launch, those chosen in the open panel), numbers
// untitled windows, counts the open ones and quits when the last one goes, coordinates the quit
// that asks every window in turn, and cascades and tiles the document windows.
#pragma once

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>

#include <atomic>
#include <cstdint>

#include "platform/Handler.h"
#include "window/ApplicationShell.h"

class QFileDialog;
class QLocalServer;
class AmortivaWindow;

// The signature the application runs with, and the document type it opens.
inline constexpr const char* kAppSignature = "application/x-vnd.tallowbit.amortiva";
inline constexpr const char* kDocumentMimeType = "application/x-vnd.brightfen.amortiva-document";

class AmortivaApp : public QApplication,
                    public amortiva::Handler,
                    public amortiva::ApplicationShell {
    Q_OBJECT
public:
    AmortivaApp(int& argc, char** argv, const char* signature = kAppSignature);
    ~AmortivaApp() override;

    static AmortivaApp* instance();

    // Runs the event loop: ReadyToRun once it has started, then every message until the quit.
    int run();

    void MessageReceived(amortiva::Message& message) override;
    // Opens the files named on the command line (relative to `workingDir` first, then the
    // program's folder); names that lead nowhere are skipped without a word.
    void ArgvReceived(const QStringList& args, const QString& workingDir);
    // The existing files the arguments name (args[0] is the program), as canonical paths.
    static QStringList resolveArguments(const QStringList& args, const QString& workingDir);
    // Opens a window for every "refs" path, the last first.
    void RefsReceived(const amortiva::Message& message);
    // Opens an untitled window when no window has been opened yet.
    void ReadyToRun();
    // Asks every document window in turn to close; the application quits when the last is gone.
    void QuitRequested();
    void AboutRequested();

    AmortivaWindow* OpenNewDocument(const QString& path = QString());

    // Registry, called by document windows. Returns the title: "Untitled N" for an untitled
    // window, empty for one opened from a file.
    QString RegisterWindow(bool untitled) override;
    void UnregisterWindow() override;
    void ProcessHold();
    void ProcessDone();
    std::int32_t CountRegWindProcHolds() const { return m_processHoldCount.load(); }
    std::int32_t RegisteredWindowCount() const { return m_registeredWindowCount.load(); }
    bool IsQuitInProgress() const override { return m_quitInProgress.load(); }
    void CancelQuitProcess() override { m_quitInProgress = false; }

    void PreferenceSettings(const QRect& askingFrame) override;
    void TileWindows();
    // The application's windows, hidden ones included, in creation order; pop-up menus and
    // tool tips are no windows of their own.
    static QList<QWidget*> applicationWindows();
    // The cascade position shared by every window and its starting point are the shell's
    // cascadePosition() and kCascadeStart.

    QRect NewWindowFrame() const { return m_newWindowFrame; }
    AmortivaWindow* LastWindow() const;
    QFileDialog* OpenPanel() const { return m_openPanel; }

    // Becomes the one running instance for this user, or hands `paths` to the running one (which
    // opens an untitled window instead when there are none and `openUntitled` is set). True when
    // this process should go on: as the instance, or on its own when there is no private folder
    // for the socket or the instance does not answer. False when it should exit: the documents
    // were handed over, or, with `refusal` set to the reason to show, they could not be.
    bool claimSingleLaunch(const QStringList& paths, bool openUntitled, QString* refusal = nullptr);
    // The per-user socket of this application's single launch; empty without a private folder.
    QString handoverSocketName() const;
    enum class HandOver {
        Delivered,  // the instance has the list
        NoInstance, // none listens on the name
        TooLarge,   // the list is over kMaxHandOverBytes: nothing was sent
        NotTaken,   // the listener is not the user's, or did not take the list
    };
    // Hands `paths` to the instance listening on `name`.
    static HandOver handOver(const QString& name, const QStringList& paths, bool openUntitled);
    // The open document window of the file at `canonicalPath`, or null.
    AmortivaWindow* documentWindowFor(const QString& canonicalPath) const;

protected:
    bool event(QEvent* e) override;

private:
    void openPaths(const QStringList& paths);
    void acceptHandover();

    std::atomic<std::int32_t> m_processHoldCount{0};
    std::atomic<bool> m_quitInProgress{false};
    std::atomic<std::int32_t> m_registeredWindowCount{0};
    std::atomic<std::int32_t> m_untitledCount{0};
    QPointer<AmortivaWindow> m_lastWindow;
    QRect m_newWindowFrame{50, 50, 715, 450}; // (50, 50) to (765, 500)
    QFileDialog* m_openPanel = nullptr;
    QLocalServer* m_server = nullptr;
    int m_launchLock = -1; // held while this process is the user's instance
    bool m_readyToRunDone = false;
};
