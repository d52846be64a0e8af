// The help command: finds "Amortiva Help.html" in the "help" folder beside the program, or else
// in the installed help folder, and hands it to the desktop's HTML viewer. Without the file the
// command does nothing and says nothing; when no viewer takes the file, the window says so and
// where the guide is.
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

// What opens a file's URL; QDesktopServices::openUrl unless replaced. Answers whether a viewer
// took it.
using UrlOpener = std::function<bool(const QUrl&)>;
// Replaces the opener; a null one restores QDesktopServices::openUrl.
void setUrlOpener(UrlOpener opener);

// What became of a request for the help file.
enum class Opening { Opened, NoFile, NoViewer };

// Hands the help file to the viewer. Shows nothing itself: NoFile when there is no help file,
// NoViewer when no viewer took it.
Opening openTopics();

} // namespace amortiva::help
