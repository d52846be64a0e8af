// The pieces of the desktop program's single launch: who is at the other end of a connection,
// and how long a list of documents may be. Its socket and lock file live in the user's private
// folder (platform/PrivateFolder.h); without one the program runs without single launch.
#pragma once

#include <QtCore/QtGlobal>

#include "platform/PrivateFolder.h"

namespace amortiva {

// The user id of the process at the other end of the connected local socket `fd`, from the
// kernel (SO_PEERCRED); -1 when it cannot be told.
long peerUserId(int fd);

// A list of documents handed over is at most this long: a list that would be longer is refused
// by the launch that would send it, and cut off by the instance that would receive it.
inline constexpr qsizetype kMaxHandOverBytes = 1 << 20;

} // namespace amortiva
