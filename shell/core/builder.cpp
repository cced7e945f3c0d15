/*
 * Keeps host services in a vector of shared pointers. Registration, lookup and page-script
 * collection all scan it linearly by name.
 */
#include "builder.hpp"

namespace velorane {

void AppBuilder::registerService(std::unique_ptr<HostService> service) {
  // A null service is ignored.
  if (!service) return;
  std::shared_ptr<HostService> shared(std::move(service));
  const std::string name = shared->name();
  for (auto& existing : services_) {
    if (existing->name() == name) {
      // The replacement takes the earlier position; the old service is released here unless
      // another holder shares it.
      existing = std::move(shared);
      return;
    }
  }
  services_.push_back(std::move(shared));
}

HostService* AppBuilder::find(std::string_view name) const {
  for (const auto& s : services_) {
    if (s->name() == name) return s.get();
  }
  return nullptr;
}

std::vector<std::string> AppBuilder::pageScripts() const {
  std::vector<std::string> scripts;
  for (const auto& s : services_) {
    std::string script = s->pageScript();
    if (!script.empty()) scripts.push_back(std::move(script));
  }
  return scripts;
}

}  // namespace velorane
