// --chart of amortiva-cli: the two loan charts of a solved loan written as an SVG or PNG image,
// headless. Built only together with the desktop libraries (AMORTIVA_CLI_PDF).
#pragma once

#include <iosfwd>
#include <string>

namespace amortiva {

class HeadlessGui;
struct LoanChartData;

struct ChartRequest {
    std::string path;
    bool svg = true;          // SVG, else PNG
    std::string documentPath; // the document the loan came from; empty for options
    int width = 1200, height = 900;
};

// Draws `data` into the image file of `request` through `gui`, written as every output of the
// command line is (complete or not at all; a special file directly). The SVG is titled with the
// document's file name, or for a loan given by options with the image's name. Returns kExitOk, or
// kExitFailure after telling `err` why.
int writeChartImage(const HeadlessGui& gui, const LoanChartData& data, const ChartRequest& request,
                    std::ostream& err);

} // namespace amortiva
