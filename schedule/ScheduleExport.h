// The one walk over schedule rows, and the delimited text lines (AmorTableItem::cString) it builds
// for the file export, the clipboard copy and amortiva-cli's csv and tsv; the printed report walks
// its rows through it too, so that none of them can drift apart. Qt-free: it sees rows through a
// callback and hands the text on in chunks.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "schedule/AmorTableItem.h"

namespace amortiva {

// Hands rows first..last (indices, both included) to `visit(index, row)` in order, skipping the
// indices `rowAt` answers null for. False, and the walk ends there, when `visit` answers false.
template <class RowAtFn, class Visit>
bool walkScheduleRows(std::int64_t first, std::int64_t last, RowAtFn&& rowAt, Visit&& visit) {
    for (std::int64_t i = first; i <= last; ++i)
        if (const AmorTableItem* row = rowAt(i))
            if (!visit(i, *row))
                return false;
    return true;
}

// How every line of one walk is laid out.
struct LineFormat {
    std::int32_t displayOrder[AmorTableItem::kColumns] = {}; // column index per display position
    char separator = '\t';
    std::uint32_t visibleMask = 0; // bit c set when column c is shown
};

// The titles of the table's 16 columns, by column index.
// clang-format off
inline constexpr const char* kColumnTitles[AmorTableItem::kColumns] = {
    "", "", "Year", "Pmt.#", "Date", "Beginning Bal.", "Payment", "Cumul. Pmt.", "Accrued Int.",
    "Interest Paid", "Cumul. Int. Paid", "Principal Paid", "Cumul. Pr. Paid", "Interest Due",
    "Principal Due", "Ending Bal."};
// clang-format on

// The line of column titles that heads an export when asked for: the titles of the columns the
// rows' lines hold, in the same places, with the same separators, then "\n". Titles keep their
// spaces; none holds a separator.
inline std::string headerLine(const LineFormat& format) {
    std::string line;
    for (int position = 3; position < AmorTableItem::kColumns; ++position) {
        const std::int32_t column = format.displayOrder[position];
        const bool shown =
            column >= 2 && column < AmorTableItem::kColumns && (format.visibleMask >> column & 1u);
        if (!shown)
            continue;
        line += kColumnTitles[column];
        if (position != AmorTableItem::kColumns - 1)
            line += format.separator;
    }
    line += '\n';
    return line;
}

// ',' for the comma-delimited export format ('MFec'), tab for any other.
char separatorFor(std::uint32_t format);

// Row i of a walk, 0 <= i < count; null rows are skipped.
using RowAt = std::function<const AmorTableItem*(std::int32_t)>;
// Takes the next piece of text; false stops the walk.
using TextSink = std::function<bool(std::string_view)>;

// Text is handed on once this much has gathered, so an export of any length holds little memory.
inline constexpr std::size_t kLineChunkBytes = 64 * 1024;

// Builds the lines of rows 0..count-1 in order and passes them to `sink` in chunks of whole lines.
// False when the sink stopped the walk.
bool writeScheduleLines(std::int32_t count, const RowAt& rowAt, const LineFormat& format,
                        const TextSink& sink);

// The lines of rows 0..count-1 as one text.
std::string scheduleLines(std::int32_t count, const RowAt& rowAt, const LineFormat& format);

} // namespace amortiva
