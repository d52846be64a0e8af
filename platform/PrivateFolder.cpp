// The user's private runtime folder, checked by owner and mode.
#include "platform/PrivateFolder.h"

#include <QtCore/QByteArray>
#include <QtCore/QFile>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace amortiva {

namespace {

// A folder of this user's that nobody else can use. With `repair`, a folder of the user's that
// others could use is first closed to them (one this program made, under a folder of the user's).
bool isPrivateFolder(const QByteArray& path, bool repair) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if ((st.st_mode & 077) == 0)
        return true;
    return repair && ::chmod(path.constData(), 0700) == 0 && isPrivateFolder(path, false);
}

// A folder of this user's (or the system's) that nobody else may add to or rename in.
bool isSafeParent(const QByteArray& path) {
    struct stat st {};
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_uid == ::geteuid() || st.st_uid == 0) && (st.st_mode & 022) == 0;
}

QByteArray homeFolder() {
    const QByteArray home = qgetenv("HOME");
    if (home.startsWith('/'))
        return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/')
        return QByteArray(pw->pw_dir);
    return QByteArray();
}

} // namespace

QString privateRuntimeFolder() {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (runtime.startsWith('/') && isPrivateFolder(runtime, false))
        return QFile::decodeName(runtime);

    QByteArray cache = qgetenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const QByteArray home = homeFolder();
        if (home.isEmpty())
            return QString();
        cache = home + "/.cache";
    }
    if (::mkdir(cache.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    if (!isSafeParent(cache))
        return QString();
    const QByteArray own = cache + "/amortiva";
    if (::mkdir(own.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    return isPrivateFolder(own, true) ? QFile::decodeName(own) : QString();
}

} // namespace amortiva
