#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "authority.hpp"
#include "command.hpp"
#include "service.hpp"

namespace velorane {

class DialogProvider;

// What the host services need from the running application, filled in by the build
// (scope, dialogs) and by the window creation (mainWindow). Read on the main thread.
struct HostLinks {
  QPointer<QWidget> mainWindow;
  PathScope* files = nullptr;
  DialogProvider* dialogs = nullptr;
};

// A path scope that forwards to the context's scope once the context exists: the file
// service is registered before the context is built, and bound to it by the build.
class DeferredPathScope final : public PathScope {
 public:
  void bind(PathScope* target) { target_ = target; }
  PathDecision authorize(const std::filesystem::path& requested,
                         std::optional<BaseFolder> base = std::nullopt) const override;
  std::optional<std::string> grant(const std::filesystem::path& picked) override;

 private:
  PathScope* target_ = nullptr;
};

// A service whose commands finish later (dialogs): handleAsync runs on the main thread
// and calls reply exactly once, possibly after the call has returned.
class AsyncHostService : public HostService {
 public:
  using Reply = std::function<void(CommandResult)>;
  bool runsOnMainThread(const std::string&) const override { return true; }
  virtual void handleAsync(const std::string& command, const CommandRequest& req, Reply reply) = 0;
  // The document that made the calls has gone (a new page load, or its process died).
  virtual void documentEnded() {}
  // Only the bridge calls this service, always through handleAsync.
  CommandResult handle(const std::string& command, const CommandRequest& req) override;
};

// Reads an optional text member of a JSON record: absent or null leaves `out` as it is;
// anything but a text sets `error`.
bool readText(const nlohmann::json& record, const char* key, QString& out, std::string& error);

// The "label" argument of a window command, when given, must name the main window.
std::optional<std::string> checkWindowLabel(const CommandRequest& req);

}  // namespace velorane
