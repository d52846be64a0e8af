// Handing a drawn output's run over to amortiva-cli-draw.
#include "cli/CliHelper.h"

#include <cerrno>
#include <cstring>
#include <ostream>

#include <unistd.h>

#include "cli/CliApp.h"
#include "cli/CliOptions.h"

namespace amortiva {

namespace {

constexpr const char* kDrawingProgramName = "amortiva-cli-draw";

bool isProgram(const std::string& path) {
    return !path.empty() && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

bool asksForDrawing(const std::vector<std::string>& args) {
    try {
        const Options o = parseOptions(args);
        return !o.help && (o.pdf || o.chart || o.format == Format::Xlsx);
    } catch (const UsageError&) {
        return false;
    }
}

std::string drawingProgram(const std::string& self, const std::string& relative) {
    const std::size_t slash = self.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : self.substr(0, slash);
    if (const std::string installed = folder + '/' + relative; isProgram(installed))
        return installed;
    if (const std::string built = folder + '/' + kDrawingProgramName; isProgram(built))
        return built;
    return {};
}

int runDrawingProgram(const std::string& program, char** argv, std::ostream& err) {
    if (program.empty()) {
        err << "amortiva-cli: cannot draw: " << kDrawingProgramName
            << " is not installed beside this program\n";
        return kExitFailure;
    }
    err.flush();
    ::execv(program.c_str(), argv);
    err << "amortiva-cli: cannot start " << program << ": " << std::strerror(errno) << '\n';
    return kExitFailure;
}

} // namespace amortiva
