// Finding and opening the help file.
#include "window/Help.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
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

void openOnTheDesktop(const QUrl& url, std::function<void(bool)> done) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // xdg-open fails with a status of its own when no browser takes the file; it may also wait
    // for the browser it started, and is then left to run.
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        auto* process = new QProcess(QCoreApplication::instance());
        auto answer = [process, done = std::move(done)](bool shown) {
            process->disconnect();
            process->deleteLater();
            done(shown);
        };
        QObject::connect(process, &QProcess::finished, process,
                         [answer](int status, QProcess::ExitStatus exit) {
                             answer(exit == QProcess::NormalExit && status == 0);
                         });
        QObject::connect(process, &QProcess::errorOccurred, process,
                         [answer](QProcess::ProcessError error) {
                             if (error == QProcess::FailedToStart)
                                 answer(false);
                         });
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->start(xdgOpen, {url.toLocalFile()});
        return;
    }
#endif
    done(QDesktopServices::openUrl(url));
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

void openTopics(std::function<void(Opening)> done) {
    const QString path = locate();
    if (path.isEmpty()) {
        done(Opening::NoFile);
        return;
    }
    auto answer = [done = std::move(done)](bool shown) {
        done(shown ? Opening::Opened : Opening::NoViewer);
    };
    const QUrl url = QUrl::fromLocalFile(path);
    if (opener())
        opener()(url, std::move(answer));
    else
        openOnTheDesktop(url, std::move(answer));
}

} // namespace amortiva::help
