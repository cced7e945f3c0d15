#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_dirs.hpp"
#include "core/authority.hpp"
#include "core/command.hpp"
#include "file_scope.hpp"
#include "glob.hpp"

namespace velorane {

enum class ExecutionContext { Local, Remote };

// One grant of one command. Every grant of this program is local-only with the window
// pattern "main"; the compiled pattern is shared by all of them.
struct CommandGrant {
  ExecutionContext context = ExecutionContext::Local;
  std::shared_ptr<const GlobPattern> window;
};

// The file service's global scope: the 15 allow patterns, in order.
const std::vector<std::string>& fsScopeAllowPatterns();
// Its deny patterns on the given platform. "$APPLOCALDATA/EBWebView/**" is denied on every
// platform (the web view profile lives there on Linux too); Linux adds the engine's own
// data files under $APPLOCALDATA.
std::vector<std::string> fsScopeDenyPatterns(Platform platform);
// The link opener's global scope: "mailto:*", "tel:*", "http://*", "https://*".
const std::vector<std::string>& openerScopeAllowUrls();

// Whether "plugin:opener|open_url" may open this address. The scheme is compared without
// regard to case. Also refused: an address that is not well-formed UTF-8 or holds any
// Unicode control, space, separator or formatting character; one with nothing after the
// scheme (for web addresses: no host, or an empty one behind a user part or a port); a mail
// address with an "attach" or "attachment" field anywhere (after a "?" or a "&", encoded
// or not), which would have the mail program attach a file of this computer.
bool openerUrlAllowed(std::string_view url);
// nullopt, or the refusal text naming the address.
std::optional<std::string> checkOpenerUrl(std::string_view url);

// The resolved permission set of the main window, compiled in: 117 allowed command keys
// carrying 152 grants (some commands are granted two or three times by overlapping
// permissions; identical grants act as one), an empty deny table, and the global scopes.
// Read-only once built, so it needs no lock.
class PermissionSet : public CommandAuthority {
 public:
  explicit PermissionSet(Platform platform = hostPlatform());

  // nullopt when allowed; otherwise "Command <key> not allowed by ACL".
  std::optional<std::string> checkCommand(const std::string& key,
                                          const Caller& caller) const override;

  std::size_t allowedCount() const { return allowed_.size(); }
  std::size_t grantCount() const;
  std::size_t deniedCount() const { return denied_.size(); }
  std::vector<std::string> allowedKeys() const;  // sorted
  const std::vector<CommandGrant>* grantsFor(std::string_view key) const;

  const std::vector<std::string>& fsAllowPatterns() const { return fsScopeAllowPatterns(); }
  const std::vector<std::string>& fsDenyPatterns() const { return fsDeny_; }
  const std::vector<std::string>& openerAllowUrls() const { return openerScopeAllowUrls(); }

 private:
  std::map<std::string, std::vector<CommandGrant>, std::less<>> allowed_;
  std::map<std::string, std::vector<CommandGrant>, std::less<>> denied_;
  std::vector<std::string> fsDeny_;
};

}  // namespace velorane
