// The drawing program of amortiva-cli. The command line itself loads Qt Core only: the summary,
// csv, tsv and json outputs need nothing more. A run that asks for --pdf or --chart is handed, with
// its arguments as they stand, to amortiva-cli-draw, the same command line built with the report
// and the charts (Qt Gui, Widgets, Charts, Svg, Print Support), installed in
// libexec/amortiva beside the bin folder.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace amortiva {

// True when `args` ask for a drawn output (--pdf or --chart) or a workbook (--format xlsx) and
// parse; a run that does not parse stays with the command line, which says what is wrong.
bool asksForDrawing(const std::vector<std::string>& args);

// The drawing program for the program at `self` (its own path): `relative` from its folder, as
// installed, or else beside it, as built; empty when neither is there.
std::string drawingProgram(const std::string& self, const std::string& relative);

// Replaces this process with the drawing program at `program`, with `argv` (null-terminated) as
// its arguments. Returns only when that fails, kExitFailure, after telling `err` why.
int runDrawingProgram(const std::string& program, char** argv, std::ostream& err);

} // namespace amortiva
