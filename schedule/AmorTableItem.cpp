// Row data, delimited lines and the sort compare of the schedule table.
#include "schedule/AmorTableItem.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
// Cuts cell texts into fixed-size rows, writes a row as one delimited line, and orders two rows by
// a column. Sorting works from the displayed texts: MyCompare has keyOf read each cell back into a
// blank, a value or a text, and falls back on compareText when the keys do not decide. The
// constructor fills its cells through setItem, so both ways of loading a row cut alike.
constexpr char kBlank[] = "               "; // 15 spaces

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// What a cell holds, as far as ordering goes.
struct CellKey {
    // The order of these names is the sort order, since MyCompare compares kinds with <.
    enum Kind { Blank, Value, Text } kind = Text;
    double value = 0; // a date as CCYYMMDD
};

CellKey keyOf(const char* cell) {
    const char* first = cell;
    while (*first == ' ')
        ++first;
    const char* last = first + std::strlen(first);
    while (last > first && last[-1] == ' ')
        --last;
    CellKey key;
    if (first == last) {
        key.kind = CellKey::Blank;
        return key;
    }
    // "MM/DD/CCYY"
    if (last - first == 10 && first[2] == '/' && first[5] == '/') {
        bool digits = true;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
            digits = digits && isDigit(first[i]);
        if (digits) {
            auto number = [first](int at, int length) {
                int n = 0;
                for (int i = at; i < at + length; ++i)
                    n = n * 10 + (first[i] - '0');
                return n;
            };
            key.kind = CellKey::Value;
            // Year, month and day are weighted so that numeric order is date order: "03/15/2024"
            // gives 2024 * 10000 + 3 * 100 + 15 = 20240315.
            key.value = double(number(6, 4)) * 10000 + number(0, 2) * 100 + number(3, 2);
            return key;
        }
    }
    // The whole trimmed text must be the number: from_chars reads "." whatever the locale.
    double value = 0;
    // A partial match such as "12 months" stays text because `end` stops short of `last`. NaN is
    // refused too, as it compares unequal to itself and would upset the sort.
    const auto [end, error] = std::from_chars(first, last, value);
    if (error == std::errc() && end == last && !std::isnan(value)) {
        key.kind = CellKey::Value;
        key.value = value;
    }
    return key;
}

int compareText(const char* a, const char* b) {
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    auto fold = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : int(c); };
    for (;; ++x, ++y) {
        int cx = fold(*x), cy = fold(*y);
        if (cx != cy || cx == 0)
            return cx - cy;
    }
}

} // namespace

AmorTableItem::AmorTableItem(std::uint32_t lvl, bool super, bool isExpanded, CellBuffer* texts)
    : level(lvl), superItem(super), expanded(isExpanded) {
    // The copy includes the terminator, 16 bytes in a 20-byte cell.
    std::memcpy(texts[super ? kPaymentNumber : kYear], kBlank, sizeof kBlank);
    setItem(texts);
}

void AmorTableItem::setItem(const CellBuffer* texts) {
    // The buffers whole, each then ended at its last byte: no text is read past it.
    std::memcpy(cells, texts, sizeof cells);
    for (CellBuffer& cell : cells)
        cell[kCellSize - 1] = '\0';
}

void AmorTableItem::cString(std::string& out, const std::int32_t displayOrder[kColumns],
                            char separator, std::uint32_t visibleMask) const {
    const char* yearCell = superItem ? "" : cells[kYear];
    // Every cell holds at most kCellSize - 1 characters: the line fits, spaces left out as they go.
    char line[kColumns * kCellSize + 1];
    char* at = line;
    auto put = [&at](const char* text) {
        // Figures are padded on the left only: past the padding, a text without a space is
        // copied whole.
        while (*text == ' ')
            ++text;
        const std::size_t length = std::strlen(text);
        if (!std::memchr(text, ' ', length)) {
            std::memcpy(at, text, length);
            at += length;
            return;
        }
        for (; *text; ++text)
            if (*text != ' ')
                *at++ = *text;
    };
    for (int position = 3; position < kColumns; ++position) {
        const std::int32_t column = displayOrder[position];
        const bool shown = column >= 2 && column < kColumns && (visibleMask >> column & 1u);
        put(shown ? cells[column - 2] : yearCell);
        if (position != kColumns - 1 && shown && separator != ' ')
            *at++ = separator;
    }
    *at++ = '\n';
    out.append(line, std::size_t(at - line));
}

int AmorTableItem::MyCompare(const AmorTableItem& a, const AmorTableItem& b, std::int32_t column) {
    const int k = column - 2;
    if (k < 0 || k >= kCells)
        return 0;
    const CellKey x = keyOf(a.cells[k]), y = keyOf(b.cells[k]);
    if (x.kind == CellKey::Value && y.kind == CellKey::Value && x.value != y.value)
        return x.value < y.value ? -1 : 1;
    // A blank cell comes first, then figures and dates, then other texts.
    if (x.kind != y.kind)
        return x.kind < y.kind ? -1 : 1;
    // Equal values also land here, so "1.5" and "1.50" still get a fixed order.
    return compareText(a.cells[k], b.cells[k]);
}
