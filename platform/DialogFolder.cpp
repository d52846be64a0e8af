// The remembered folder of the file dialogs.
#include "platform/DialogFolder.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

namespace amortiva {

namespace {
const QString kFolderKey = QStringLiteral("Files/LastFolder");
}

QString dialogFolder(const QString& documentFolder) {
    if (!documentFolder.isEmpty() && QFileInfo(documentFolder).isDir())
        return documentFolder;
    const QString last = QSettings().value(kFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    return QDir::homePath();
}

void rememberDialogFolder(const QString& folder) {
    if (!folder.isEmpty())
        QSettings().setValue(kFolderKey, QFileInfo(folder).absoluteFilePath());
}

} // namespace amortiva
