#pragma once

#include <filesystem>
#include <functional>

namespace velorane {

// Runs the event loop until the web engine has done its close-time work on the record stores
// of the profile (store_activity.hpp: at work while the process uses the processor or the store
// folders change, within a bound), or until `stop` answers true. Call with the page gone and
// the profile still there.
void waitForEngineClose(const std::filesystem::path& profileDir, const std::function<bool()>& stop);

}  // namespace velorane
