#pragma once

#include <cstdint>
#include <optional>

#include "bytes.hpp"

namespace velorane {

// When the shop's last operation read back from a log was made, for the user: the store's records
// carry no time of their own, but the interface's records carry their dates (a sale's, a
// movement's, a journal entry's, the moment a record was last changed), which the web engine
// writes in the structured-clone form of its script engine: a property's name as a one-byte
// string ('"', its length, its letters) followed by a date ('D' and the milliseconds since 1970 as
// a little-endian double).
//
// The latest such date in a record, among those that are not after `notAfterMs` (the log's last
// write: no operation was written later) and are not deadlines (a property whose name holds "due":
// a debt's due date is set ahead of time, not when it was written).
std::optional<std::int64_t> latestOperationTime(const Bytes& record, std::int64_t notAfterMs);

}  // namespace velorane
