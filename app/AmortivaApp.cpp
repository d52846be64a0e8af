// Start-up, the window registry, quit coordination, cascading and tiling. The single launch and
// the opening of lists of documents are in AppLaunch.cpp.
#include "app/AmortivaApp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QStandardPaths>
#include <QtCore/QTimer>
#include <QtGui/QScreen>
#include <QtNetwork/QLocalServer>
#include <QtWidgets/QFileDialog>

#include <cmath>
#include <unistd.h>

#include "app/LoanFileFilter.h"
#include "platform/DialogFolder.h"
#include "codes/CommandCodes.h"
#include "window/AmortivaWindow.h"

using amortiva::Message;
namespace code = amortiva::code;

namespace {

constexpr const char* kOpenedFromProperty = "amortivaOpenedFrom";

QList<AmortivaWindow*> documentWindows() {
    return AmortivaWindow::OpenWindows();
}

} // namespace

AmortivaApp::AmortivaApp(int& argc, char** argv, const char* signature)
    : QApplication(argc, argv), Handler(this) {
    setApplicationName(QStringLiteral("Amortiva"));
    setApplicationVersion(QStringLiteral("0.7.0"));
    setOrganizationName(QStringLiteral("Amortiva"));
    setQuitOnLastWindowClosed(false);
    setProperty("signature", QString::fromLatin1(signature));

}

void AmortivaApp::showOpenPanel(AmortivaWindow* asking) {
    if (!m_openPanel) {
        m_openPanel = new QFileDialog(asking, QString(), QString());
        m_openPanel->setObjectName(QStringLiteral("OpenPanel"));
        m_openPanel->setOption(QFileDialog::DontUseNativeDialog);
        m_openPanel->setFileMode(QFileDialog::ExistingFiles);
        m_openPanel->setAcceptMode(QFileDialog::AcceptOpen);
        m_openPanel->setProxyModel(new LoanFileFilter(m_openPanel));
        connect(m_openPanel, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
            if (!files.isEmpty())
                amortiva::rememberDialogFolder(QFileInfo(files.first()).absolutePath());
            Message refs(code::RefsReceived);
            for (const QString& f : files)
                refs.AddRef("refs", f);
            amortiva::PostMessage(this, refs);
        });
    } else if (m_openPanel->parentWidget() != asking) {
        // The panel goes with the window that asked for it (and with it when it closes).
        m_openPanel->setParent(asking, m_openPanel->windowFlags());
    }
    // Without modality: every document stays usable while it is up.
    m_openPanel->setWindowModality(Qt::NonModal);
    m_openPanel->setDirectory(
        amortiva::dialogFolder(asking ? asking->DocumentFolder() : QString()));
    m_openPanel->show();
    m_openPanel->raise();
    m_openPanel->activateWindow();
}

AmortivaWindow* AmortivaApp::askingWindow(const Message& message) const {
    void* sender = nullptr;
    message.FindPointer("window", &sender);
    AmortivaWindow* active = nullptr;
    const QWidget* activeWidget = activeWindow();
    for (AmortivaWindow* w : documentWindows()) {
        // Compared, never followed: the window may have gone since it sent the message.
        if (sender && static_cast<void*>(static_cast<QObject*>(w)) == sender)
            return w;
        if (activeWidget && (activeWidget == w || w->isAncestorOf(activeWidget)))
            active = w;
    }
    if (active)
        return active;
    AmortivaWindow* last = LastWindow();
    return last && !last->isClosing() ? last : nullptr;
}

AmortivaApp::~AmortivaApp() {
    delete m_openPanel;
    if (m_server)
        m_server->close();
    if (m_launchLock >= 0)
        ::close(m_launchLock);
}

QFileDialog* AmortivaApp::OpenPanel() const {
    return m_openPanel.data();
}

AmortivaWindow* AmortivaApp::LastWindow() const {
    return m_lastWindow.data();
}

AmortivaApp* AmortivaApp::instance() {
    return qobject_cast<AmortivaApp*>(QCoreApplication::instance());
}

int AmortivaApp::run() {
    QTimer::singleShot(0, this, [this] { ReadyToRun(); });
    return exec();
}

bool AmortivaApp::event(QEvent* e) {
    return handleEvent(e) || QApplication::event(e);
}

void AmortivaApp::MessageReceived(Message& message) {
    switch (message.what) {
    case code::MFnw:
        OpenNewDocument();
        break;
    case code::MFop:
        showOpenPanel(askingWindow(message));
        break;
    case code::MWca:
        cascadeWindows();
        break;
    case code::MWti:
        TileWindows();
        break;
    case code::RefsReceived:
        RefsReceived(message);
        break;
    case code::QuitRequested: {
        // The quit posted when the last window went is void if a window has opened since.
        bool lastWindowGone = false;
        message.FindBool("lastWindowGone", &lastWindowGone);
        if (!lastWindowGone || m_processHoldCount.load() == 0)
            QuitRequested();
        break;
    }
    case code::AboutRequested:
        AboutRequested();
        break;
    default:
        Handler::MessageReceived(message);
        break;
    }
}

void AmortivaApp::ReadyToRun() {
    if (m_readyToRunDone)
        return;
    m_readyToRunDone = true;
    if (m_processHoldCount.load() == 0)
        OpenNewDocument();
}

AmortivaWindow* AmortivaApp::OpenNewDocument(const QString& path) {
    auto* window = new AmortivaWindow(m_newWindowFrame, path);
    // Also a file the window could not read counts as open in it.
    window->setProperty(kOpenedFromProperty, path);
    m_lastWindow = window;
    window->show();
    return window;
}

AmortivaWindow* AmortivaApp::documentWindowFor(const QString& canonicalPath) const {
    for (AmortivaWindow* w : documentWindows())
        if (w->FileRef() == canonicalPath || w->property(kOpenedFromProperty) == canonicalPath)
            return w;
    return nullptr;
}

void AmortivaApp::RefsReceived(const Message& message) {
    std::uint32_t type = 0;
    int count = 0;
    if (message.GetInfo("refs", &type, &count) != amortiva::Status::Ok ||
        type != amortiva::kPathType)
        return;
    QStringList paths;
    for (int k = count - 1; k >= 0; --k) {
        QString path;
        if (message.FindRef("refs", k, &path) == amortiva::Status::Ok)
            paths.append(path);
    }
    openPaths(paths);
}

QStringList AmortivaApp::resolveArguments(const QStringList& args, const QString& workingDir) {
    QStringList paths;
    if (args.size() < 2)
        return paths;
    // A name typed in a terminal means the current folder; the program's folder comes second.
    const QDir programDir = QFileInfo(args.first()).absoluteDir();
    const QDir cwd(workingDir);
    for (qsizetype k = 1; k < args.size(); ++k) {
        QFileInfo found(cwd.absoluteFilePath(args[k]));
        if (!found.isFile())
            found = QFileInfo(programDir.absoluteFilePath(args[k]));
        if (found.isFile())
            paths.append(found.canonicalFilePath());
    }
    return paths;
}

void AmortivaApp::ArgvReceived(const QStringList& args, const QString& workingDir) {
    openPaths(resolveArguments(args, workingDir));
}

void AmortivaApp::QuitRequested() {
    m_quitInProgress = true;
    // Ask the windows in turn; one that refuses (it asks its user first) stops the round. Its
    // prompt posts the quit again when the user lets the window go.
    for (AmortivaWindow* w : documentWindows()) {
        if (!w->QuitRequested())
            return;
        w->Quit();
    }
    if (m_processHoldCount.load() == 0)
        quit();
}

QString AmortivaApp::RegisterWindow(bool untitled) {
    m_quitInProgress = false;
    ProcessHold();
    m_registeredWindowCount.fetch_add(1);
    if (!untitled)
        return QString();
    const std::int32_t number = m_untitledCount.fetch_add(1) + 1;
    return QStringLiteral("Untitled %1").arg(number);
}

void AmortivaApp::UnregisterWindow() {
    m_registeredWindowCount.fetch_sub(1);
    ProcessDone();
}

void AmortivaApp::ProcessHold() {
    m_processHoldCount.fetch_add(1);
}

void AmortivaApp::ProcessDone() {
    if (m_processHoldCount.fetch_sub(1) == 1) {
        Message quit(code::QuitRequested);
        quit.AddBool("lastWindowGone", true);
        amortiva::PostMessage(this, quit);
    }
}

void AmortivaApp::cascadeWindows() {
    bool first = true;
    for (AmortivaWindow* w : documentWindows()) {
        if (w->isMaximized() || w->isMinimized())
            w->showNormal();
        // Each at the size a new window has, whatever Tile or the user made of it.
        w->RestoreStandardSize(m_newWindowFrame.size());
        w->MoveToCascadePosition(first);
        first = false;
        w->activateWindow();
        w->raise();
    }
}

std::vector<QRect> TileFrames(int count, const QRect& area, const QSize& leastFrame) {
    if (count <= 0 || area.isEmpty())
        return {};
    const bool landscape = area.height() < area.width();
    // Lines run across the longer side: columns side by side on a landscape area.
    const int along = landscape ? area.width() : area.height();
    const int across = landscape ? area.height() : area.width();
    const int leastAlong = landscape ? leastFrame.width() : leastFrame.height();
    const int leastAcross = landscape ? leastFrame.height() : leastFrame.width();

    const int square = int(std::ceil(std::sqrt(double(count))));
    std::vector<int> tries;
    for (int lines = square; lines >= 1; --lines)
        tries.push_back(lines);
    for (int lines = square + 1; lines <= count; ++lines)
        tries.push_back(lines);
    for (const int lines : tries) {
        const int base = count / lines, extra = count % lines;
        const int fullest = base + (extra > 0 ? 1 : 0);
        if (along / lines < leastAlong || across / fullest < leastAcross)
            continue;
        // Edges at whole-pixel fractions of the area: the frames meet without gap or overlap.
        std::vector<QRect> frames;
        for (int line = 0; line < lines; ++line) {
            const int from = along * line / lines, to = along * (line + 1) / lines;
            const int inLine = base + (line < extra ? 1 : 0);
            for (int k = 0; k < inLine; ++k) {
                const int top = across * k / inLine, bottom = across * (k + 1) / inLine;
                frames.push_back(landscape ? QRect(area.left() + from, area.top() + top,
                                                   to - from, bottom - top)
                                           : QRect(area.left() + top, area.top() + from,
                                                   bottom - top, to - from));
            }
        }
        return frames;
    }
    return {};
}

void AmortivaApp::TileWindows() {
    const QList<AmortivaWindow*> windows = documentWindows();
    if (windows.isEmpty())
        return;
    // The screen of the window in front, less the desktop's panels.
    AmortivaWindow* front = nullptr;
    for (AmortivaWindow* w : windows)
        if (w->isActiveWindow())
            front = w;
    QScreen* screen = front && front->screen() ? front->screen() : primaryScreen();
    if (!screen)
        return;
    // Each window's frame takes its cell: the decoration the platform adds goes inside it.
    auto decoration = [](const QWidget* w) {
        const QRect frame = w->frameGeometry(), inner = w->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    };
    QSize least;
    for (AmortivaWindow* w : windows) {
        const QMargins m = decoration(w);
        least = least.expandedTo(w->minimumSize().grownBy(m));
    }
    const std::vector<QRect> frames =
        TileFrames(int(windows.size()), screen->availableGeometry(), least);
    if (frames.empty()) {
        // Cells smaller than a window may be would make the windows overlap anyway.
        cascadeWindows();
        return;
    }
    for (qsizetype k = 0; k < windows.size(); ++k) {
        AmortivaWindow* w = windows[k];
        if (w->isMaximized() || w->isMinimized())
            w->showNormal();
        w->setGeometry(frames[std::size_t(k)].marginsRemoved(decoration(w)));
    }
}
