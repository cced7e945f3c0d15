#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "service.hpp"

namespace velorane {

// Collects the host services in registration order. Registering a second service under a
// name already present replaces the first one in place: the new service takes the old
// one's position, so the order of page scripts stays that of the first registrations.
class AppBuilder {
 public:
  void registerService(std::unique_ptr<HostService> service);
  const std::vector<std::shared_ptr<HostService>>& services() const { return services_; }
  HostService* find(std::string_view name) const;
  // The non-empty page scripts, in service order.
  std::vector<std::string> pageScripts() const;

 private:
  std::vector<std::shared_ptr<HostService>> services_;
};

}  // namespace velorane
