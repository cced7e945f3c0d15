#include "service.hpp"

namespace velorane {

HostService::~HostService() = default;

}  // namespace velorane
