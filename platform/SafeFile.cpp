// Complete-or-nothing file writes: a locked, hidden temporary file beside the target, flushed to
// disk and renamed over it; special files written in place.
#include "platform/SafeFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRandomGenerator>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace amortiva {

bool mayFollowLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t follower) {
    const bool shared = (folderMode & S_ISVTX) && (folderMode & S_IWOTH);
    return !shared || linkOwner == follower || linkOwner == folderOwner;
}

namespace {

constexpr int kRandomLength = 6;
constexpr int kMaxLinks = 40; // as the kernel's own limit on a path's links

bool isAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A name for a descriptor the process already holds: writing there must reach that descriptor.
bool namesHeldDescriptor(const QString& path) {
    static const QRegularExpression pattern(QStringLiteral(
        "^/(dev/(stdout|stderr|fd/[0-9]+)|proc/(self|thread-self|[0-9]+)/fd/[0-9]+)$"));
    return pattern.match(QFileInfo(path).absoluteFilePath()).hasMatch();
}

QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray& path) {
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// An errno of resolveLinks' own: a link that mayFollowLink refuses.
constexpr int kRefusedLink = -1;

// Follows the symbolic links of `path` to the name that is finally written, which need not
// exist. Fails with errno on a loop or a path that cannot be looked at, and with kRefusedLink on
// a link the kernel's protected-symlinks rule would not follow.
bool resolveLinks(QByteArray path, QByteArray* resolved, struct stat* st, bool* exists) {
    for (int k = 0; k <= kMaxLinks; ++k) {
        if (::lstat(path.constData(), st) != 0) {
            if (errno != ENOENT)
                return false;
            *exists = false;
            *resolved = path;
            return true;
        }
        if (!S_ISLNK(st->st_mode)) {
            *exists = true;
            *resolved = path;
            return true;
        }
        struct stat folder {};
        if (::stat(folderOf(path).constData(), &folder) != 0)
            return false;
        if (!mayFollowLink(folder.st_mode, folder.st_uid, st->st_uid, ::geteuid())) {
            errno = kRefusedLink;
            return false;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
        if (n < 0)
            return false;
        const QByteArray link(target, qsizetype(n));
        path = link.startsWith('/') ? link : joined(folderOf(path), link);
    }
    errno = ELOOP;
    return false;
}

} // namespace

SafeFile::SafeFile(const QString& path, QObject* parent) : QIODevice(parent), path_(path) {}

SafeFile::~SafeFile() {
    discard();
}

QString SafeFile::temporaryPrefix(const QString& target) {
    QByteArray name = QFile::encodeName(target);
    const qsizetype room = NAME_MAX - kRandomLength - qsizetype(sizeof ".part-" - 1) - 1;
    if (name.size() > room)
        name.truncate(room);
    return QFile::decodeName('.' + name + ".part-");
}

bool SafeFile::fail(int error) {
    failed_ = true;
    setErrorString(qt_error_string(error));
    return false;
}

bool SafeFile::open(OpenMode mode) {
    if (isOpen() || !(mode & WriteOnly) || (mode & ReadOnly)) {
        setErrorString(QStringLiteral("A file to be replaced can only be opened for writing"));
        return false;
    }
    failed_ = false;
    if (path_.isEmpty()) {
        failed_ = true;
        setErrorString(QStringLiteral("No file name was given"));
        return false;
    }
    const QByteArray path = QFile::encodeName(path_);
    bool opened = false;
    if (namesHeldDescriptor(path_)) {
        opened = openDirect(path, true);
    } else {
        QByteArray target;
        struct stat st {};
        bool exists = false;
        if (!resolveLinks(path, &target, &st, &exists)) {
            if (errno != kRefusedLink)
                return fail(errno);
            failed_ = true;
            setErrorString(QStringLiteral(
                "It is a symbolic link of another user in a folder that everyone may write to, "
                "such as /tmp; such a link is not followed"));
            return false;
        }
        if (exists && S_ISDIR(st.st_mode))
            return fail(EISDIR);
        opened = exists && !S_ISREG(st.st_mode) ? openDirect(target, false) : openTemporary(target);
    }
    if (!opened)
        return false;
    return QIODevice::open(WriteOnly | Unbuffered);
}

bool SafeFile::openDirect(const QByteArray& target, bool append) {
    // Opened without waiting: a FIFO that no program reads would hold the save up for ever. A
    // reader gets a short time to turn up; after that the FIFO is refused.
    const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (append ? O_APPEND : 0);
    const auto deadline = std::chrono::steady_clock::now() + kReaderWait;
    while ((fd_ = ::open(target.constData(), flags)) < 0 && errno == ENXIO &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (fd_ < 0 && errno == ENXIO) {
        failed_ = true;
        setErrorString(QStringLiteral("It is a FIFO that no program reads from"));
        return false;
    }
    if (fd_ < 0)
        return fail(errno);
    // Writes wait for the reader as usual.
    const int status = ::fcntl(fd_, F_GETFL);
    if (status < 0 || ::fcntl(fd_, F_SETFL, status & ~O_NONBLOCK) != 0) {
        const int error = errno;
        discard();
        return fail(error);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        const int error = errno;
        discard();
        return fail(error);
    }
    direct_ = true;
    sequential_ = !S_ISREG(st.st_mode);
    target_ = target;
    return true;
}

bool SafeFile::openTemporary(const QByteArray& target) {
    const QByteArray folder = folderOf(target);
    struct stat existing {};
    const bool exists = ::stat(target.constData(), &existing) == 0;
    // An earlier file the user may not change is not replaced behind its back.
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(errno);
    const QByteArray prefix = QFile::encodeName(temporaryPrefix(QFile::decodeName(nameOf(target))));
    removeStaleTemporaries(folder, prefix);

    static constexpr char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = prefix;
        for (int k = 0; k < kRandomLength; ++k)
            name += kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))];
        const QByteArray path = joined(folder, name);
        // A new file gets the permissions the user's umask gives; a replacement those of the
        // file it replaces.
        fd_ = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                     exists ? 0600 : 0666);
        if (fd_ < 0) {
            if (errno == EEXIST)
                continue;
            return fail(errno);
        }
        temporary_ = path;
        // Held until the file is renamed or removed: a save that is still running is never
        // taken for a stale one.
        struct stat created {
        }, named{};
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_, &created) != 0 ||
            ::lstat(path.constData(), &named) != 0 || created.st_ino != named.st_ino ||
            created.st_dev != named.st_dev) {
            // Another save removed it between its creation and the lock: take another name.
            ::close(fd_);
            fd_ = -1;
            temporary_.clear();
            continue;
        }
        if (exists) {
            (void)::fchmod(fd_, existing.st_mode & 07777);
            if (existing.st_uid != created.st_uid || existing.st_gid != created.st_gid)
                (void)::fchown(fd_, existing.st_uid, existing.st_gid);
        }
        target_ = target;
        direct_ = false;
        sequential_ = false;
        return true;
    }
    return fail(EEXIST);
}

// A save killed after its temporary file got its name leaves a complete copy behind; no save
// holds its lock any more, so it is removed. Only files of this user, of exactly that form.
void SafeFile::removeStaleTemporaries(const QByteArray& folder, const QByteArray& prefix) const {
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != std::size_t(prefix.size()) + kRandomLength ||
            name.substr(0, std::size_t(prefix.size())) !=
                std::string_view(prefix.constData(), std::size_t(prefix.size())) ||
            !std::all_of(name.end() - kRandomLength, name.end(), isAlnum))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        const int fd =
            ::openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat opened {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &opened) == 0 &&
            opened.st_ino == st.st_ino && opened.st_dev == st.st_dev)
            (void)::unlinkat(dirFd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

qint64 SafeFile::readData(char*, qint64) {
    return -1;
}

qint64 SafeFile::writeData(const char* data, qint64 size) {
    if (fd_ < 0 || failed_)
        return -1;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd_, data + done, std::size_t(size - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
            return -1;
        }
        done += n;
    }
    return done;
}

bool SafeFile::commit() {
    if (!isOpen() || fd_ < 0)
        return false;
    if (failed_) {
        cancelWriting();
        return false;
    }
    if (direct_) {
        const int fd = fd_;
        fd_ = -1;
        QIODevice::close();
        if (::close(fd) != 0 && errno != EINTR)
            return fail(errno);
        return true;
    }
    // On disk before it takes the name, so that a crash leaves the old file or the new one.
    if (::fsync(fd_) != 0 || ::rename(temporary_.constData(), target_.constData()) != 0) {
        const int error = errno;
        cancelWriting();
        return fail(error);
    }
    temporary_.clear();
    const int folder = ::open(folderOf(target_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        (void)::fsync(folder);
        ::close(folder);
    }
    ::close(fd_);
    fd_ = -1;
    QIODevice::close();
    return true;
}

void SafeFile::cancelWriting() {
    discard();
    if (isOpen())
        QIODevice::close();
}

void SafeFile::close() {
    // Closing without a commit is giving up.
    cancelWriting();
}

bool SafeFile::isSequential() const {
    return sequential_;
}

void SafeFile::discard() {
    if (!temporary_.isEmpty()) {
        ::unlink(temporary_.constData());
        temporary_.clear();
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool writeFileSafely(const QString& path, const std::function<bool(const PieceWriter&)>& produce,
                     const char* mimeType, QString* error) {
    SafeFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    if (written) {
        written = produce([&file](std::string_view piece) {
            return piece.empty() ||
                   file.write(piece.data(), qint64(piece.size())) == qint64(piece.size());
        });
    }
    if (written && mimeType && *mimeType && !file.writesDirectly()) {
        // A hint for file managers; a file system without attributes still gets the file.
        (void)::fsetxattr(file.handle(), "user.mime_type", mimeType, std::strlen(mimeType), 0);
    }
    if (written)
        written = file.commit();
    if (!written) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
    }
    return written;
}

bool writeFileSafely(const QString& path, std::string_view bytes, const char* mimeType,
                     QString* error) {
    return writeFileSafely(
        path, [bytes](const PieceWriter& write) { return write(bytes); }, mimeType, error);
}

bool writeFileThroughFolder(const QString& path, const FileMaker& make, const char* mimeType,
                            QString* error) {
    // QTemporaryDir makes its folder with mode 0700.
    const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/amortiva-XXXXXX"));
    if (!folder.isValid()) {
        if (error)
            *error = folder.errorString();
        return false;
    }
    const std::string made = folder.filePath(QStringLiteral("made")).toStdString();
    if (!make(made, folder.path().toStdString(), error))
        return false;
    const int fd = ::open(made.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    int readError = 0;
    const bool written = writeFileSafely(
        path,
        [fd, &readError](const PieceWriter& write) {
            char buffer[64 * 1024];
            for (;;) {
                const ssize_t got = ::read(fd, buffer, sizeof buffer);
                if (got < 0 && errno == EINTR)
                    continue;
                if (got <= 0) {
                    readError = got < 0 ? errno : 0;
                    return got == 0;
                }
                if (!write(std::string_view(buffer, std::size_t(got))))
                    return false;
            }
        },
        mimeType, error);
    if (readError && error)
        *error = QString::fromLocal8Bit(std::strerror(readError));
    ::close(fd);
    return written;
}

} // namespace amortiva
