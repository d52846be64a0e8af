// The Qt GUI application that amortiva-cli's drawn outputs (--pdf, --chart) need, started on the
// offscreen platform for the run when the process has none. Built only together with the desktop
// libraries (AMORTIVA_CLI_PDF).
#pragma once

#include <QtCore/QString>

#include <iosfwd>
#include <memory>
#include <string>

class QApplication;
class QTemporaryDir;

namespace amortiva {

class HeadlessGui {
public:
    HeadlessGui();
    ~HeadlessGui();
    HeadlessGui(const HeadlessGui&) = delete;
    HeadlessGui& operator=(const HeadlessGui&) = delete;

    // True when the process can draw; otherwise false, after telling `err` that `path` cannot be
    // written and why.
    bool ready(const std::string& path, std::ostream& err) const;

private:
    std::unique_ptr<QTemporaryDir> runtime_; // outlives the application made here
    std::unique_ptr<QApplication> app_;
};

// The title of a drawn output at `path`: the file name of the document the loan came from, as its
// window is titled, or for a loan given by options (`documentPath` empty) the output's own name.
QString drawnOutputTitle(const std::string& path, const std::string& documentPath);

} // namespace amortiva
