// Entry point of the desktop program.
#include <QtCore/QDir>

#include <cstdio>
#include <cstring>

#include "app/AmortivaApp.h"

int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (std::strcmp(argv[k], "--version") == 0) {
            std::puts("0.7.0");
            return 0;
        }
    AmortivaApp app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (!app.claimSingleLaunch(AmortivaApp::resolveArguments(args, QDir::currentPath()),
                               args.size() < 2))
        return 0;
    app.ArgvReceived(args, QDir::currentPath());
    return app.run();
}
