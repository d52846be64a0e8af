// AmorTableItem: one row of the schedule as plain data (14 cell texts, outline level, year-row
// flag, expanded flag), its delimited line for export and the clipboard, and the compare the
// table sorts with. The Qt table view reads these rows directly.
#pragma once

#include <cstdint>
#include <string>

class AmorTableItem {
public:
    static constexpr int kCells = 14;
    static constexpr int kCellSize = 20; // 19 characters and the terminator
    static constexpr int kColumns = 16;  // cell k is shown in column k + 2
    using CellBuffer = char[kCellSize];

    // Cells, by index.
    enum Cell {
        kYear = 0,
        kPaymentNumber,
        kDate,
        kBeginningBalance,
        kPayment,
        kCumulPayment,
        kAccruedInterest,
        kInterestPaid,
        kCumulInterestPaid,
        kPrincipalPaid,
        kCumulPrincipalPaid,
        kInterestDue,
        kPrincipalDue,
        kEndingBalance
    };

    // Blanks one cell of the caller's array with 15 spaces (the "Pmt.#" cell of a year row,
    // the "Year" cell of a payment row; the caller's buffer keeps the blank), then copies the
    // 14 texts.
    AmorTableItem(std::uint32_t level, bool superItem, bool expanded, CellBuffer* texts);
    AmorTableItem() = default;

    // Copies 14 texts into the row's cells; each is cut to 19 characters.
    void setItem(const CellBuffer* texts);

    const char* cell(int k) const { return cells[k]; }
    bool isSuperItem() const { return superItem; }

    // Appends this row's line to `out`: the cells of the columns at display positions 3 to 15,
    // hidden columns (bit clear in `visibleMask`) contributing nothing, `separator` after each
    // shown field but the one at position 15, then "\n"; finally every space is removed.
    void cString(std::string& out, const std::int32_t displayOrder[kColumns], char separator,
                 std::uint32_t visibleMask) const;

    // Sort compare for a column (2..15) by what the cells mean: dates ("MM/DD/CCYY") by day,
    // figures (fixed or scientific, "." as the decimal point) by value, a blank cell before any
    // other; cells that are neither, and ties, by their texts compared byte-wise with ASCII
    // capitals folded to lower case. Negative, zero or positive.
    static int MyCompare(const AmorTableItem& a, const AmorTableItem& b, std::int32_t column);

    // Beside the cells, and so in no export line: the annual rate in effect, "%11.6f" percent
    // (payment rows of a solved schedule, blank otherwise), and the RowMark bits
    // (engine/StructuredSchedule.h) of what changes at the row; a year row's are those of its
    // payments together.
    char rate[kCellSize] = {};
    std::uint8_t marks = 0;
    // The interest the payment did not cover and that joined the principal (a year row: the
    // year's), at full precision.
    double capitalized = 0;

    std::uint32_t level = 0; // 0 for a year row, 1 for a payment row
    bool superItem = false;  // true for year rows
    bool expanded = false;
    char cells[kCells][kCellSize] = {};
};
