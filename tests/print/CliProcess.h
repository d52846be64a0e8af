// Running amortiva-cli as its own process for the tests of its drawn outputs, without any Qt
// platform chosen and without a display, as from a terminal or a script.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace clitest {

struct Run {
    int status = -1;
    QByteArray out, err;
};

inline Run cli(const QStringList& args, const QString& locale = QString(),
               const QMap<QString, QString>& setEnv = {}, const QStringList& unsetEnv = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = setEnv.begin(); it != setEnv.end(); ++it)
        env.insert(it.key(), it.value());
    for (const QString& name : unsetEnv)
        env.remove(name);
    if (!locale.isEmpty()) {
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
    }
    env.remove(QStringLiteral("QT_QPA_PLATFORM")); // the command line picks its own
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(AMORTIVA_CLI_PATH), args);
    Run r;
    if (!p.waitForFinished(60000))
        return r;
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

} // namespace clitest
