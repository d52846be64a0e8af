// The beep hook; the default is the platform's beep.
#include "input/Beep.h"

#include <QtWidgets/QApplication>

namespace amortiva {

namespace {

void platformBeep() {
    QApplication::beep();
}

BeepHook currentHook = platformBeep;

} // namespace

void systemBeep() {
    currentHook();
}

BeepHook setBeepHook(BeepHook hook) {
    BeepHook previous = currentHook;
    currentHook = hook ? hook : platformBeep;
    return previous;
}

} // namespace amortiva
