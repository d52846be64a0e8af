// Where the program's file dialogs open: in the folder of the document they are for, else in
// the folder the user last chose a file in (kept with QSettings), else in the home folder.
#pragma once

#include <QtCore/QString>

namespace amortiva {

// The folder a file dialog opens in: `documentFolder` when it is an existing folder, else the
// folder remembered last, when it still exists, else the home folder.
QString dialogFolder(const QString& documentFolder);
// Remembers `folder`, the one the user chose a file in.
void rememberDialogFolder(const QString& folder);

} // namespace amortiva
