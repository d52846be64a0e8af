// Page setup and printing of the loan report.
#include "window/AmortivaWindow.h"

void AmortivaWindow::SetupPage() {}

void AmortivaWindow::PrintLoan() {}
