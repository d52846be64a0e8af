// A folder only this user can reach, for the single launch's socket and lock file and for the
// runtime files Qt keeps. A folder another user can reach would let that user take over what goes
// there, so there is no shared fallback such as /tmp: without a private folder there is none.
#pragma once

#include <QtCore/QString>

namespace amortiva {

// $XDG_RUNTIME_DIR when it is a folder of the user's that no one else may use (no access for
// group or others, not a link), else the folder "amortiva" in the user's cache folder
// ($XDG_CACHE_HOME, or ~/.cache), created with mode 0700 and checked the same way. Empty when
// neither can be had.
QString privateRuntimeFolder();

} // namespace amortiva
