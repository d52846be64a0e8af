// Fuzz target: arbitrary argument lists run through amortiva-cli's option parser, checks and
// computation, the way a shell would hand them over. The bytes are split into arguments at each
// zero byte. Nothing is written anywhere: every file an option names (-o, --output, --save,
// --pdf, --chart) becomes /dev/null, and the text outputs go to memory.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliApp.h"

namespace {

constexpr std::size_t kMaxArguments = 64;

bool namesAFile(const std::string& option) {
    return option == "-o" || option == "--output" || option == "--save" || option == "--pdf" ||
           option == "--chart";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (std::size_t i = 0; i < size && args.size() < kMaxArguments; ++i) {
        if (data[i] == 0) {
            args.push_back(current);
            current.clear();
        } else {
            current += char(data[i]);
        }
    }
    if (args.size() < kMaxArguments)
        args.push_back(current);

    for (std::size_t k = 0; k < args.size(); ++k) {
        std::string& a = args[k];
        const std::size_t eq = a.find('=');
        if (a.rfind("--", 0) == 0 && eq != std::string::npos && namesAFile(a.substr(0, eq)))
            a = a.substr(0, eq + 1) + "/dev/null";
        else if (namesAFile(a) && k + 1 < args.size())
            args[++k] = "/dev/null";
    }

    std::ostringstream out, err;
    amortiva::runCli(args, out, err, CDate(1, 15, 2024));
    return 0;
}
