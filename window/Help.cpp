// Finding and opening the help file.
#include "window/Help.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QDesktopServices>

#ifndef AMORTIVA_INSTALLED_HELP_DIR
#define AMORTIVA_INSTALLED_HELP_DIR "/usr/local/share/amortiva/help"
#endif
// The installed help folder seen from the installed program's folder, whatever the prefix the
// program was installed under (a package's /usr as well as the /usr/local of a build).
#ifndef AMORTIVA_RELATIVE_HELP_DIR
#define AMORTIVA_RELATIVE_HELP_DIR "../share/amortiva/help"
#endif

namespace amortiva::help {

namespace {

QStringList& folderOverride() {
    static QStringList folders;
    return folders;
}

UrlOpener& opener() {
    static UrlOpener open;
    return open;
}

} // namespace

QStringList folders() {
    if (!folderOverride().isEmpty())
        return folderOverride();
    const QDir program(QCoreApplication::applicationDirPath());
    QStringList list{program.filePath(QStringLiteral("help")),
                     QDir::cleanPath(program.filePath(QStringLiteral(AMORTIVA_RELATIVE_HELP_DIR)))};
    const QString configured = QStringLiteral(AMORTIVA_INSTALLED_HELP_DIR);
    if (!list.contains(configured))
        list << configured;
    return list;
}

void setFolders(const QStringList& list) {
    folderOverride() = list;
}

QString locate() {
    for (const QString& folder : folders()) {
        const QString path = QFileInfo(QDir(folder).filePath(QString::fromLatin1(kHelpFileName)))
                                 .canonicalFilePath();
        if (!path.isEmpty() && QFileInfo(path).isFile())
            return path;
    }
    return {};
}

void setUrlOpener(UrlOpener open) {
    opener() = std::move(open);
}

Opening openTopics() {
    const QString path = locate();
    if (path.isEmpty())
        return Opening::NoFile;
    const QUrl url = QUrl::fromLocalFile(path);
    const bool taken = opener() ? opener()(url) : QDesktopServices::openUrl(url);
    return taken ? Opening::Opened : Opening::NoViewer;
}

} // namespace amortiva::help
