#pragma once

#include <string>
#include <vector>

#include "store_keeper.hpp"
#include "store_logs.hpp"

namespace velorane {

// What the shop's user is told of the start's work on the record stores, in French: a repair
// that cost records which had passed their checks (store_logs.hpp), and a store the engine
// started anew (store_keeper.hpp). A cut of a damaged end alone is not told: with the store put
// on the disk before each commit, it only drops what was never acknowledged. French typography:
// a no-break space before ":" and ";" and inside « », so that a line never starts with them.
struct StoreNotice {
  std::string title;  // UTF-8
  std::string text;
};

std::vector<StoreNotice> storeNotices(const StoreLogsReport& repairs, const KeepReport& kept);

// "18/12/2026 à 10:31", in local time.
std::string noticeTime(std::int64_t epochMs);

}  // namespace velorane
