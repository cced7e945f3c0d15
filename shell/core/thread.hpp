#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace velorane {

inline constexpr std::size_t kContextThreadStackBytes = 8u * 1024u * 1024u;  // 8,388,608

// Runs fn on a new thread with a stack of stackBytes (rounded up to whole pages) and the
// given name (cut to the 15 bytes Linux allows), and waits for it to end.
// Returns the system's error text when the thread cannot be started (fn did not run);
// nullopt once fn has run. An exception leaving fn is carried over and rethrown here,
// on the calling thread, after the join.
std::optional<std::string> runOnThreadWithStack(const char* name, std::size_t stackBytes,
                                                std::function<void()> fn);

}  // namespace velorane
