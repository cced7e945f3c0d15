#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bytes.hpp"

namespace velorane {

// A host command name split into its parts: "plugin:fs|write_file" gives service "fs",
// command "write_file" and key "plugin:fs|write_file".
struct CommandName {
  std::string service;
  std::string command;
  std::string key;
};

// Needs the "plugin:" prefix, exactly one '|', and non-empty service and command parts.
std::optional<CommandName> parseCommandName(std::string_view name);

// Who sent a command: the calling window's label and whether the page was served from the
// shell's own embedded assets (the only pages that hold grants).
struct Caller {
  std::string windowLabel;
  bool localOrigin = false;
  std::string origin;
};

struct CommandRequest {
  std::string name;
  nlohmann::json args = nlohmann::json::object();
  std::optional<Bytes> body;                   // the file writes send raw bytes
  std::map<std::string, std::string> headers;  // and their path and options as headers
  Caller caller;
  // Set once the document that sent the call has gone: no one will take the answer, so
  // work that has not started yet (or waits) may stop.
  std::shared_ptr<const std::atomic<bool>> abandoned;
  bool isAbandoned() const { return abandoned && abandoned->load(); }
};

// Errors travel as values: nothing thrown ever reaches the page.
struct CommandResult {
  bool ok = false;
  nlohmann::json value;
  std::optional<Bytes> bytes;
  std::string error;
  // Kept as long as the answer exists: its share of the host's answer budget.
  std::shared_ptr<const void> hold;

  static CommandResult success(nlohmann::json v = nullptr);
  static CommandResult binary(Bytes b);
  static CommandResult failure(std::string e);
};

}  // namespace velorane
