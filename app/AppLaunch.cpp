// The application's single launch: claiming the instance, handing documents over from a second
// launch and taking them in, and opening a list of documents a batch at a time.
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QSet>
#include <QtCore/QTimer>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtWidgets/QMessageBox>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "app/AmortivaApp.h"
#include "app/SingleLaunch.h"
#include "window/AmortivaWindow.h"

namespace {

// Documents opened in one turn of the event loop; the rest wait for the next turn, so the
// program answers its user and its socket while a long list opens.
constexpr int kOpenBatch = 4;

// Name of the per-user socket a second launch hands its files over, in the user's private
// folder; empty when there is none (the program then runs without single launch).
QString handoverSocketPath(const char* signature) {
    const QString dir = amortiva::privateRuntimeFolder();
    if (dir.isEmpty())
        return QString();
    QString name = QString::fromLatin1(signature);
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    const QString path =
        dir + QLatin1Char('/') + name + QLatin1Char('-') + QString::number(::geteuid());
    // A local socket's name must fit sockaddr_un, with room for the lock file's suffix.
    if (QFile::encodeName(path).size() + 1 > qsizetype(sizeof(sockaddr_un::sun_path)))
        return QString();
    return path;
}

QString documentCount(qsizetype n) {
    return n == 1 ? QStringLiteral("1 document")
                  : QStringLiteral("%1 documents").arg(QLocale::c().toString(n));
}

// The instance's one-line answers to a list.
constexpr const char* kAnswerTaken = "OK\n";
constexpr const char* kAnswerTooLarge = "TOO LARGE\n";
constexpr const char* kAnswerTooMany = "TOO MANY\n";
constexpr const char* kAnswerOtherVersion = "VERSION\n";
constexpr const char* kAnswerMalformed = "BAD\n";

qsizetype distinctCount(const QList<QByteArray>& names) {
    return QSet<QByteArray>(names.begin(), names.end()).size();
}

// The instance's answer to a list that is read to its end, or refused.
const char* answerTo(amortiva::HandOverReader::State state, const amortiva::HandOverList& list) {
    switch (state) {
    case amortiva::HandOverReader::State::Complete:
        return distinctCount(list.names) > amortiva::kMaxOpenAtOnce ? kAnswerTooMany : kAnswerTaken;
    case amortiva::HandOverReader::State::TooLarge:
        return kAnswerTooLarge;
    case amortiva::HandOverReader::State::OtherVersion:
        return kAnswerOtherVersion;
    case amortiva::HandOverReader::State::Incomplete:
    case amortiva::HandOverReader::State::Malformed:
        break;
    }
    return kAnswerMalformed;
}

// What a second launch tells its user when the instance would not take its list; empty when it
// may try again.
QString handOverRefusal(AmortivaApp::HandOver result, const QStringList& paths) {
    switch (result) {
    case AmortivaApp::HandOver::TooLarge:
        return QStringLiteral("Too many documents to hand over to the running Amortiva: the list "
                              "of their names is over 1 MiB. Open fewer at a time.");
    case AmortivaApp::HandOver::TooMany:
        return QStringLiteral("Too many documents: Amortiva opens at most %1 at a time, and %2 "
                              "were asked for. Open fewer at a time.")
            .arg(amortiva::kMaxOpenAtOnce)
            .arg(QLocale::c().toString(QSet<QString>(paths.begin(), paths.end()).size()));
    case AmortivaApp::HandOver::OtherVersion:
        return QStringLiteral("Another version of Amortiva is running and cannot take the "
                              "documents. Quit it and open them again.");
    case AmortivaApp::HandOver::NotTaken:
        return QStringLiteral("The running Amortiva did not take the documents.");
    case AmortivaApp::HandOver::Delivered:
    case AmortivaApp::HandOver::NoInstance:
    case AmortivaApp::HandOver::NoAnswer:
        break;
    }
    return QString();
}

} // namespace

QString AmortivaApp::handoverSocketName() const {
    return handoverSocketPath(property("signature").toString().toLatin1().constData());
}

AmortivaApp::HandOver AmortivaApp::handOver(const QString& name, const QStringList& paths,
                                            bool openUntitled, QDeadlineTimer answerBy,
                                            const std::function<void()>& waiting) {
    amortiva::HandOverList list;
    list.openUntitled = openUntitled && paths.isEmpty();
    for (const QString& p : paths)
        list.names.append(QFile::encodeName(p));
    const QByteArray data = amortiva::frameHandOver(list);
    if (data.size() > amortiva::kMaxHandOverBytes)
        return HandOver::TooLarge;
    if (distinctCount(list.names) > amortiva::kMaxOpenAtOnce)
        return HandOver::TooMany;
    if (name.isEmpty())
        return HandOver::NoInstance;

    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(500))
        return HandOver::NoInstance;
    // The names of the user's documents go to a process of the user's only.
    if (amortiva::peerUserId(int(socket.socketDescriptor())) != long(::geteuid())) {
        socket.abort();
        return HandOver::NotTaken;
    }
    socket.write(data);
    // The instance answers once it has the whole list.
    QByteArray answer;
    for (;;) {
        answer += socket.readAll();
        if (answer.contains('\n'))
            break;
        if (socket.state() != QLocalSocket::ConnectedState || answerBy.hasExpired()) {
            socket.abort();
            return HandOver::NoAnswer;
        }
        const qint64 left = answerBy.remainingTime();
        if (!socket.waitForReadyRead(left < 0 ? 250 : int(qMin<qint64>(250, left))) && waiting)
            waiting();
    }
    socket.disconnectFromServer();
    if (answer.startsWith(kAnswerTaken))
        return HandOver::Delivered;
    if (answer.startsWith(kAnswerTooLarge))
        return HandOver::TooLarge;
    if (answer.startsWith(kAnswerTooMany))
        return HandOver::TooMany;
    if (answer.startsWith(kAnswerOtherVersion))
        return HandOver::OtherVersion;
    return HandOver::NotTaken;
}

bool AmortivaApp::claimSingleLaunch(const QStringList& paths, bool openUntitled, QString* refusal) {
    const QString name = handoverSocketName();
    if (name.isEmpty())
        return true; // no private folder: this launch runs on its own
    // Whoever holds the lock is the instance, for as long as it runs: the name is claimed by
    // taking the lock, and only then is the socket replaced and listened on. The lock goes with
    // the process that holds it, so an instance that has died leaves it free.
    const QByteArray lockPath = QFile::encodeName(name + QStringLiteral(".lock"));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock < 0)
        return true;
    auto refuse = [&](const QString& why) {
        ::close(lock);
        if (refusal)
            *refusal = why;
        return false;
    };
    QElapsedTimer waited;
    waited.start();
    const QDeadlineTimer giveUp(m_launchGiveUpMs);
    bool told = false;
    // A busy instance is waited for, never doubled: the user hears that this launch waits.
    auto tellWaiting = [&] {
        if (told || waited.elapsed() < m_launchNoticeMs)
            return;
        told = true;
        const QString what = paths.isEmpty()
                                 ? QStringLiteral("open a new window")
                                 : QStringLiteral("hand over ") + documentCount(paths.size());
        std::fprintf(stderr, "amortiva: Amortiva is busy; waiting to %s…\n",
                     what.toLocal8Bit().constData());
    };
    for (;;) {
        if (::flock(lock, LOCK_EX | LOCK_NB) == 0) {
            m_launchLock = lock;
            QLocalServer::removeServer(name);
            m_server = new QLocalServer(this);
            m_server->setSocketOptions(QLocalServer::UserAccessOption);
            if (m_server->listen(name))
                connect(m_server, &QLocalServer::newConnection, this, [this] { acceptHandover(); });
            return true;
        }
        const HandOver result = handOver(name, paths, openUntitled, giveUp, tellWaiting);
        if (result == HandOver::Delivered) {
            ::close(lock);
            return false;
        }
        // Not listening yet, or busy: wait on. Anything else is final.
        if (const QString why = handOverRefusal(result, paths); !why.isEmpty())
            return refuse(why);
        if (giveUp.hasExpired())
            return refuse(QStringLiteral("Amortiva is running but has not answered in %1 "
                                         "seconds; it may still open the documents once it "
                                         "does. If it does not, quit it and open them again.")
                              .arg(m_launchGiveUpMs / 1000));
        tellWaiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

void AmortivaApp::acceptHandover() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // Only this user's own launches hand documents over, and only so many at a time.
        if (m_handOverConnections >= amortiva::kMaxHandOverConnections ||
            amortiva::peerUserId(int(socket->socketDescriptor())) != long(::geteuid())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        takeHandover(socket);
    }
}

void AmortivaApp::takeHandover(QLocalSocket* socket) {
    ++m_handOverConnections;
    connect(socket, &QObject::destroyed, this, [this] { --m_handOverConnections; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    struct Taking {
        amortiva::HandOverReader reader;
        bool done = false;
    };
    auto taking = std::make_shared<Taking>();
    // A connection that stays silent, or sends its list too slowly, is dropped.
    auto* idle = new QTimer(socket);
    idle->setSingleShot(true);
    idle->setInterval(m_handOverIdleMs);
    auto read = [this, socket, taking, idle] {
        if (taking->done)
            return;
        const auto state = taking->reader.feed(socket->readAll());
        if (state == amortiva::HandOverReader::State::Incomplete) {
            idle->start();
            return;
        }
        taking->done = true;
        idle->stop();
        const amortiva::HandOverList& list = taking->reader.list();
        const char* answer = answerTo(state, list);
        socket->write(answer);
        socket->flush();
        socket->disconnectFromServer();
        if (answer == kAnswerTaken)
            receiveHandover(list);
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    connect(idle, &QTimer::timeout, socket, [socket, taking, idle] {
        // A timer that fires late, after the program was busy, first takes what has arrived.
        socket->waitForReadyRead(0);
        if (taking->done || idle->isActive())
            return;
        taking->done = true;
        socket->abort();
        socket->deleteLater();
    });
    idle->start();
    if (socket->bytesAvailable() > 0)
        read();
}

void AmortivaApp::receiveHandover(const amortiva::HandOverList& list) {
    QStringList paths;
    for (const QByteArray& name : list.names)
        paths.append(QFile::decodeName(name));
    if (list.openUntitled)
        OpenNewDocument();
    openPaths(paths);
}

void AmortivaApp::openPaths(const QStringList& paths) {
    QStringList fresh;
    QSet<QString> seen(m_openQueue.begin(), m_openQueue.end());
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (!file.isFile())
            continue;
        const QString canonical = file.canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.insert(canonical);
        // A document already open is brought forward rather than opened a second time.
        if (AmortivaWindow* open = documentWindowFor(canonical)) {
            open->showNormal();
            open->raise();
            open->activateWindow();
            continue;
        }
        fresh.append(canonical);
    }
    if (fresh.size() > amortiva::kMaxOpenAtOnce)
        refuseToOpen(fresh.size());
    else if (fresh.size() > amortiva::kConfirmOpenCount)
        askToOpen(fresh);
    else
        queueOpening(fresh);
}

void AmortivaApp::refuseToOpen(qsizetype count) {
    auto* box = new QMessageBox(
        QMessageBox::Warning, QStringLiteral("Amortiva"),
        QStringLiteral("Too many documents: Amortiva opens at most %1 at a time, and %2 were "
                       "asked for. None was opened; open fewer at a time.")
            .arg(amortiva::kMaxOpenAtOnce)
            .arg(QLocale::c().toString(count)),
        QMessageBox::Ok);
    box->setObjectName(QStringLiteral("OpenTooManyAlert"));
    showHolding(box, [](int) {});
}

void AmortivaApp::askToOpen(const QStringList& fresh) {
    auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Amortiva"),
                                QStringLiteral("Open %1?").arg(documentCount(fresh.size())),
                                QMessageBox::Open | QMessageBox::Cancel);
    box->setObjectName(QStringLiteral("OpenManyQuestion"));
    box->setInformativeText(QStringLiteral("Each document opens in a window of its own."));
    box->setDefaultButton(QMessageBox::Open);
    box->setEscapeButton(QMessageBox::Cancel);
    showHolding(box, [this, fresh](int answer) {
        // A quit asked for meanwhile wins.
        if (answer == QMessageBox::Open && !m_quitInProgress.load())
            queueOpening(fresh);
    });
}

void AmortivaApp::showHolding(QMessageBox* box, std::function<void(int)> answered) {
    // Without blocking: the documents and the socket stay live while the question is up. Before
    // the first window it holds the program as a window would, so that no untitled window opens
    // behind it and the program ends if the answer leaves no window.
    const bool hold = m_registeredWindowCount.load() == 0;
    if (hold)
        ProcessHold();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    connect(box, &QMessageBox::finished, this,
            [this, hold, answered = std::move(answered)](int result) {
                answered(result);
                if (hold)
                    ProcessDone();
            });
    box->show();
    box->raise();
    box->activateWindow();
}

void AmortivaApp::queueOpening(const QStringList& fresh) {
    if (fresh.isEmpty())
        return;
    const bool idle = m_openQueue.isEmpty();
    m_openQueue += fresh;
    if (!idle)
        return;
    // The list holds the program until its last document has a window.
    ProcessHold();
    openNextBatch();
}

void AmortivaApp::openNextBatch() {
    // A quit asked for while the list opens ends the opening.
    if (m_quitInProgress.load())
        m_openQueue.clear();
    for (int k = 0; k < kOpenBatch && !m_openQueue.isEmpty(); ++k) {
        const QString path = m_openQueue.takeFirst();
        if (!documentWindowFor(path))
            OpenNewDocument(path);
    }
    if (m_openQueue.isEmpty()) {
        ProcessDone();
        return;
    }
    QTimer::singleShot(0, this, [this] { openNextBatch(); });
}
