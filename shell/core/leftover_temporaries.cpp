#include "leftover_temporaries.hpp"

#include <algorithm>
#include <system_error>

#include "file_io.hpp"

namespace velorane {
namespace fs = std::filesystem;

namespace {

bool sameFolder(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return fs::equivalent(a, b, ec);
}

}  // namespace

LeftoverSweep removeLeftoverTemporaries(const std::vector<fs::path>& folders, const std::vector<fs::path>& skipped,
                                        std::chrono::seconds minAge) {
  LeftoverSweep sweep;
  const auto latest = fs::file_time_type::clock::now() - minAge;
  std::vector<fs::path> seen;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(folder, ec))) continue;
    // The folders may hold one another (the data folder and the local data folder are one on Linux).
    if (std::any_of(seen.begin(), seen.end(), [&folder](const fs::path& s) { return sameFolder(s, folder); })) continue;
    seen.push_back(folder);
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
      sweep.failures.push_back(folder.string() + ": " + ec.message());
      continue;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
      if (ec) {
        sweep.failures.push_back(folder.string() + ": " + ec.message());
        break;
      }
      const fs::directory_entry& entry = *it;
      std::error_code kindError;
      // A linked folder, or a junction, is not entered: what it leads to is not ours to sweep.
      if (isLinkOrReparsePoint(entry.path())) {
        if (entry.is_directory(kindError)) it.disable_recursion_pending();
        continue;
      }
      if (entry.is_directory(kindError)) {
        if (std::any_of(skipped.begin(), skipped.end(), [&entry](const fs::path& s) { return sameFolder(s, entry.path()); })) {
          it.disable_recursion_pending();
        }
        continue;
      }
      if (!isTemporaryName(entry.path().filename().string())) continue;
      if (!entry.is_regular_file(kindError)) continue;
      std::error_code timeError;
      const auto written = entry.last_write_time(timeError);
      if (timeError || written > latest) continue;
      const std::uint64_t bytes = entry.file_size(timeError);
      std::error_code removeError;
      if (fs::remove(entry.path(), removeError)) {
        sweep.removed.push_back({entry.path(), timeError ? 0 : bytes});
      } else if (removeError) {
        sweep.failures.push_back(entry.path().string() + ": " + removeError.message());
      }
    }
  }
  return sweep;
}

}  // namespace velorane
