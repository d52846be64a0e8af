// The single launch's peer check.
#include "app/SingleLaunch.h"

#include <sys/socket.h>

namespace amortiva {

long peerUserId(int fd) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 ||
        length != sizeof peer)
        return -1;
    return long(peer.uid);
}

} // namespace amortiva
