#include "run_application.hpp"

int main() {
  velorane::shellMain();
  return 0;  // not reached: the process ends with the event loop
}
