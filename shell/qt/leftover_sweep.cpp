#include "leftover_sweep.hpp"

#include <QThreadPool>

#include <cstdio>

#include "app_dirs.hpp"
#include "leftover_temporaries.hpp"

namespace velorane {

void startLeftoverSweep(const AppDirs& dirs) {
  std::vector<std::filesystem::path> folders;
  for (const std::filesystem::path& folder : {dirs.appConfig, dirs.appData, dirs.appLocalData, dirs.appCache, dirs.appLog}) {
    if (!folder.empty()) folders.push_back(folder);
  }
  std::vector<std::filesystem::path> skipped = {webViewProfileDir(dirs)};
  QThreadPool::globalInstance()->start([folders = std::move(folders), skipped = std::move(skipped)] {
    const LeftoverSweep sweep = removeLeftoverTemporaries(folders, skipped);
    for (const LeftoverSweep::Removed& r : sweep.removed) {
      std::fprintf(stderr, "velorane: temporary file of a write cut short removed: %s (%llu bytes)\n",
                   r.file.string().c_str(), static_cast<unsigned long long>(r.bytes));
    }
    for (const std::string& failure : sweep.failures) {
      std::fprintf(stderr, "velorane: temporary files not looked for: %s\n", failure.c_str());
    }
    std::fflush(stderr);
  });
}

}  // namespace velorane
