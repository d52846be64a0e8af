// Reading numbers in the program's one notation, "." as the decimal point, whatever locale the
// process runs under (Qt sets the environment's locale for the C library, and a comma-decimal
// one would make strtod stop at the point). Entries, documents and the command line read here.
#pragma once

namespace amortiva {

// As strtod in the "C" locale: leading white space skipped, an optional sign, decimal digits
// with one '.', an exponent, hexadecimal, "inf" and "nan" forms; conversion stops at the first
// character that does not fit, and `end` (when given) points there. 0 when nothing fits, with
// `end` at `text`. Out of range: HUGE_VAL with its sign, or the nearest value toward 0.
double readDecimal(const char* text, const char** end = nullptr);

// As strtol in base 10 in the "C" locale; beyond the range of long, its nearest end.
long readWhole(const char* text, const char** end = nullptr);

} // namespace amortiva
