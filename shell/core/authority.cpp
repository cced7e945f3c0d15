#include "authority.hpp"

namespace velorane {

CommandAuthority::~CommandAuthority() = default;
PathScope::~PathScope() = default;

}  // namespace velorane
