// The shell as the integration tests run it: the same application with scripted
// dialogs instead of the platform's (see scripted_dialogs.hpp). Never shipped.
#include "run_application.hpp"
#include "scripted_dialogs.hpp"

int main() {
  velorane::runApplication(velorane::makeScriptedDialogsFromEnvironment);
}
