// The pieces of the desktop program's single launch: the private folder its socket and lock file
// live in, and who is at the other end of a connection. A socket in a folder another user can
// reach would let that user take every document name a launch hands over, so there is no shared
// fallback: without a private folder the program runs without single launch.
#pragma once

#include <QtCore/QString>

#include <sys/types.h>

namespace amortiva {

// A folder only this user can reach: $XDG_RUNTIME_DIR when it is a folder of the user's that no
// one else may use (no access for group or others, not a link), else the folder "amortiva" in the
// user's cache folder ($XDG_CACHE_HOME, or ~/.cache), created with mode 0700 and checked the same
// way. Empty when neither can be had.
QString privateRuntimeFolder();

// The user id of the process at the other end of the connected local socket `fd`, from the
// kernel (SO_PEERCRED); -1 when it cannot be told.
long peerUserId(int fd);

// A list of documents handed over is at most this long: a list that would be longer is refused
// by the launch that would send it, and cut off by the instance that would receive it.
inline constexpr qsizetype kMaxHandOverBytes = 1 << 20;

} // namespace amortiva
