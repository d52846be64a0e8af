// Writing a file so that it is never left half-written: the bytes go to a temporary file beside
// it, which replaces any earlier file only once everything is written. Documents, schedule
// exports, printed reports and amortiva-cli's output all write this way.
//
// Only a regular file or a new name is replaced that way. A device, a FIFO, or a descriptor the
// caller already holds (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written directly: replacing
// it with a file would break it, and it cannot be written "all or nothing" anyway.
//
// The temporary file is ".NAME.part-XXXXXX" beside NAME: hidden from file panels, locked while
// its save runs, and removed by the next save of NAME when a killed save left it behind.
#pragma once

#include <QtCore/QIODevice>
#include <QtCore/QString>

#include <chrono>
#include <functional>
#include <string_view>
#include <sys/types.h>

namespace amortiva {

// How long a FIFO may go without a reader before writing to it is refused.
inline constexpr std::chrono::milliseconds kReaderWait{2000};

// The kernel's rule for protected symbolic links, which the writer applies to each link it
// follows itself: in a sticky folder that everyone may write to (such as /tmp), a link is
// followed only when it belongs to the follower or to the folder's owner; anywhere else always.
bool mayFollowLink(mode_t folderMode, uid_t folderOwner, uid_t linkOwner, uid_t follower);

class SafeFile : public QIODevice {
public:
    explicit SafeFile(const QString& path, QObject* parent = nullptr);
    // Anything not committed is discarded.
    ~SafeFile() override;

    QString fileName() const { return path_; }

    // Write-only; follows a symbolic link to the file it names (as mayFollowLink allows). False,
    // with errorString(), when the file cannot be written: a directory, an existing file without
    // write permission, a folder that is missing or cannot take the temporary file, a FIFO that
    // no program opens for reading within kReaderWait, a link that is not followed.
    bool open(OpenMode mode) override;
    // Puts the written bytes in place: the temporary file, flushed to disk, takes the name (a
    // special file has been written all along and is closed). False, with errorString(), when
    // any write or this step failed; the earlier file is then as it was.
    bool commit();
    // Gives up: the temporary file is removed, the earlier file stays.
    void cancelWriting();
    // True when a write has failed; errorString() says why (the system's reason, such as "No
    // space left on device").
    bool hasFailed() const { return failed_; }
    // True once open() found a special file, written directly.
    bool writesDirectly() const { return direct_; }
    // The descriptor being written, -1 when not open.
    int handle() const { return fd_; }

    bool isSequential() const override;
    void close() override;

    // The temporary name a save of the file named `target` (no folder) uses, without the six
    // random characters that follow it.
    static QString temporaryPrefix(const QString& target);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool fail(int error);
    bool openDirect(const QByteArray& target, bool append);
    bool openTemporary(const QByteArray& target);
    void removeStaleTemporaries(const QByteArray& folder, const QByteArray& prefix) const;
    void discard();

    QString path_;
    QByteArray target_;    // the file that gets the bytes, links followed
    QByteArray temporary_; // the temporary file's path; empty when writing directly
    int fd_ = -1;
    bool direct_ = false;
    bool sequential_ = false;
    bool failed_ = false;
};

// Takes one piece of the file; false when it could not be written.
using PieceWriter = std::function<bool(std::string_view)>;

// Writes the file at `path` from the pieces `produce` hands to its writer; `produce` returns
// false to give up. A non-empty `mimeType` goes into the file's user.mime_type attribute where
// the file system has one. False, with the reason in `error`, when anything failed: an earlier
// file at `path` is then as it was.
bool writeFileSafely(const QString& path, const std::function<bool(const PieceWriter&)>& produce,
                     const char* mimeType, QString* error);
bool writeFileSafely(const QString& path, std::string_view bytes, const char* mimeType,
                     QString* error);

// Makes a file whose writer needs a file name (a library that writes the file itself), then
// writes it to `path` as writeFileSafely does. `make` writes the file named `file` inside the
// new folder `folder`, which only this user can reach and which is removed afterwards; it returns
// false, with its reason in `error`, when it could not.
using FileMaker =
    std::function<bool(const std::string& file, const std::string& folder, QString* error)>;
bool writeFileThroughFolder(const QString& path, const FileMaker& make, const char* mimeType,
                            QString* error);

} // namespace amortiva
