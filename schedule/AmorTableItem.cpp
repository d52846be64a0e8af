// Row data, delimited lines and the sort compare of the schedule table.
#include "schedule/AmorTableItem.h"

#include <cstring>

namespace {
constexpr char kBlank[] = "               "; // 15 spaces
}

AmorTableItem::AmorTableItem(std::uint32_t lvl, bool super, bool isExpanded, CellBuffer* texts)
    : level(lvl), superItem(super), expanded(isExpanded) {
    std::memcpy(texts[super ? kPaymentNumber : kYear], kBlank, sizeof kBlank);
    setItem(texts);
}

void AmorTableItem::setItem(const CellBuffer* texts) {
    for (int k = 0; k < kCells; ++k) {
        std::strncpy(cells[k], texts[k], kCellSize - 1);
        cells[k][kCellSize - 1] = '\0';
    }
}

void AmorTableItem::cString(std::string& out, const std::int32_t displayOrder[kColumns],
                            char separator, std::uint32_t visibleMask) const {
    const char* yearCell = superItem ? "" : cells[kYear];
    const std::size_t start = out.size();
    for (int position = 3; position < kColumns; ++position) {
        const std::int32_t column = displayOrder[position];
        const bool shown = column >= 2 && column < kColumns && (visibleMask >> column & 1u);
        out += shown ? cells[column - 2] : yearCell;
        if (position != kColumns - 1)
            out += shown ? separator : ' ';
    }
    out += '\n';
    std::size_t keep = start;
    for (std::size_t i = start; i < out.size(); ++i)
        if (out[i] != ' ')
            out[keep++] = out[i];
    out.resize(keep);
}

int AmorTableItem::MyCompare(const AmorTableItem& a, const AmorTableItem& b, std::int32_t column) {
    const int k = column - 2;
    if (k < 0 || k >= kCells)
        return 0;
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a.cells[k]);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b.cells[k]);
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
    for (;; ++x, ++y) {
        int cx = fold(*x), cy = fold(*y);
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}
