// AmortivaApp: the application object. Opens document windows (a new untitled one, the files it
// is launched with or handed by a second launch, those chosen in the open panel), numbers
// untitled windows, counts the open ones and quits when the last one goes, coordinates the quit
// that asks every window in turn, and cascades and tiles the document windows.
#pragma once

#include <QtCore/QDeadlineTimer>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "app/SingleLaunch.h"
#include "platform/Handler.h"
#include "window/ApplicationShell.h"

class QFileDialog;
class QLocalServer;
class QLocalSocket;
class QMessageBox;
class AmortivaWindow;

// The signature the application runs with, and the document type it opens.
inline constexpr const char* kAppSignature = "application/x-vnd.tallowbit.amortiva";
inline constexpr const char* kDocumentMimeType = "application/x-vnd.brightfen.amortiva-document";

// The frames of `count` tiled windows over `area`, none overlapping and together filling it:
// the windows stand in lines (columns on a landscape area, rows on a portrait one), as many lines
// as ceil(sqrt(count)) when the frames are then at least `leastFrame`, else the count nearest to it
// that gives frames that large; windows fill the first line before the next, and a line with
// fewer windows gives each more room. Empty when no arrangement gives frames of `leastFrame`.
std::vector<QRect> TileFrames(int count, const QRect& area, const QSize& leastFrame);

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

    void PreferenceSettings(QWidget* asking) override;
    // Tiles the document windows side by side over the available screen, each a cell of its own;
    // cascades them when the cells would be smaller than a window may be.
    void TileWindows();
    // The cascade position shared by every window and its starting point are the shell's
    // cascadePosition() and kCascadeStart.

    QRect NewWindowFrame() const { return m_newWindowFrame; }
    AmortivaWindow* LastWindow() const;
    // The open panel, once File > Open… has shown it; it belongs to the window that asked last.
    QFileDialog* OpenPanel() const;

    // Becomes the one running instance for this user, or hands `paths` to the running one (which
    // opens an untitled window instead when there are none and `openUntitled` is set). While the
    // running instance holds the lock this launch never becomes a second one: it waits for the
    // instance to take the list, saying so on stderr once it has waited a while, and gives up
    // with a refusal after launchGiveUpMs. True when this process should go on: as the instance
    // (also once the holder of the lock has gone), or on its own when there is no private folder
    // for the socket. False when it should exit: the documents were handed over, or, with
    // `refusal` set to the reason to show, they could not be.
    bool claimSingleLaunch(const QStringList& paths, bool openUntitled, QString* refusal = nullptr);
    // The per-user socket of this application's single launch; empty without a private folder.
    QString handoverSocketName() const;
    enum class HandOver {
        Delivered,    // the instance has the list
        NoInstance,   // none listens on the name
        TooLarge,     // the list is over kMaxHandOverBytes: nothing was sent
        TooMany,      // the list names more than kMaxOpenAtOnce documents: nothing was sent
        OtherVersion, // the listener is another version of the program
        NoAnswer,     // the listener did not answer by the deadline, or dropped the connection
        NotTaken,     // the listener is not the user's, or refused the list
    };
    // Hands `paths` to the instance listening on `name`, waiting for its answer until `answerBy`
    // and calling `waiting` now and then while it waits.
    static HandOver handOver(const QString& name, const QStringList& paths, bool openUntitled,
                             QDeadlineTimer answerBy = QDeadlineTimer(5000),
                             const std::function<void()>& waiting = {});
    // The open document window of the file at `canonicalPath`, or null.
    AmortivaWindow* documentWindowFor(const QString& canonicalPath) const;
    // How long a hand-over connection may stay silent before the instance drops it.
    void setHandOverIdleTimeout(int ms) { m_handOverIdleMs = ms; }
    // Hand-over connections taken and not yet done with.
    int handOverConnectionCount() const { return m_handOverConnections; }
    // How long a second launch waits for a busy instance before it tells so on stderr, and
    // before it gives up.
    void setLaunchWaits(int noticeMs, int giveUpMs) {
        m_launchNoticeMs = noticeMs;
        m_launchGiveUpMs = giveUpMs;
    }

protected:
    bool event(QEvent* e) override;

private:
    // Opens a window for each file among `paths` (a document already open is brought forward):
    // a few at once, the rest in batches from the event loop; more than kConfirmOpenCount new
    // ones only once the user agrees, more than kMaxOpenAtOnce not at all.
    void openPaths(const QStringList& paths);
    void askToOpen(const QStringList& fresh);
    void refuseToOpen(qsizetype count);
    // Shows `box` without blocking and calls `answered` with its answer.
    void showHolding(QMessageBox* box, std::function<void(int)> answered);
    void queueOpening(const QStringList& fresh);
    void openNextBatch();
    // Takes the hand-over connection `socket` until it has sent its list, or drops it.
    void takeHandover(QLocalSocket* socket);
    void receiveHandover(const amortiva::HandOverList& list);
    // Shows the open panel for `asking` (null: no window asked), in its document's folder.
    void showOpenPanel(AmortivaWindow* asking);
    // The document window that sent `message` (its pointer "window"), if it is still open; else
    // the active document window, else the last one made.
    AmortivaWindow* askingWindow(const amortiva::Message& message) const;
    void cascadeWindows();
    void acceptHandover();

    std::atomic<std::int32_t> m_processHoldCount{0};
    std::atomic<bool> m_quitInProgress{false};
    std::atomic<std::int32_t> m_registeredWindowCount{0};
    std::atomic<std::int32_t> m_untitledCount{0};
    QPointer<AmortivaWindow> m_lastWindow;
    QRect m_newWindowFrame{50, 50, 715, 450}; // (50, 50) to (765, 500)
    QPointer<QFileDialog> m_openPanel;
    QLocalServer* m_server = nullptr;
    int m_launchLock = -1; // held while this process is the user's instance
    bool m_readyToRunDone = false;
    int m_handOverIdleMs = 10000;
    int m_handOverConnections = 0; // connections taken and not yet done with
    int m_launchNoticeMs = 2000;
    int m_launchGiveUpMs = 120000;
    QStringList m_openQueue; // documents to open from the event loop, first first
};
