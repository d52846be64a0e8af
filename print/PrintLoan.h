// How "Print…" turns the printer the print dialog confirmed into the destination of the run: a
// PDF file written through a temporary file when the user prints to a file, else the printer
// itself. The maker is replaceable so that tests can stand in a printer that fails mid-run.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>

#include "print/PrintDestination.h"

class QPrinter;

namespace amortiva {

// Null, with the reason in `error`, when there is nowhere to print to.
using PrintDestinationMaker = std::function<std::unique_ptr<PrintDestination>(
    QPrinter& printer, const QString& title, QString& error)>;

std::unique_ptr<PrintDestination> makePrintDestination(QPrinter& printer, const QString& title,
                                                       QString& error);

// The maker "Print…" uses; makePrintDestination unless replaced.
PrintDestinationMaker& printDestinationMaker();

} // namespace amortiva
