#pragma once

#include <string>

#include "command.hpp"

namespace velorane {

// The text a service answers for a command it does not implement; the router turns it
// into "Command <key> is not implemented by this shell".
inline constexpr const char* kUnknownCommand = "unknown command";

// A named host service ("dialog", "fs", "opener", "window"...). handle() may be called from
// several worker threads at once, so implementations keep their state thread-safe.
class HostService {
 public:
  virtual ~HostService();
  virtual std::string name() const = 0;
  // Script run at the start of every page, before the page's own scripts; empty: none.
  virtual std::string pageScript() const { return {}; }
  // True for commands that must run on the main (window) thread.
  virtual bool runsOnMainThread(const std::string& command) const {
    (void)command;
    return false;
  }
  virtual CommandResult handle(const std::string& command, const CommandRequest& req) = 0;
};

inline CommandResult unknownCommand() { return CommandResult::failure(kUnknownCommand); }

}  // namespace velorane
