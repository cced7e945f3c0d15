#include "fs_service.hpp"

#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>

#include "file_io.hpp"
#include "uri.hpp"

namespace velorane {
namespace fs = std::filesystem;
namespace {

const std::string* headerValue(const CommandRequest& req, const std::string& wanted) {
  for (const auto& [key, value] : req.headers) {
    if (key.size() != wanted.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < key.size() && same; ++i) {
      same = std::tolower(static_cast<unsigned char>(key[i])) == wanted[i];
    }
    if (same) return &value;
  }
  return nullptr;
}

// The path argument of the commands that take JSON arguments, or the error text.
struct PathArg {
  std::string text;
  std::string error;
};

PathArg pathArgument(const CommandRequest& req) {
  if (!req.args.is_object()) return {{}, "invalid arguments: expected an object with a path"};
  auto it = req.args.find("path");
  if (it == req.args.end() || it->is_null()) return {{}, "missing file path"};
  if (!it->is_string()) return {{}, "invalid arguments: path must be a text"};
  std::string text = it->get<std::string>();
  if (text.empty()) return {{}, "missing file path"};
  return {std::move(text), {}};
}

// The only write the interface asks for is create-or-replace; options that would ask for
// something else are refused rather than silently ignored.
std::optional<std::string> unsupportedWriteOption(const std::string* optionsText) {
  if (optionsText == nullptr) return std::nullopt;
  nlohmann::json options = nlohmann::json::parse(*optionsText, nullptr, false);
  if (!options.is_object()) return std::nullopt;  // junk or absent: the defaults
  auto flag = [&options](const char* key) -> std::optional<bool> {
    auto it = options.find(key);
    if (it == options.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
  };
  if (flag("append") == true) return "unsupported write option: append";
  if (flag("createNew") == true) return "unsupported write option: createNew";
  if (flag("create") == false) return "unsupported write option: create false";
  return std::nullopt;
}

}  // namespace

CommandResult FsService::handle(const std::string& command, const CommandRequest& req) {
  try {
    if (command == "write_text_file" || command == "write_file") return write(req);
    if (command == "read_text_file" || command == "read_file") return read(req);
    if (command == "exists") return exists(req);
    if (command == "mkdir") return mkdir(req);
    return unknownCommand();
  } catch (const std::exception& e) {
    // Path conversions and allocation are the only throwing steps left.
    return CommandResult::failure(std::string("file command failed: ") + e.what());
  }
}

CommandResult FsService::write(const CommandRequest& req) {
  const std::string* encoded = headerValue(req, "path");
  if (encoded == nullptr || encoded->empty()) return CommandResult::failure("missing file path");
  std::optional<std::string> requested = percentDecode(*encoded);
  if (!requested) return CommandResult::failure("invalid file path encoding");
  if (requested->empty()) return CommandResult::failure("missing file path");
  if (!req.body) return CommandResult::failure("missing file contents");
  if (req.body->size() > maxFileBytes_) {
    return CommandResult::failure("file too large: " + std::to_string(req.body->size()) +
                                  " bytes (the limit is " + std::to_string(maxFileBytes_) +
                                  " bytes)");
  }
  if (std::optional<std::string> bad = unsupportedWriteOption(headerValue(req, "options"))) {
    return CommandResult::failure(*bad);
  }
  PathDecision decision = scope_.authorize(fs::u8path(*requested));
  if (!decision.ok()) return CommandResult::failure(decision.error);
  if (std::optional<std::string> error =
          writeFileAtomically(decision.path, req.body->data(), req.body->size())) {
    return CommandResult::failure("failed to write " + *requested + ": " + *error);
  }
  return CommandResult::success();
}

CommandResult FsService::read(const CommandRequest& req) {
  PathArg arg = pathArgument(req);
  if (!arg.error.empty()) return CommandResult::failure(arg.error);
  PathDecision decision = scope_.authorize(fs::u8path(arg.text));
  if (!decision.ok()) return CommandResult::failure(decision.error);
  ReadOutcome outcome = readWholeFile(decision.path, maxFileBytes_);
  if (!outcome.bytes) return CommandResult::failure("failed to read " + arg.text + ": " + outcome.error);
  return CommandResult::binary(std::move(*outcome.bytes));
}

CommandResult FsService::exists(const CommandRequest& req) {
  PathArg arg = pathArgument(req);
  if (!arg.error.empty()) return CommandResult::failure(arg.error);
  PathDecision decision = scope_.authorize(fs::u8path(arg.text));
  if (!decision.ok()) return CommandResult::failure(decision.error);
  std::error_code ec;
  fs::file_status status = fs::status(decision.path, ec);
  if (ec && status.type() != fs::file_type::not_found) {
    return CommandResult::failure("failed to check " + arg.text + ": " + ec.message());
  }
  return CommandResult::success(fs::exists(status));
}

CommandResult FsService::mkdir(const CommandRequest& req) {
  PathArg arg = pathArgument(req);
  if (!arg.error.empty()) return CommandResult::failure(arg.error);
  bool recursive = false;
  auto options = req.args.find("options");
  if (options != req.args.end() && !options->is_null()) {
    if (!options->is_object()) return CommandResult::failure("invalid arguments: options must be an object");
    auto flag = options->find("recursive");
    if (flag != options->end() && !flag->is_null()) {
      if (!flag->is_boolean()) {
        return CommandResult::failure("invalid arguments: options.recursive must be true or false");
      }
      recursive = flag->get<bool>();
    }
  }
  PathDecision decision = scope_.authorize(fs::u8path(arg.text));
  if (!decision.ok()) return CommandResult::failure(decision.error);
  std::error_code ec;
  if (recursive) {
    fs::create_directories(decision.path, ec);
    if (!ec && !fs::is_directory(decision.path, ec) && !ec) ec = std::make_error_code(std::errc::not_a_directory);
  } else if (!fs::create_directory(decision.path, ec) && !ec) {
    ec = std::make_error_code(std::errc::file_exists);
  }
  if (ec) return CommandResult::failure("failed to create directory " + arg.text + ": " + ec.message());
  return CommandResult::success();
}

}  // namespace velorane
