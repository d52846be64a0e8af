// The text table of an analysis model's figures.
#include "schedule/AnalysisFigures.h"

#include <algorithm>
#include <cmath>

#include "schedule/CellFormat.h"

namespace amortiva {

namespace {

std::string padLeft(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

} // namespace

std::string figureValueText(FigureKind kind, double v) {
    if (!std::isfinite(v))
        return "n/a";
    switch (kind) {
    case FigureKind::Amount:
        return fixedText(v, 3);
    case FigureKind::Count:
        return fixedText(v, 0);
    case FigureKind::Percent:
        return fixedText(v * 100, 6) + " %";
    case FigureKind::Flag:
        return v != 0 ? "*" : "";
    }
    return {};
}

std::string analysisText(const std::vector<std::string>& columns,
                         const std::vector<FigureRow>& figures) {
    std::size_t labelWidth = 0;
    std::vector<std::size_t> widths;
    for (const std::string& c : columns)
        widths.push_back(c.size());
    std::vector<std::vector<std::string>> cells;
    for (const FigureRow& f : figures) {
        labelWidth = std::max(labelWidth, f.label.size() + 1);
        std::vector<std::string>& line = cells.emplace_back();
        for (std::size_t k = 0; k < f.values.size() && k < widths.size(); ++k) {
            line.push_back(figureValueText(f.kind, f.values[k]));
            widths[k] = std::max(widths[k], line.back().size());
        }
    }
    std::string text = std::string(labelWidth, ' ');
    for (std::size_t k = 0; k < columns.size(); ++k)
        text += "  " + padLeft(columns[k], widths[k]);
    text += '\n';
    for (std::size_t r = 0; r < figures.size(); ++r) {
        std::string line = figures[r].label + ':';
        line += std::string(labelWidth - line.size(), ' ');
        for (std::size_t k = 0; k < cells[r].size(); ++k)
            line += "  " + padLeft(cells[r][k], widths[k]);
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        text += line + '\n';
    }
    return text;
}

} // namespace amortiva
