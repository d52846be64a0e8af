// The figures an analysis model gives, as a plain list a generic view, the report and the command
// line all show: a label, what kind of number it is, and one value per column (keep and new, or
// one per compared loan). Qt-free.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace amortiva {

// The models of the Analysis tab, in the tab's order, and none.
enum class AnalysisModel : std::int32_t {
    None,
    Comparison,
    Refinancing,
    Consolidation,
    ExtraPayment
};

enum class FigureKind {
    Amount,  // currency units, three decimals
    Count,   // a whole number (payments, months)
    Percent, // an annual rate as a fraction, shown in percent with six decimals
    Flag,    // 1 marks the column it stands in, 0 the others
};

struct FigureRow {
    std::string label;     // "Total interest"
    const char* json = ""; // "totalInterest"
    FigureKind kind = FigureKind::Amount;
    std::vector<double> values; // one per column; NaN where the figure does not exist
};

// A value as the text table shows it: three decimals for an amount, a whole number, a percent
// with six decimals and " %", "*" for a marked flag; "n/a" for NaN.
std::string figureValueText(FigureKind kind, double value);

// The figures as a text table: a line of the column titles, then one line per figure, the
// label in the first column and each value right-aligned in a column of its own ("." as the
// decimal point; "n/a" for NaN; "*" for a marked flag).
std::string analysisText(const std::vector<std::string>& columns,
                         const std::vector<FigureRow>& figures);

} // namespace amortiva
