/*
 * Defines the out-of-line destructors of the two check interfaces and maps a base folder's option
 * text to its enum value.
 */
#include "authority.hpp"

namespace velorane {

CommandAuthority::~CommandAuthority() = default;
PathScope::~PathScope() = default;

// Matching is exact and case-sensitive; any other text, the empty one included, gives nullopt.
std::optional<BaseFolder> baseFolderNamed(std::string_view name) {
  if (name == "AppConfig") return BaseFolder::AppConfig;
  if (name == "AppData") return BaseFolder::AppData;
  if (name == "AppLocalData") return BaseFolder::AppLocalData;
  if (name == "AppCache") return BaseFolder::AppCache;
  if (name == "AppLog") return BaseFolder::AppLog;
  return std::nullopt;
}

}  // namespace velorane
