// The about window, the help command and the preferences window.
#include "app/AmortivaApp.h"
#include "window/AmortivaWindow.h"

void AmortivaApp::AboutRequested() {}

void AmortivaApp::PreferenceSettings(const QRect&) {}

void AmortivaWindow::HelpTopics() {}
