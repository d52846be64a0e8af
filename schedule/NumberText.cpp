// The "C" locale's strtod and strtol, through a locale object of their own so that the process
// locale never applies.
#include "schedule/NumberText.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace amortiva {

namespace {

locale_t cLocale() {
    // Made once and kept for the life of the process; "C" always exists.
    static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

} // namespace

double readDecimal(const char* text, const char** end) {
    char* stop = nullptr;
    const double value = ::strtod_l(text, &stop, cLocale());
    if (end)
        *end = stop;
    return value;
}

long readWhole(const char* text, const char** end) {
    char* stop = nullptr;
    const long value = ::strtol_l(text, &stop, 10, cLocale());
    if (end)
        *end = stop;
    return value;
}

} // namespace amortiva
