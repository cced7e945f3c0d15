#pragma once

#include <string>

namespace velorane {

// The start-up steps whose failures end the process with exit code 101 and one report
// on standard error (a windowed program shows no message box for them).
enum class StartupStep {
  Building,        // event loop and core services: "erreur pendant le démarrage de VELORANE: <error>"
  CreatingWindow,  // main window and web view: "Failed to setup app: <error>"
  Running,         // start-up is over; Qt's own messages take their normal course
};

// Qt reports some failures (no display, no platform plugin, a missing web engine
// process) only as a fatal message followed by abort(). While start-up runs, this
// handler turns such a message into the report of the current step and exits with
// 101; other messages go on to Qt's default output.
void installStartupMessageHandler();
// `file` and `line` name the step in the report, as failStartup does.
void enterStartupStep(StartupStep step, const char* file = nullptr, int line = 0);

// Writes "<report>" and the failing step's source location to standard error and
// ends the process with 101.
[[noreturn]] void failStartup(const std::string& report, const char* file, int line);

// The reports of the failure table.
std::string buildFailureReport(const std::string& error);
std::string setupFailureReport(const std::string& error);

}  // namespace velorane

#define VELORANE_FAIL_STARTUP(report) ::velorane::failStartup((report), __FILE__, __LINE__)
#define VELORANE_STARTUP_STEP(step) ::velorane::enterStartupStep((step), __FILE__, __LINE__)
