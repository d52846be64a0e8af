// The offscreen application of amortiva-cli's drawn outputs.
#include "cli/CliGui.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QApplication>

#include <clocale>
#include <ostream>

#include "platform/PrivateFolder.h"

namespace amortiva {

HeadlessGui::HeadlessGui() {
    if (QCoreApplication::instance())
        return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt wants a runtime folder and warns on stderr when the environment gives none it can use
    // (and then makes one in /tmp); a headless run takes the user's private one. Without one, a
    // folder of this run's own (mode 0700, a name nobody can guess).
    QString runtime = privateRuntimeFolder();
    if (runtime.isEmpty()) {
        runtime_ = std::make_unique<QTemporaryDir>();
        if (runtime_->isValid())
            runtime = runtime_->path();
    }
    if (!runtime.isEmpty() && qgetenv("XDG_RUNTIME_DIR") != QFile::encodeName(runtime))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    // Qt takes the environment's locale for the C library; the text outputs keep "C".
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    static int argc = 1;
    static char name[] = "amortiva-cli";
    static char* argv[] = {name, nullptr};
    // Charts are graphics widgets, which need the widget application, not only the GUI one.
    app_ = std::make_unique<QApplication>(argc, argv);
    std::setlocale(LC_ALL, locale.c_str());
}

HeadlessGui::~HeadlessGui() = default;

bool HeadlessGui::ready(const std::string& path, std::ostream& err) const {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        return true;
    err << "amortiva-cli: cannot write " << path << ": drawing needs a GUI application\n";
    return false;
}

QString drawnOutputTitle(const std::string& path, const std::string& documentPath) {
    return documentPath.empty()
               ? QFileInfo(QString::fromLocal8Bit(path.c_str())).completeBaseName()
               : QFileInfo(QString::fromLocal8Bit(documentPath.c_str())).fileName();
}

} // namespace amortiva
