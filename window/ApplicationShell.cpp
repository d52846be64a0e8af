// The running application's shell, and the cascade position every document window shares.
#include "window/ApplicationShell.h"

#include <QtCore/QCoreApplication>

namespace amortiva {

ApplicationShell* ApplicationShell::instance() {
    return dynamic_cast<ApplicationShell*>(QCoreApplication::instance());
}

QPoint& ApplicationShell::cascadePosition() {
    static QPoint position = kCascadeStart;
    return position;
}

} // namespace amortiva
