#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "authority.hpp"
#include "command.hpp"
#include "service.hpp"

namespace velorane {

// Routes a page command to its service under the permission set. Read-only after
// construction, so any number of threads may classify and dispatch at once. The authority
// must outlive the router.
class CommandRouter {
 public:
  // NotFound also covers a granted command that no registered service implements;
  // the error text tells the two apart.
  enum class Route { NotFound, Refused, MainThread, Worker };

  CommandRouter(std::vector<std::shared_ptr<HostService>> services, const CommandAuthority& acl);

  // Decides where a request goes without running it; on NotFound and Refused, *error (when
  // given) receives the text to answer:
  //   not a "plugin:<service>|<command>" name  -> "Command <name> not found"
  //   refused by the permission set            -> "Command <key> not allowed by ACL"
  //   granted but no service of that name      -> "Command <key> is not implemented by this shell"
  Route classify(const CommandRequest& req, std::string* error) const;

  // classify, then run the service. Never throws: a service's exception or its
  // kUnknownCommand answer become failure texts.
  CommandResult dispatch(const CommandRequest& req) const;

 private:
  HostService* serviceFor(const std::string& name) const;

  std::map<std::string, std::shared_ptr<HostService>> services_;
  const CommandAuthority& acl_;
};

std::string notImplementedText(const std::string& key);

}  // namespace velorane
