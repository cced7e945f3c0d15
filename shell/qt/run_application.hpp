#pragma once

#include "dialogs.hpp"

namespace velorane {

// The program's main body: runs the application once with the platform's dialogs.
void shellMain();

// Assembles, builds and runs the application; the process ends with the event loop
// (0 once the main window has closed, 101 after a start-up failure).
[[noreturn]] void runApplication(const DialogProviderFactory& makeDialogs);

}  // namespace velorane
