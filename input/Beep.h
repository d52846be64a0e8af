// The system beep of the entry controls, sounded when a key or a date is refused. It goes
// through a replaceable hook so that tests can count beeps instead of hearing them.
#pragma once

namespace amortiva {

using BeepHook = void (*)();

// Sounds the beep through the current hook (QApplication::beep unless replaced).
void systemBeep();
// Replaces the hook and returns the previous one; null restores QApplication::beep.
BeepHook setBeepHook(BeepHook hook);

} // namespace amortiva
