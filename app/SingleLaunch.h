// The pieces of the desktop program's single launch: who is at the other end of a connection,
// how a list of documents travels from a second launch to the running instance, and how long
// that list may be. Its socket and lock file live in the user's private folder
// (platform/PrivateFolder.h); without one the program runs without single launch.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QtGlobal>

#include "platform/PrivateFolder.h"

namespace amortiva {

// The user id of the process at the other end of the connected local socket `fd`, from the
// kernel (SO_PEERCRED); -1 when it cannot be told.
long peerUserId(int fd);

// A list of documents handed over is at most this long as framed: a list that would be longer is
// refused by the launch that would send it, and cut off by the instance that would receive it.
inline constexpr qsizetype kMaxHandOverBytes = 1 << 20;

// Opening more documents than this at once (from the command line or handed over) waits for the
// user to agree; more than kMaxOpenAtOnce are refused with a message: each window takes memory,
// and thousands of them would take the whole program down with every window in it.
inline constexpr qsizetype kConfirmOpenCount = 20;
inline constexpr qsizetype kMaxOpenAtOnce = 200;

// The instance takes this many hand-over connections at a time and closes any beyond them at
// once, so that no number of launches can use up its file descriptors.
inline constexpr int kMaxHandOverConnections = 8;

// What one launch hands over: the names of its documents as the file system spells them (any
// byte but NUL), and whether to open an untitled window when there are none.
struct HandOverList {
    bool openUntitled = false;
    QList<QByteArray> names;
};

// The list as it travels: "AMHO", the version byte, a flags byte (1: open untitled), the number
// of names, then each name's length and bytes; numbers as 32-bit big-endian. Only this program
// speaks it, so a list from another version is refused, not guessed at.
QByteArray frameHandOver(const HandOverList& list);

// Reads a framed list as its bytes arrive, keeping no more than kMaxHandOverBytes.
class HandOverReader {
public:
    enum class State {
        Incomplete,   // more bytes are needed
        Complete,     // list() holds the whole list
        TooLarge,     // the list is or says it is over kMaxHandOverBytes
        OtherVersion, // a list of another version of the program
        Malformed,    // not a list, an empty name or one with a NUL, or bytes after the end
    };
    // Takes the next bytes; once the state is other than Incomplete, it stays.
    State feed(const QByteArray& bytes);
    State state() const { return state_; }
    const HandOverList& list() const { return list_; }

private:
    State parse();

    State state_ = State::Incomplete;
    QByteArray buffer_;
    qsizetype offset_ = 0;      // bytes of buffer_ read so far
    qsizetype total_ = 0;       // bytes received in all
    qint64 expectedNames_ = -1; // from the header, once it is read
    HandOverList list_;
};

} // namespace amortiva
