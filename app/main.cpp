// Entry point of the desktop program.
#include <QtCore/QDir>
#include <QtWidgets/QMessageBox>

#include <cstdio>
#include <cstring>

#include "app/AmortivaApp.h"

// Answers --version before the application object exists, then claims the single launch, which
// decides whether this process opens the documents and runs or exits early.
int main(int argc, char** argv) {
    for (int k = 1; k < argc; ++k)
        if (std::strcmp(argv[k], "--version") == 0) {
            std::puts("0.7.0");
            return 0;
        }
    AmortivaApp app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QString refusal;
    if (!app.claimSingleLaunch(AmortivaApp::resolveArguments(args, QDir::currentPath()),
                               args.size() < 2, &refusal)) {
        // A failed claim without refusal text counts as success, hence 0; with text, it goes to
        // stderr and a message box before returning 1.
        if (refusal.isEmpty())
            return 0; // the running instance opens them
        std::fprintf(stderr, "amortiva: %s\n", refusal.toLocal8Bit().constData());
        QMessageBox::critical(nullptr, QStringLiteral("Amortiva"), refusal);
        return 1;
    }
    app.ArgvReceived(args, QDir::currentPath());
    return app.run();
}
