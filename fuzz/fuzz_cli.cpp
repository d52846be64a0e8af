// Fuzz target: arbitrary argument lists run through amortiva-cli's option parser, checks and
// computation, the way a shell would hand them over. The bytes are split into arguments at each
// zero byte. Nothing is written anywhere: every file an option names (-o, --output, --save,
// --pdf, --chart) becomes a device (/dev/null, /dev/zero, or /dev/full, which fails every
// write), and the text outputs go to memory.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliApp.h"

namespace {

constexpr std::size_t kMaxArguments = 64;

// The device that stands in for the file an option names, or nullptr for another option. Each
// output gets a device of its own, as two outputs on one file are refused.
const char* sinkOf(const std::string& option) {
    if (option == "-o" || option == "--output" || option == "--chart")
        return "/dev/null";
    if (option == "--save")
        return "/dev/zero";
    if (option == "--pdf")
        return "/dev/full";
    return nullptr;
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
        if (const char* sink = a.rfind("--", 0) == 0 && eq != std::string::npos
                                   ? sinkOf(a.substr(0, eq))
                                   : nullptr)
            a = a.substr(0, eq + 1) + sink;
        else if (const char* next = sinkOf(a); next && k + 1 < args.size())
            args[++k] = next;
    }

    std::ostringstream out, err;
    amortiva::runCli(args, out, err, CDate(1, 15, 2024));
    return 0;
}
