// The help command: finds "Amortiva Help.html" in the "help" folder beside the program, or else
// in the installed help folder, and hands it to the desktop's HTML viewer. When there is no such
// file, or no viewer shows it, the window says so and where the guide is or was looked for.
#pragma once

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <functional>

namespace amortiva::help {

inline constexpr const char* kHelpFileName = "Amortiva Help.html";

// The folders searched, in order: "help" in the program's folder, then the installed help folder
// where it lies from the program's folder (share/amortiva/help beside the program's bin), then
// the installed help folder of the prefix the program was built for.
QStringList folders();
// Replaces the folders searched; an empty list restores the two above.
void setFolders(const QStringList& folders);

// The help file, links resolved, in the first folder that has it; empty when none has.
QString locate();

// What opens a file's URL. It answers through `done`, at once or later, whether a viewer showed
// it. Unless replaced: xdg-open where the desktop has it, whose exit status tells whether a
// browser took the file (QDesktopServices::openUrl only tells whether xdg-open started), and
// QDesktopServices::openUrl elsewhere.
using UrlOpener = std::function<void(const QUrl& url, std::function<void(bool shown)> done)>;
// Replaces the opener; a null one restores the desktop's.
void setUrlOpener(UrlOpener opener);

// What became of a request for the help file.
enum class Opening { Opened, NoFile, NoViewer };

// Hands the help file to the viewer and tells `done` what became of it: NoFile at once when there
// is no help file, Opened or NoViewer when the viewer has answered. Shows nothing itself.
void openTopics(std::function<void(Opening)> done);

} // namespace amortiva::help
