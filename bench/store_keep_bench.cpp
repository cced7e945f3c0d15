// What a start costs on a profile's record stores before the engine opens them, and what the copy
// kept of each store costs the disk (store_logs.hpp, store_keeper.hpp).
//
//   velorane-store-keep-bench <profile folder>
//
// The profile is changed (its logs repaired, its copies made): give it a copy. Prints the time of
// the log repair, of the copy at a start and of its confirmation once the page has read the store,
// then the store's size, what the copy holds of its own (files with no other name: the copies of
// the logs, the MANIFEST and CURRENT) and the most it can hold (the store's size at that start,
// once the engine has replaced every table the copy links to).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "store_folders.hpp"
#include "store_keeper.hpp"
#include "store_logs.hpp"

namespace fs = std::filesystem;
using velorane::KeepReport;

namespace {

std::int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

template <typename Work>
double timedMs(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

struct Sizes {
  std::uintmax_t all = 0;   // every file
  std::uintmax_t own = 0;   // files that have no other name
  std::uintmax_t files = 0;
};

Sizes sizesUnder(const fs::path& folder) {
  Sizes sizes;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const std::uintmax_t size = it->file_size(error);
    sizes.all += size;
    sizes.files += 1;
    if (fs::hard_link_count(it->path(), error) == 1) sizes.own += size;
  }
  return sizes;
}

double mib(std::uintmax_t bytes) { return double(bytes) / (1024.0 * 1024.0); }

void printLines(const KeepReport& report) {
  for (const std::string& line : report.lines) std::printf("  %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <profile folder (a copy: it is changed)>\n", argv[0]);
    return 2;
  }
  const fs::path profile = fs::absolute(argv[1]);
  const std::vector<fs::path> stores = velorane::storeFolders(profile);
  if (stores.empty()) {
    std::fprintf(stderr, "no record store under %s/IndexedDB\n", profile.string().c_str());
    return 2;
  }
  for (const fs::path& store : stores) {
    const Sizes size = sizesUnder(store);
    std::printf("store %s: %ju files, %.1f MiB\n", store.filename().string().c_str(), size.files, mib(size.all));
  }
  velorane::StoreLogsReport repairs;
  const double repairMs = timedMs([&] { repairs = velorane::repairStoreLogs(profile, nowMs()); });
  std::printf("log repair: %.1f ms (%zu stores cut)\n", repairMs, repairs.repaired.size());

  for (int start = 1; start <= 2; ++start) {
    velorane::StoreKeeper keeper(profile);
    KeepReport kept;
    const double copyMs = timedMs([&] { kept = keeper.atStart(nowMs(), {}); });
    printLines(kept);
    for (const fs::path& store : stores) {
      const std::string origin = store.stem().string();
      const Sizes copy = sizesUnder(profile / "IndexedDB" / (origin + ".kept-new"));
      const Sizes before = sizesUnder(profile / "IndexedDB" / (origin + ".kept"));
      std::printf("start %d: copy made in %.1f ms: %ju files, %.1f MiB of its own (copied), at most %.1f MiB (the store's size)%s\n",
                  start, copyMs, copy.files, mib(copy.own), mib(copy.all),
                  before.files > 0 ? ", beside the copy of the start before" : "");
    }
    const double confirmMs = timedMs([&] { kept = keeper.confirmRead(nowMs()); });
    printLines(kept);
    std::printf("start %d: the copy confirmed in %.1f ms\n", start, confirmMs);
  }
  return 0;
}
