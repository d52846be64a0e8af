// Tests of the complete-or-nothing file writer: regular files are replaced whole, special files
// (FIFOs, devices, descriptors the process holds) are written in place and stay what they are,
// stale temporary copies of a killed save go on the next save, and failures say why.
#include "platform/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace amortiva {
namespace {

class SafeFileTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    static QByteArray readAll(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    static void writeRaw(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                       QDir::Name);
    }
    // A character device of our own with the numbers of /dev/null (1, 3) or /dev/full (1, 7),
    // so that a writer that replaced it would harm nothing; the system's own where only the
    // superuser may make devices (replacing those needs the superuser too).
    QString device(const char* name, unsigned minor) const {
        const QString own = path(name);
        if (::mknod(QFile::encodeName(own).constData(), S_IFCHR | 0666, makedev(1, minor)) == 0)
            return own;
        return minor == 3 ? QStringLiteral("/dev/null") : QStringLiteral("/dev/full");
    }
};

bool isCharDevice(const QString& file) {
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

TEST_F(SafeFileTest, ReplacesARegularFileWholeAndKeepsItsPermissions) {
    const QString file = path("doc.amortiva");
    writeRaw(file, "old and longer contents");
    ASSERT_TRUE(
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    QString error;
    ASSERT_TRUE(writeFileSafely(file, "new", nullptr, &error)) << error.toStdString();
    EXPECT_EQ(readAll(file), "new");
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file took the name";
    EXPECT_EQ(entries(), QStringList{"doc.amortiva"});
}

// A file made under a name of its own (as a library that writes its file itself makes it) takes
// the target whole, from a private folder that goes afterwards; a maker that fails leaves the
// earlier file and says why.
TEST_F(SafeFileTest, AFileMadeInAPrivateFolderTakesTheTargetWholeOrNotAtAll) {
    const QString file = path("book.xlsx");
    writeRaw(file, "earlier");
    std::string madeIn;
    const FileMaker maker = [&madeIn](const std::string& made, const std::string& folder,
                                      QString*) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || (st.st_mode & 077) != 0)
            return false;
        madeIn = folder;
        QFile out(QString::fromStdString(made));
        return out.open(QIODevice::WriteOnly) && out.write(QByteArray(200'000, 'x')) == 200'000;
    };
    QString error;
    ASSERT_TRUE(writeFileThroughFolder(file, maker, nullptr, &error)) << error.toStdString();
    EXPECT_EQ(readAll(file), QByteArray(200'000, 'x'));
    EXPECT_FALSE(madeIn.empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(madeIn)));

    writeRaw(file, "earlier");
    const FileMaker failing = [](const std::string&, const std::string&, QString* why) {
        *why = QStringLiteral("the maker gave up");
        return false;
    };
    EXPECT_FALSE(writeFileThroughFolder(file, failing, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("the maker gave up"));
    EXPECT_EQ(readAll(file), "earlier");
    EXPECT_EQ(entries(), QStringList{"book.xlsx"});
}

TEST_F(SafeFileTest, ANewFileGetsTheUmaskPermissions) {
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writeFileSafely(path("new.csv"), "a,b\n", nullptr, nullptr));
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("new.csv")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(SafeFileTest, ALinkIsFollowedAndStaysALink) {
    writeRaw(path("target"), "old");
    ASSERT_TRUE(QFile::link(path("target"), path("link")));
    ASSERT_TRUE(writeFileSafely(path("link"), "new", nullptr, nullptr));
    EXPECT_TRUE(QFileInfo(path("link")).isSymLink());
    EXPECT_EQ(readAll(path("target")), "new");
}

TEST_F(SafeFileTest, AFifoIsWrittenInPlaceAndStaysAFifo) {
    const QString fifo = path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reading end is open first, so the writer finds its reader at once.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QString error;
    EXPECT_TRUE(writeFileSafely(fifo, "through the pipe\n", "text/plain", &error))
        << error.toStdString();
    char buffer[64] = {};
    EXPECT_EQ(::read(reader, buffer, sizeof buffer - 1), 17);
    EXPECT_STREQ(buffer, "through the pipe\n");
    ::close(reader);
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(), QStringList{"fifo"}) << "no temporary file beside it";
}

TEST_F(SafeFileTest, AFifoWithoutAReaderIsRefusedAfterTheWait) {
    const QString fifo = path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Nothing ever opens it for reading: an open that waited for a reader would never return.
    const auto start = std::chrono::steady_clock::now();
    QString error;
    EXPECT_FALSE(writeFileSafely(fifo, "nobody listens\n", nullptr, &error));
    EXPECT_GE(std::chrono::steady_clock::now() - start, kReaderWait);
    EXPECT_EQ(error, QStringLiteral("It is a FIFO that no program reads from"));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(SafeFileTest, AFifoWhoseReaderComesLateGetsTheBytes) {
    const QString fifo = path("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::string received;
    std::thread reader([&] {
        std::this_thread::sleep_for(kReaderWait / 4);
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY);
        char buffer[256];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            received.append(buffer, std::size_t(n));
        if (fd >= 0)
            ::close(fd);
    });
    // More than a FIFO's buffer holds: the writes wait for the reader once it is there.
    const std::string bytes(200000, 'r');
    QString error;
    EXPECT_TRUE(writeFileSafely(fifo, bytes, nullptr, &error)) << error.toStdString();
    reader.join();
    EXPECT_EQ(received.size(), bytes.size());
}

// The protected-symlinks rule, with the owners given: folder mode, folder owner, link owner,
// follower, and whether the link is followed.
struct LinkCase {
    const char* label;
    mode_t folderMode;
    uid_t folderOwner, linkOwner, follower;
    bool followed;
};

class SafeFileLinkRule : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SafeFileLinkRule, FollowsAsTheKernelWould) {
    const LinkCase& c = GetParam();
    EXPECT_EQ(mayFollowLink(S_IFDIR | c.folderMode, c.folderOwner, c.linkOwner, c.follower),
              c.followed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SafeFileLinkRule,
    ::testing::Values(LinkCase{"tmp_link_of_another_user", 01777, 0, 1001, 1000, false},
                      LinkCase{"tmp_link_of_the_follower", 01777, 0, 1000, 1000, true},
                      LinkCase{"tmp_link_of_the_folders_owner", 01777, 0, 0, 1000, true},
                      LinkCase{"root_follows_no_stranger", 01777, 1000, 1001, 0, false},
                      LinkCase{"shared_folder_not_sticky", 0777, 0, 1001, 1000, true},
                      LinkCase{"sticky_folder_not_world_writable", 01775, 0, 1001, 1000, true},
                      LinkCase{"own_folder", 0755, 1000, 1001, 1000, true}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(SafeFileTest, ALinkOfAnotherUserInASharedStickyFolderIsNotFollowed) {
    // Needs a link that belongs to another user, which only the superuser can make.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can give a link to another user";
    const QString shared = path("shared");
    ASSERT_TRUE(QDir(dir.path()).mkdir("shared"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    const QString target = path("victim.txt");
    writeRaw(target, "keep me");
    const QString link = shared + "/out.txt";
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
              0);
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 4242, 4242), 0);
    QString error;
    EXPECT_FALSE(writeFileSafely(link, "written", nullptr, &error));
    EXPECT_TRUE(error.contains("symbolic link of another user")) << error.toStdString();
    EXPECT_EQ(readAll(target), "keep me");
    // The folder's owner's own link is followed.
    ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), 0, 0), 0);
    EXPECT_TRUE(writeFileSafely(link, "written", nullptr, &error)) << error.toStdString();
    EXPECT_EQ(readAll(target), "written");
}

TEST_F(SafeFileTest, ADeviceIsWrittenInPlaceAndStaysADevice) {
    const QString null = device("null", 3);
    QString error;
    EXPECT_TRUE(writeFileSafely(null, std::string(100000, 'x'), nullptr, &error))
        << error.toStdString();
    EXPECT_TRUE(isCharDevice(null));
}

TEST_F(SafeFileTest, AFullDeviceSaysThereIsNoSpaceLeft) {
    const QString full = device("full", 7);
    QString error;
    EXPECT_FALSE(writeFileSafely(full, "anything", nullptr, &error));
    EXPECT_EQ(error, qt_error_string(ENOSPC));
    EXPECT_TRUE(isCharDevice(full));
}

// What "-o /dev/stdout" names when the output goes into a pipe.
TEST_F(SafeFileTest, ADescriptorThatIsAPipeIsWrittenThrough) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    for (const QString& name : {QStringLiteral("/proc/self/fd/%1"), QStringLiteral("/dev/fd/%1")}) {
        QString error;
        EXPECT_TRUE(writeFileSafely(name.arg(ends[1]), "piped", nullptr, &error))
            << error.toStdString();
        char buffer[16] = {};
        EXPECT_EQ(::read(ends[0], buffer, sizeof buffer), 5);
        EXPECT_STREQ(buffer, "piped");
    }
    ::close(ends[0]);
    ::close(ends[1]);
}

// "-o /dev/stdout >> log": the bytes go after what the file holds, into the same file.
TEST_F(SafeFileTest, ADescriptorThatIsAFileGetsTheBytesAppended) {
    const QString log = path("log");
    writeRaw(log, "first\n");
    const int fd = ::open(QFile::encodeName(log).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(
        writeFileSafely(QStringLiteral("/proc/self/fd/%1").arg(fd), "second\n", nullptr, nullptr));
    ::close(fd);
    EXPECT_EQ(readAll(log), "first\nsecond\n");
    EXPECT_EQ(entries(), QStringList{"log"});
}

TEST_F(SafeFileTest, TheTemporaryCopyIsHiddenWhileTheSaveRuns) {
    const QString file = path("doc.amortiva");
    QStringList during;
    ASSERT_TRUE(writeFileSafely(
        file,
        [&](const PieceWriter& write) {
            during = entries();
            return write("bytes");
        },
        nullptr, nullptr));
    ASSERT_EQ(during.size(), 1);
    EXPECT_TRUE(during[0].startsWith(SafeFile::temporaryPrefix("doc.amortiva")))
        << during[0].toStdString();
    EXPECT_TRUE(during[0].startsWith(".doc.amortiva.part-"));
    EXPECT_EQ(entries(), QStringList{"doc.amortiva"});
}

TEST_F(SafeFileTest, AKilledSaveLeavesACopyThatTheNextSaveRemoves) {
    const QString file = path("doc.amortiva");
    writeRaw(file, "old");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SafeFile f(file);
        if (f.open(QIODevice::WriteOnly) && f.write("complete copy") == 13)
            ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(readAll(file), "old");
    ASSERT_EQ(entries().size(), 2) << "the killed save's copy";

    // Files that only look alike, and a save still running, are left alone.
    writeRaw(path("doc.amortiva.backup"), "mine");
    writeRaw(path(".doc.amortiva.part-toolong"), "mine");
    const QString running = path(".doc.amortiva.part-RUNNIN");
    writeRaw(running, "in progress");
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ASSERT_TRUE(writeFileSafely(file, "new", nullptr, nullptr));
    ::close(held);
    EXPECT_EQ(readAll(file), "new");
    EXPECT_EQ(entries(), (QStringList{".doc.amortiva.part-RUNNIN", ".doc.amortiva.part-toolong",
                                      "doc.amortiva", "doc.amortiva.backup"}));
}

struct FailureCase {
    const char* label;
    int error;
};

class SafeFileFailure : public SafeFileTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(SafeFileFailure, KeepsTheEarlierFileLeavesNothingAndSaysWhy) {
    const std::string label = GetParam().label;
    QString file = path("out.csv");
    if (label == "directory") {
        ASSERT_TRUE(QDir(dir.path()).mkdir("out.csv"));
    } else if (label == "missing folder") {
        file = path("absent/out.csv");
    } else {
        writeRaw(file, "earlier");
    }
    QString error;
    bool written = true;
    if (label == "file too large") {
        // The file system lets no file grow past a few hundred bytes.
        rlimit saved{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit small = saved;
        small.rlim_cur = 512;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        written = writeFileSafely(file, std::string(4096, 'x'), nullptr, &error);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    } else {
        written = writeFileSafely(file, "new", nullptr, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(error, qt_error_string(GetParam().error));
    if (label == "file too large") {
        EXPECT_EQ(readAll(file), "earlier");
    }
    EXPECT_EQ(entries(), label == "missing folder" ? QStringList{} : QStringList{"out.csv"})
        << "no temporary copy left";
}

INSTANTIATE_TEST_SUITE_P(Table, SafeFileFailure,
                         ::testing::Values(FailureCase{"directory", EISDIR},
                                           FailureCase{"missing folder", ENOENT},
                                           FailureCase{"file too large", EFBIG}),
                         [](const auto& info) {
                             std::string name = info.param.label;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

TEST(SafeFileName, AnEmptyNameIsRefused) {
    QString error;
    EXPECT_FALSE(writeFileSafely(QString(), "x", nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(SafeFileName, TheTemporaryNameFitsAFileNameForAnyTarget) {
    const QString longest(255, QLatin1Char('n'));
    EXPECT_LE(SafeFile::temporaryPrefix(longest).size() + 6, 255);
    EXPECT_EQ(SafeFile::temporaryPrefix("a.csv"), ".a.csv.part-");
}

} // namespace
} // namespace amortiva
