// Delimited lines of schedule rows, gathered in chunks for the export file and the clipboard.
#include "schedule/ScheduleExport.h"

#include "codes/CommandCodes.h"

namespace amortiva {

// Every format code but MFec gets a tab.
char separatorFor(std::uint32_t format) {
    return format == code::MFec ? ',' : '\t';
}

// Rows gather in one buffer that goes to the sink once it reaches kLineChunkBytes, so a piece ends
// only after a whole row.
bool writeScheduleLines(std::int32_t count, const RowAt& rowAt, const LineFormat& format,
                        const TextSink& sink) {
    std::string chunk;
    chunk.reserve(kLineChunkBytes + 512);
    // Widening the count before subtracting keeps the last index from overflowing; a count of 0
    // gives -1.
    const bool walked = walkScheduleRows(
        0, std::int64_t(count) - 1, [&rowAt](std::int64_t i) { return rowAt(std::int32_t(i)); },
        [&](std::int64_t, const AmorTableItem& row) {
            row.cString(chunk, format.displayOrder, format.separator, format.visibleMask);
            if (chunk.size() < kLineChunkBytes)
                return true;
            if (!sink(chunk))
                return false;
            chunk.clear();
            return true;
        });
    // Hands over the rows still below the chunk size; after a failed walk they are dropped.
    return walked && (chunk.empty() || sink(chunk));
}

std::string scheduleLines(std::int32_t count, const RowAt& rowAt, const LineFormat& format) {
    std::string text;
    writeScheduleLines(count, rowAt, format, [&text](std::string_view piece) {
        text += piece;
        return true;
    });
    return text;
}

} // namespace amortiva
