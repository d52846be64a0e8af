// Single launch: the private folder of the socket, handing documents over to the running
// instance, its limits, the peer check, and simultaneous launches of the real program. Every
// run of this test has runtime and cache folders of its own.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QLocalServer>
#include <QtNetwork/QLocalSocket>
#include <QtTest/QtTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QMessageBox>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "app/AmortivaApp.h"
#include "app/SingleLaunch.h"
#include "window/AmortivaWindow.h"

namespace {

constexpr uid_t kNobody = 65534;

// Sets an environment variable for the life of the object, then puts the old value back.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, const QByteArray* value) : name_(name) {
        had_ = qEnvironmentVariableIsSet(name);
        old_ = qgetenv(name);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
    ~EnvironmentValue() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

mode_t modeOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

uid_t ownerOf(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_uid : uid_t(-1);
}

int documentWindowCount() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* doc = qobject_cast<AmortivaWindow*>(w); doc && !doc->isClosing())
            ++n;
    return n;
}

// Runs `f` when it goes, so that what a test starts is stopped also when the test fails.
class OnExit {
public:
    explicit OnExit(std::function<void()> f) : f_(std::move(f)) {}
    ~OnExit() { f_(); }
    OnExit(const OnExit&) = delete;
    OnExit& operator=(const OnExit&) = delete;

private:
    std::function<void()> f_;
};

// A private runtime folder of its own whose single-launch lock this test holds, as a running
// instance would, until release() or the end.
class HeldLock {
public:
    HeldLock() {
        const QByteArray folder = QFile::encodeName(runtime_.path());
        ::chmod(folder.constData(), 0700);
        EnvironmentValue r("XDG_RUNTIME_DIR", &folder);
        name_ = AmortivaApp::instance()->handoverSocketName();
        lock_ = ::open(QFile::encodeName(name_ + ".lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC,
                       0600);
        if (lock_ >= 0 && ::flock(lock_, LOCK_EX | LOCK_NB) != 0)
            release();
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    bool held() const { return lock_ >= 0 && name_.startsWith(runtime_.path()); }
    QString folder() const { return runtime_.path(); }
    // The socket's name in the folder.
    QString name() const { return name_; }
    void release() {
        if (lock_ >= 0)
            ::close(lock_);
        lock_ = -1;
    }

private:
    QTemporaryDir runtime_;
    QString name_;
    int lock_ = -1;
};

bool writeFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("not a loan document") > 0;
}

// The shown message box called `name`, or null.
QMessageBox* shownBox(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w);
            box && box->isVisible() && box->objectName() == name)
            return box;
    return nullptr;
}

// `count` files in `dir`, by canonical path.
QStringList makeFiles(const QTemporaryDir& dir, int count) {
    QStringList paths;
    for (int k = 0; k < count; ++k) {
        const QString path = dir.filePath(QStringLiteral("loan %1.amortiva").arg(k));
        if (!writeFile(path))
            return {};
        paths.append(QFileInfo(path).canonicalFilePath());
    }
    return paths;
}

void quitWindowsOf(const QStringList& paths) {
    for (const QString& p : paths)
        if (AmortivaWindow* w = AmortivaApp::instance()->documentWindowFor(p))
            w->Quit();
}

} // namespace

class SingleLaunchTest : public QObject {
    Q_OBJECT

    QTemporaryDir files_;
    QString document_;
    QString socket_;

    // Hands `paths` over from another thread, as a second launch would, while this thread's
    // event loop runs the instance.
    static std::future<AmortivaApp::HandOver>
    handOverLater(const QString& name, const QStringList& paths, bool untitled = false) {
        return std::async(std::launch::async,
                          [=] { return AmortivaApp::handOver(name, paths, untitled); });
    }
    static AmortivaApp::HandOver wait(std::future<AmortivaApp::HandOver>& f) {
        // QTRY runs the event loop while it waits.
        [&] { QTRY_VERIFY(f.wait_for(std::chrono::seconds(0)) == std::future_status::ready); }();
        return f.get();
    }

private slots:
    void initTestCase() {
        document_ = files_.filePath("handed.amortiva");
        QFile f(document_);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a loan document");
        f.close();
        document_ = QFileInfo(document_).canonicalFilePath();

        AmortivaApp* app = AmortivaApp::instance();
        QVERIFY(app->claimSingleLaunch({}, false));
        socket_ = app->handoverSocketName();
        QVERIFY(!socket_.isEmpty());
        QCOMPARE(QFileInfo(socket_).absolutePath(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
        // Only the user can reach the socket.
        QVERIFY(QFileInfo::exists(socket_));
        QCOMPARE(modeOf(socket_) & 077, mode_t(0));
    }

    void theRuntimeFolderIsUsedOnlyWhenItIsPrivate_data() {
        QTest::addColumn<QString>("runtime");
        QTest::addColumn<bool>("used");
        QTest::newRow("private") << "private" << true;
        QTest::newRow("unset") << "unset" << false;
        QTest::newRow("relative") << "relative" << false;
        QTest::newRow("readable by others") << "open" << false;
        QTest::newRow("a link to a private folder") << "link" << false;
        QTest::newRow("another user's") << "foreign" << false;
    }
    void theRuntimeFolderIsUsedOnlyWhenItIsPrivate() {
        QFETCH(QString, runtime);
        QFETCH(bool, used);
        QTemporaryDir dir;
        const QString folder = dir.filePath("runtime");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
        QByteArray value = QFile::encodeName(folder);
        if (runtime == "relative") {
            value = "runtime";
        } else if (runtime == "open") {
            QVERIFY(::chmod(value.constData(), 0755) == 0);
        } else if (runtime == "link") {
            QVERIFY(QFile::link(folder, dir.filePath("link")));
            value = QFile::encodeName(dir.filePath("link"));
        } else if (runtime == "foreign") {
            if (::geteuid() != 0)
                QSKIP("only the superuser can give a folder to another user");
            QVERIFY(::chown(value.constData(), kNobody, kNobody) == 0);
        }
        const QByteArray cache = QFile::encodeName(dir.filePath("cache"));
        EnvironmentValue r("XDG_RUNTIME_DIR", runtime == "unset" ? nullptr : &value);
        EnvironmentValue c("XDG_CACHE_HOME", &cache);
        const QString chosen = amortiva::privateRuntimeFolder();
        if (used) {
            QCOMPARE(chosen, folder);
            return;
        }
        // Otherwise the program's own folder in the user's cache, made private.
        QCOMPARE(chosen, dir.filePath("cache/amortiva"));
        QCOMPARE(modeOf(chosen) & 0777, mode_t(0700));
        QCOMPARE(ownerOf(chosen), ::geteuid());
    }

    void noPrivateFolderMeansNoSingleLaunch_data() {
        QTest::addColumn<QString>("cache");
        QTest::newRow("cache folder open to everyone") << "shared";
        QTest::newRow("program folder made by another user") << "foreign";
        QTest::newRow("program folder is a link") << "link";
    }
    void noPrivateFolderMeansNoSingleLaunch() {
        QFETCH(QString, cache);
        QTemporaryDir dir;
        QByteArray cacheHome = QFile::encodeName(dir.filePath("cache"));
        QVERIFY(QDir().mkdir(dir.filePath("cache")));
        QVERIFY(::chmod(cacheHome.constData(), 0700) == 0);
        const QString own = dir.filePath("cache/amortiva");
        if (cache == "shared") {
            // As /tmp is: anyone may add a folder there.
            QVERIFY(::chmod(cacheHome.constData(), 01777) == 0);
        } else if (cache == "foreign") {
            if (::geteuid() != 0)
                QSKIP("only the superuser can give a folder to another user");
            QVERIFY(QDir().mkdir(own));
            QVERIFY(::chown(QFile::encodeName(own).constData(), kNobody, kNobody) == 0);
        } else {
            QVERIFY(QDir().mkdir(dir.filePath("elsewhere")));
            QVERIFY(QFile::link(dir.filePath("elsewhere"), own));
        }
        EnvironmentValue r("XDG_RUNTIME_DIR", nullptr);
        EnvironmentValue c("XDG_CACHE_HOME", &cacheHome);
        QCOMPARE(amortiva::privateRuntimeFolder(), QString());
        QCOMPARE(AmortivaApp::instance()->handoverSocketName(), QString());
        // Nothing listens anywhere, so the launch runs on its own.
        QVERIFY(AmortivaApp::handOver(QString(), {document_}, false) ==
                AmortivaApp::HandOver::NoInstance);
    }

    void aSecondLaunchHandsItsDocumentsOver() {
        const int before = documentWindowCount();
        auto handed = handOverLater(socket_, {document_});
        QCOMPARE(wait(handed), AmortivaApp::HandOver::Delivered);
        QTRY_COMPARE(documentWindowCount(), before + 1);
        AmortivaWindow* opened = AmortivaApp::instance()->LastWindow();
        QVERIFY(opened);
        QCOMPARE(opened->windowTitle().remove("[*]"), QString("handed.amortiva"));
        QCOMPARE(AmortivaApp::instance()->documentWindowFor(document_), opened);

        // A launch without files asks for a new untitled window.
        auto untitled = handOverLater(socket_, {}, true);
        QCOMPARE(wait(untitled), AmortivaApp::HandOver::Delivered);
        QTRY_COMPARE(documentWindowCount(), before + 2);
        QVERIFY(AmortivaApp::instance()->LastWindow()->windowTitle().startsWith("Untitled "));

        // No instance behind a name: nothing is handed over.
        QCOMPARE(AmortivaApp::handOver(files_.filePath("nobody"), {document_}, false),
                 AmortivaApp::HandOver::NoInstance);
    }

    void aDocumentAlreadyOpenIsRaisedNotOpenedAgain() {
        AmortivaApp* app = AmortivaApp::instance();
        if (!app->documentWindowFor(document_))
            app->OpenNewDocument(document_);
        const int before = documentWindowCount();
        AmortivaWindow* other = app->OpenNewDocument();
        QTRY_COMPARE(documentWindowCount(), before + 1);
        // 500 copies of one document, as a runaway script would hand over.
        auto handed = handOverLater(socket_, QStringList(500, document_));
        QCOMPARE(wait(handed), AmortivaApp::HandOver::Delivered);
        AmortivaWindow* open = app->documentWindowFor(document_);
        QVERIFY(open);
        QTRY_VERIFY(open->isActiveWindow());
        QCOMPARE(documentWindowCount(), before + 1);
        other->Quit();
    }

    void anOversizeListIsRefusedWithAMessage() {
        const QStringList many(30000, files_.filePath(QString(40, QLatin1Char('d'))));
        QCOMPARE(AmortivaApp::handOver(socket_, many, false), AmortivaApp::HandOver::TooLarge);
        // The second launch's side: it does not run, and says why.
        QString refusal;
        const int before = documentWindowCount();
        QVERIFY(!AmortivaApp::instance()->claimSingleLaunch(many, false, &refusal));
        QVERIFY2(refusal.contains("Too many documents"), qPrintable(refusal));
        QCOMPARE(documentWindowCount(), before);
    }

    void theInstanceCutsOffAListBeyondTheLimit() {
        // A sender that does not keep the limit gets no windows and an answer that says so.
        const int before = documentWindowCount();
        auto sent = std::async(std::launch::async, [this] {
            QLocalSocket socket;
            socket.connectToServer(socket_);
            if (!socket.waitForConnected(2000))
                return QByteArray("no connection");
            // A list framed as the program frames it, with more names than fit the limit.
            const QByteArray name = QFile::encodeName(document_);
            amortiva::HandOverList list;
            list.names =
                QList<QByteArray>(amortiva::kMaxHandOverBytes / (name.size() + 4) + 1, name);
            socket.write(amortiva::frameHandOver(list));
            socket.waitForBytesWritten(5000);
            QByteArray answer;
            while (socket.waitForReadyRead(5000))
                answer += socket.readAll();
            return answer + socket.readAll();
        });
        [&] { QTRY_VERIFY(sent.wait_for(std::chrono::seconds(0)) == std::future_status::ready); }();
        QCOMPARE(sent.get(), QByteArray("TOO LARGE\n"));
        QCOMPARE(documentWindowCount(), before);
    }

    void aFramedListKeepsEveryByteButNul_data() {
        QTest::addColumn<QList<QByteArray>>("names");
        QTest::addColumn<bool>("untitled");
        QByteArray every;
        for (int c = 1; c < 256; ++c)
            every += char(c);
        QTest::newRow("every byte but NUL") << QList<QByteArray>{every} << false;
        QTest::newRow("newlines, lone and doubled")
            << QList<QByteArray>{"a\nb", "\n", "c\n\nd", "\r\n"} << false;
        QTest::newRow("a name that is a dash") << QList<QByteArray>{"-"} << false;
        QTest::newRow("no names, a new window") << QList<QByteArray>{} << true;
    }
    void aFramedListKeepsEveryByteButNul() {
        QFETCH(QList<QByteArray>, names);
        QFETCH(bool, untitled);
        const QByteArray framed = amortiva::frameHandOver({untitled, names});
        // Whole, and a byte at a time as a slow sender's bytes arrive.
        amortiva::HandOverReader whole, trickled;
        QCOMPARE(whole.feed(framed), amortiva::HandOverReader::State::Complete);
        for (qsizetype k = 0; k + 1 < framed.size(); ++k)
            QCOMPARE(trickled.feed(framed.sliced(k, 1)),
                     amortiva::HandOverReader::State::Incomplete);
        QCOMPARE(trickled.feed(framed.last(1)), amortiva::HandOverReader::State::Complete);
        for (const amortiva::HandOverReader* reader : {&whole, &trickled}) {
            QCOMPARE(reader->list().names, names);
            QCOMPARE(reader->list().openUntitled, untitled);
        }
    }

    void aFrameThatIsNotAListIsRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<amortiva::HandOverReader::State>("state");
        using State = amortiva::HandOverReader::State;
        const QByteArray good = amortiva::frameHandOver({false, {"/a"}});
        QByteArray otherVersion = good;
        otherVersion[4] = 3;
        QByteArray unknownFlag = good;
        unknownFlag[5] = 2;
        const QByteArray header = good.first(6);
        QTest::newRow("the old line list") << QByteArray("/a\n\n") << State::Malformed;
        QTest::newRow("another version") << otherVersion << State::OtherVersion;
        QTest::newRow("an unknown flag") << unknownFlag << State::Malformed;
        QTest::newRow("bytes after the list") << good + 'x' << State::Malformed;
        QTest::newRow("an empty name") << header + QByteArray::fromHex("00000001"
                                                                       "00000000")
                                       << State::Malformed;
        QTest::newRow("a name with a NUL") << header +
                                                  QByteArray::fromHex("00000001"
                                                                      "00000003") +
                                                  QByteArray("a\0b", 3)
                                           << State::Malformed;
        QTest::newRow("a name said to be over the limit")
            << header + QByteArray::fromHex("00000001"
                                            "7fffffff")
            << State::TooLarge;
        QTest::newRow("more names than could fit")
            << header + QByteArray::fromHex("7fffffff") << State::TooLarge;
    }
    void aFrameThatIsNotAListIsRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(amortiva::HandOverReader::State, state);
        amortiva::HandOverReader reader;
        QCOMPARE(reader.feed(bytes), state);
        // What is refused stays refused.
        QCOMPARE(reader.feed(amortiva::frameHandOver({true, {}})), state);
    }

    // Names that a list of lines would have split, read as a command, or cut at the blanks.
    // Other control bytes are covered by the framing test above: shown in a window title, they
    // make the system's font fallback leak, which the sanitizer run would report.
    void oddNamesArriveWhole_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a newline") << QString("new\nline.amortiva");
        QTest::newRow("a carriage return and a newline") << QString("cr\r\nlf.amortiva");
        QTest::newRow("two newlines") << QString("two\n\nlines.amortiva");
        QTest::newRow("a dash alone") << QString("-");
        QTest::newRow("blanks at both ends") << QString(" \tspaced\t .amortiva");
        QTest::newRow("quotes and a backslash") << QString("'q\" \\b.amortiva");
        QTest::newRow("letters beyond ASCII") << QString::fromUtf8("Zinsplan März €.amortiva");
    }
    void oddNamesArriveWhole() {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(writeFile(path));
        // The files the name's pieces would name, had it been cut at its line ends.
        QStringList pieces;
        for (const QString& piece : name.split(QRegularExpression("[\r\n]+")))
            if (!piece.isEmpty() && piece != name && writeFile(dir.filePath(piece)))
                pieces.append(QFileInfo(dir.filePath(piece)).canonicalFilePath());
        const QString canonical = QFileInfo(path).canonicalFilePath();
        OnExit closing([&] { quitWindowsOf(pieces + QStringList{canonical}); });
        const int before = documentWindowCount();
        auto handed = handOverLater(socket_, {canonical});
        QCOMPARE(wait(handed), AmortivaApp::HandOver::Delivered);
        QTRY_VERIFY(AmortivaApp::instance()->documentWindowFor(canonical));
        QCOMPARE(documentWindowCount(), before + 1);
        for (const QString& piece : pieces)
            QVERIFY2(!AmortivaApp::instance()->documentWindowFor(piece), qPrintable(piece));
    }

    void anIdleConnectionIsDropped_data() {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("silent") << QByteArray();
        QTest::newRow("half a list") << amortiva::frameHandOver({false, {"/a"}}).first(9);
    }
    void anIdleConnectionIsDropped() {
        QFETCH(QByteArray, sent);
        AmortivaApp* app = AmortivaApp::instance();
        app->setHandOverIdleTimeout(200);
        OnExit restore([app] { app->setHandOverIdleTimeout(10000); });
        const int before = documentWindowCount();
        QLocalSocket socket;
        socket.connectToServer(socket_);
        QVERIFY(socket.waitForConnected(2000));
        socket.write(sent);
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(socket.readAll(), QByteArray());
        QCOMPARE(documentWindowCount(), before);
    }

    void connectionsBeyondTheBoundAreClosedAtOnce() {
        constexpr int kBeyond = 3;
        // The connections of the tests before are done with first (a closed one is let go once
        // the event loop has run).
        QTRY_COMPARE_WITH_TIMEOUT(AmortivaApp::instance()->handOverConnectionCount(), 0, 15000);
        std::vector<std::unique_ptr<QLocalSocket>> sockets;
        for (int k = 0; k < amortiva::kMaxHandOverConnections + kBeyond; ++k) {
            sockets.push_back(std::make_unique<QLocalSocket>());
            sockets.back()->connectToServer(socket_);
            QVERIFY(sockets.back()->waitForConnected(2000));
        }
        auto closed = [&] {
            int n = 0;
            for (auto& s : sockets)
                n += s->state() == QLocalSocket::UnconnectedState ? 1 : 0;
            return n;
        };
        // Well before the idle connections time out.
        QTRY_COMPARE_WITH_TIMEOUT(closed(), kBeyond, 3000);
        sockets.clear();
        // Once the idle ones are gone, a launch is heard again.
        auto handed = handOverLater(socket_, {document_});
        QCOMPARE(wait(handed), AmortivaApp::HandOver::Delivered);
    }

    void aLongListAsksBeforeOpening_data() {
        QTest::addColumn<bool>("open");
        QTest::newRow("Cancel") << false;
        QTest::newRow("Open") << true;
    }
    void aLongListAsksBeforeOpening() {
        QFETCH(bool, open);
        QTemporaryDir dir;
        const int count = int(amortiva::kConfirmOpenCount) + 5;
        const QStringList paths = makeFiles(dir, count);
        QCOMPARE(paths.size(), count);
        OnExit closing([&] { quitWindowsOf(paths); });
        const int before = documentWindowCount();
        auto handed = handOverLater(socket_, paths);
        QCOMPARE(wait(handed), AmortivaApp::HandOver::Delivered);
        QTRY_VERIFY(shownBox("OpenManyQuestion"));
        QMessageBox* question = shownBox("OpenManyQuestion");
        QCOMPARE(question->text(), QString("Open %1 documents?").arg(count));
        QCOMPARE(documentWindowCount(), before);
        question->button(open ? QMessageBox::Open : QMessageBox::Cancel)->click();
        if (!open) {
            QTRY_VERIFY(!shownBox("OpenManyQuestion"));
            QCOMPARE(documentWindowCount(), before);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(documentWindowCount(), before + count, 20000);
        for (const QString& p : paths)
            QVERIFY(AmortivaApp::instance()->documentWindowFor(p));
    }

    void tooManyDocumentsAreRefused() {
        QTemporaryDir dir;
        const int count = int(amortiva::kMaxOpenAtOnce) + 1;
        const QStringList paths = makeFiles(dir, count);
        QCOMPARE(paths.size(), count);
        OnExit closing([&] { quitWindowsOf(paths); });
        const int before = documentWindowCount();
        // The second launch sends nothing, and says why.
        QCOMPARE(AmortivaApp::handOver(socket_, paths, false), AmortivaApp::HandOver::TooMany);
        QString refusal;
        QVERIFY(!AmortivaApp::instance()->claimSingleLaunch(paths, false, &refusal));
        QVERIFY2(refusal.contains(QString("at most %1").arg(amortiva::kMaxOpenAtOnce)),
                 qPrintable(refusal));
        // The instance, given them on its command line, opens none and says why.
        AmortivaApp::instance()->ArgvReceived(QStringList{"amortiva"} + paths, dir.path());
        QTRY_VERIFY(shownBox("OpenTooManyAlert"));
        QMessageBox* alert = shownBox("OpenTooManyAlert");
        QVERIFY2(alert->text().contains(QString::number(count)), qPrintable(alert->text()));
        QCOMPARE(documentWindowCount(), before);
        alert->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!shownBox("OpenTooManyAlert"));
        QCOMPARE(documentWindowCount(), before);
    }

    void aLaunchGivesUpOnAnInstanceThatNeverAnswers() {
        // Another runtime folder, whose lock is held by an instance that never listens.
        HeldLock instance;
        QVERIFY(instance.held());
        const QByteArray folder = QFile::encodeName(instance.folder());
        EnvironmentValue r("XDG_RUNTIME_DIR", &folder);
        AmortivaApp* app = AmortivaApp::instance();
        app->setLaunchWaits(100, 800);
        OnExit restore([app] { app->setLaunchWaits(2000, 120000); });
        QString refusal;
        QVERIFY(!app->claimSingleLaunch({document_}, false, &refusal));
        QVERIFY2(refusal.contains("has not answered"), qPrintable(refusal));
        QVERIFY(!QFileInfo::exists(instance.name())); // it did not listen there itself
    }

    void aProcessOfAnotherUserIsRefused() {
        if (::geteuid() != 0)
            QSKIP("only the superuser can connect as another user");
        // Opened up as a file system without permissions would leave it; the user id still
        // keeps the other user out.
        const QByteArray folder = QFile::encodeName(QFileInfo(socket_).absolutePath());
        const QByteArray socketPath = QFile::encodeName(socket_);
        QVERIFY(::chmod(folder.constData(), 0711) == 0);
        QVERIFY(::chmod(socketPath.constData(), 0777) == 0);
        const int before = documentWindowCount();
        const QByteArray request = QFile::encodeName(document_) + "\n\n";
        // The child's finding comes back through a pipe: Qt may reap the child itself.
        int result[2];
        QVERIFY(::pipe2(result, O_NONBLOCK) == 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // Plain system calls only in the child of a Qt program.
            std::signal(SIGPIPE, SIG_IGN);
            auto report = [&](char c) {
                (void)::write(result[1], &c, 1);
                ::_exit(0);
            };
            if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                report('u');
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                report('c');
            if (::write(fd, request.constData(), size_t(request.size())) < 0)
                report('r'); // already cut off
            char answer[16] = {};
            report(::read(fd, answer, sizeof answer) > 0 ? 'a' : 'r');
        }
        char finding = 0;
        // QTRY evaluates its condition more than once: the byte is kept once read.
        auto reported = [&] { return finding != 0 || ::read(result[0], &finding, 1) == 1; };
        QTRY_VERIFY_WITH_TIMEOUT(reported(), 20000);
        ::close(result[0]);
        ::close(result[1]);
        ::chmod(folder.constData(), 0700);
        ::chmod(socketPath.constData(), 0700);
        QCOMPARE(finding, 'r'); // connected, and cut off without an answer
        QCoreApplication::processEvents();
        QCOMPARE(documentWindowCount(), before);
    }

    // The real program, launched eight times at once into a runtime folder of its own.
    void simultaneousLaunchesLeaveOneInstance() {
        QTemporaryDir runtime;
        QVERIFY(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        std::vector<std::unique_ptr<QProcess>> launches;
        for (int k = 0; k < 8; ++k) {
            launches.push_back(std::make_unique<QProcess>());
            launches.back()->setProcessEnvironment(env);
            launches.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
        for (auto& p : launches)
            p->start(AMORTIVA_APP_PATH, {});
        for (auto& p : launches)
            QVERIFY(p->waitForStarted(5000));
        auto running = [&] {
            int n = 0;
            for (auto& p : launches)
                n += p->state() != QProcess::NotRunning ? 1 : 0;
            return n;
        };
        QTRY_COMPARE_WITH_TIMEOUT(running(), 1, 15000);
        for (auto& p : launches) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            } else {
                QCOMPARE(p->exitStatus(), QProcess::NormalExit);
                QCOMPARE(p->exitCode(), 0);
            }
        }
    }

    // The real program, launched while a busy instance holds the lock: it waits, and says so,
    // rather than run as a second instance. Then the instance answers, or goes away.
    void aBusyInstanceIsWaitedFor_data() {
        QTest::addColumn<bool>("answers");
        QTest::newRow("the instance answers late") << true;
        QTest::newRow("the instance goes away") << false;
    }
    void aBusyInstanceIsWaitedFor() {
        QFETCH(bool, answers);
        // The busy instance: it holds the lock and takes connections, but reads nothing yet.
        HeldLock instance;
        QVERIFY(instance.held());
        const QString name = instance.name();
        auto busy = std::make_unique<QLocalServer>();
        QVERIFY(busy->listen(name));

        QProcess launch;
        OnExit stop([&launch] {
            if (launch.state() != QProcess::NotRunning) {
                launch.kill();
                launch.waitForFinished(5000);
            }
        });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", instance.folder());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        launch.setProcessEnvironment(env);
        launch.start(AMORTIVA_APP_PATH, {document_});
        QVERIFY(launch.waitForStarted(5000));
        QByteArray said;
        auto told = [&] {
            said += launch.readAllStandardError();
            return said.contains("Amortiva is busy; waiting to hand over 1 document");
        };
        QTRY_VERIFY_WITH_TIMEOUT(told(), 15000);
        QCOMPARE(launch.state(), QProcess::Running);
        QTRY_VERIFY(busy->hasPendingConnections());
        QLocalSocket* waiting = busy->nextPendingConnection();
        QVERIFY(waiting);

        if (answers) {
            amortiva::HandOverReader reader;
            auto read = [&] {
                return reader.feed(waiting->readAll()) !=
                       amortiva::HandOverReader::State::Incomplete;
            };
            QTRY_VERIFY(read());
            QCOMPARE(reader.state(), amortiva::HandOverReader::State::Complete);
            QCOMPARE(reader.list().names, QList<QByteArray>{QFile::encodeName(document_)});
            waiting->write("OK\n");
            waiting->flush();
            QTRY_COMPARE_WITH_TIMEOUT(launch.state(), QProcess::NotRunning, 10000);
            QCOMPARE(launch.exitStatus(), QProcess::NormalExit);
            QCOMPARE(launch.exitCode(), 0);
            return;
        }
        // The instance dies: its socket closes and its lock is free. The launch takes over.
        busy.reset();
        instance.release();
        QTRY_VERIFY_WITH_TIMEOUT(AmortivaApp::handOver(name, {}, true, QDeadlineTimer(2000)) ==
                                     AmortivaApp::HandOver::Delivered,
                                 15000);
        QCOMPARE(launch.state(), QProcess::Running);
    }

    void cleanupTestCase() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* doc = qobject_cast<AmortivaWindow*>(w))
                doc->Quit();
    }
};

int main(int argc, char** argv) {
    // A runtime folder of this run's own, so that no other instance of the program, and no
    // other run of this test, shares the socket.
    QTemporaryDir runtime;
    QTemporaryDir cache;
    ::chmod(QFile::encodeName(runtime.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    AmortivaApp app(argc, argv);
    SingleLaunchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_SingleLaunch.moc"
