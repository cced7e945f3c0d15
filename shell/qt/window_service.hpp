#pragma once

#include <memory>

#include "host_links.hpp"

namespace velorane {

// Service "window" (a core service of the build): the main window's controls and the
// simple queries of the granted default set. Sizes and positions are physical pixels,
// as the page's window module expects. Its page script is the drag-region service.
class WindowService final : public HostService {
 public:
  WindowService(std::shared_ptr<HostLinks> links, std::string pageScript);
  std::string name() const override { return "window"; }
  std::string pageScript() const override { return pageScript_; }
  bool runsOnMainThread(const std::string&) const override { return true; }
  CommandResult handle(const std::string& command, const CommandRequest& req) override;

 private:
  std::shared_ptr<HostLinks> links_;
  std::string pageScript_;
};

// Service "app" (a core service of the build): the application's own queries.
class AppService final : public HostService {
 public:
  AppService(std::string name, std::string version, std::string identifier);
  std::string name() const override { return "app"; }
  bool runsOnMainThread(const std::string&) const override { return true; }
  CommandResult handle(const std::string& command, const CommandRequest& req) override;

 private:
  std::string name_, version_, identifier_;
};

}  // namespace velorane
