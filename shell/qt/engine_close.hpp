#pragma once

#include <filesystem>
#include <functional>

namespace velorane {

// Runs the event loop until the web engine has done its close-time work on the record stores
// of the profile (store_activity.hpp: at work while the process uses the processor or the store
// folders change, within a bound), or until `stop` answers true. Call with the page gone and
// the profile still there.
void waitForEngineClose(const std::filesystem::path& profileDir, const std::function<bool()>& stop);

// Before this process's engine opens the profile: runs the event loop while a run of the
// program that is still closing holds one of its stores (its engine would refuse this one the
// store), at most as long as that close may last, or until `stop` answers true. `waiting` is
// called once when it does wait, before the event loop runs.
void waitForEarlierRun(const std::filesystem::path& profileDir, const std::function<bool()>& stop,
                       const std::function<void()>& waiting);

}  // namespace velorane
