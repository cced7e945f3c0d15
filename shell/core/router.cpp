#include "router.hpp"

#include <exception>

namespace velorane {

std::string notImplementedText(const std::string& key) {
  return "Command " + key + " is not implemented by this shell";
}

CommandRouter::CommandRouter(std::vector<std::shared_ptr<HostService>> services,
                             const CommandAuthority& acl)
    : acl_(acl) {
  for (auto& s : services) {
    if (!s) continue;
    std::string name = s->name();
    services_.emplace(std::move(name), std::move(s));  // the first of a name wins
  }
}

HostService* CommandRouter::serviceFor(const std::string& name) const {
  auto it = services_.find(name);
  return it == services_.end() ? nullptr : it->second.get();
}

CommandRouter::Route CommandRouter::classify(const CommandRequest& req, std::string* error) const {
  auto fail = [error](Route route, std::string text) {
    if (error != nullptr) *error = std::move(text);
    return route;
  };
  std::optional<CommandName> name = parseCommandName(req.name);
  if (!name) return fail(Route::NotFound, "Command " + req.name + " not found");
  if (std::optional<std::string> refusal = acl_.checkCommand(name->key, req.caller)) {
    return fail(Route::Refused, *refusal);
  }
  HostService* service = serviceFor(name->service);
  if (service == nullptr) return fail(Route::NotFound, notImplementedText(name->key));
  return service->runsOnMainThread(name->command) ? Route::MainThread : Route::Worker;
}

CommandResult CommandRouter::dispatch(const CommandRequest& req) const {
  std::string error;
  Route route = classify(req, &error);
  if (route == Route::NotFound || route == Route::Refused) return CommandResult::failure(error);
  std::optional<CommandName> name = parseCommandName(req.name);
  HostService* service = serviceFor(name->service);
  try {
    CommandResult result = service->handle(name->command, req);
    if (!result.ok && result.error == kUnknownCommand) {
      return CommandResult::failure(notImplementedText(name->key));
    }
    return result;
  } catch (const std::exception& e) {
    return CommandResult::failure("Command " + name->key + " failed: " + e.what());
  } catch (...) {
    return CommandResult::failure("Command " + name->key + " failed");
  }
}

}  // namespace velorane
