// Writing a file so that it is never left half-written: the bytes go to a temporary file beside
// it, which replaces any earlier file only once everything is written. Documents, schedule
// exports and amortiva-cli's output all write this way.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <string_view>

namespace amortiva {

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

} // namespace amortiva
