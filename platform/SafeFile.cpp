// Complete-or-nothing file writes through QSaveFile.
#include "platform/SafeFile.h"

#include <QtCore/QSaveFile>

#include <cstring>
#include <sys/xattr.h>

namespace amortiva {

bool writeFileSafely(const QString& path, const std::function<bool(const PieceWriter&)>& produce,
                     const char* mimeType, QString* error) {
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered, so that every write reports its own failure: QSaveFile::commit() renames the
    // file even when flushing a buffer at the end falls short, which would put a truncated file
    // in place of the earlier one.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    if (written) {
        written = produce([&file](std::string_view piece) {
            // A short write is retried, so that the one that fails says why.
            while (!piece.empty()) {
                const qint64 n = file.write(piece.data(), qint64(piece.size()));
                if (n <= 0)
                    return false;
                piece.remove_prefix(std::size_t(n));
            }
            return true;
        });
    }
    if (written && mimeType && *mimeType) {
        // A hint for file managers; a file system without attributes still gets the file.
        (void)::fsetxattr(file.handle(), "user.mime_type", mimeType, std::strlen(mimeType), 0);
    }
    if (written)
        written = file.commit();
    if (!written) {
        // Read the reason first: giving up on the write replaces it with a message of its own.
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

} // namespace amortiva
