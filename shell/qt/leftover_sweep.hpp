#pragma once

namespace velorane {

struct AppDirs;

// Removes, on a worker thread (the start does not wait for it), the temporary files that
// writes in pieces cut short by a hard stop left in the file scope's folders
// (leftover_temporaries.hpp), and tells on the error stream what it removed.
void startLeftoverSweep(const AppDirs& dirs);

}  // namespace velorane
