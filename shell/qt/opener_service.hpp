#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "service.hpp"

namespace velorane {

// Service "opener": open_url hands an address that the opener scope allows to the
// system's default handler. Its page script is the link opener.
class OpenerService final : public HostService {
 public:
  // nullopt when the address may be opened, otherwise the refusal text.
  using UrlCheck = std::function<std::optional<std::string>(std::string_view)>;
  OpenerService(UrlCheck allowed, std::string pageScript);
  std::string name() const override { return "opener"; }
  std::string pageScript() const override { return pageScript_; }
  bool runsOnMainThread(const std::string&) const override { return true; }
  CommandResult handle(const std::string& command, const CommandRequest& req) override;

 private:
  UrlCheck allowed_;
  std::string pageScript_;
};

}  // namespace velorane
