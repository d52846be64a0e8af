// Text forms of schedule cells and of the other figures the program shows. Amounts are "%15.3f"
// (right-aligned in 15 characters, three decimals), which keeps text order equal to numeric
// order. An amount whose fixed form would not fit the 19 characters of a cell (10^15 and above,
// -10^14 and below) is written in scientific form with eight decimals instead, e.g.
// "1.23456789e+15", so it stays visible and exact to nine digits.
//
// Every text here has "." as its decimal point whatever the process locale, and a value that
// rounds to zero at the decimals shown is written without a sign: "0.000", never "-0.000".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

class CDate;

namespace amortiva {

// Writes the date cell, "MM/DD/CCYY" left-aligned in 15 characters, into `out` (at least 16
// bytes) and returns its length.
std::size_t formatDate(char* out, const CDate& date);

// Writes the cell text of `value` into `out` (at least 20 bytes) and returns its length.
std::size_t formatAmount(char* out, double value);

// Decimals shown: an annual rate, in percent, with six; an amount with three.
constexpr int kRateDecimals = 6;
constexpr int kAmountDecimals = 3;

// Writes `value` right-aligned in `width` characters with `decimals` decimals, like "%*.*f",
// into `out` of `size` bytes, falling back to the scientific form when it would not fit.
std::size_t formatFixed(char* out, std::size_t size, double value, int width, int decimals);

// `value` with `decimals` decimals and no padding ("%.*f" in the C locale, without "-0").
std::string fixedText(double value, int decimals);

// Whether `value` shows as something other than zero with `decimals` decimals (0.0004 does not,
// 0.0005 does). Capitalized interest is named, in a row's tooltip, the summary and the report,
// only then.
bool showsNonZero(double value, int decimals = 3);

// `value` with `decimals` decimals, left-aligned and padded with spaces to `width` ("%-*.*f");
// a value whose fixed form would be longer than a cell's 19 characters takes the cells'
// scientific form with eight decimals instead ("8.33333333e+16").
std::string leftFixedText(double value, int width, int decimals);

// The amount text `cell` with a ',' between each group of three digits of its whole part, for
// showing on screen: "   1234567.890" becomes " 1,234,567.890". Leading spaces give way to the
// commas, so a right-aligned text stays right-aligned where its padding allows. A text that is no
// plain fixed-point amount (scientific, "nan", empty, words) comes back unchanged.
std::string groupedAmount(std::string_view cell);

} // namespace amortiva
