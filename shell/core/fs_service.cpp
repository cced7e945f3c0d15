#include "fs_service.hpp"

#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>

#include "byte_budget.hpp"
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

// The base folder named by `baseDir` in an options record; absent or null: none.
struct BaseArg {
  std::optional<BaseFolder> base;
  std::string error;
};

BaseArg baseArgument(const nlohmann::json& options) {
  if (!options.is_object()) return {};
  auto it = options.find("baseDir");
  if (it == options.end() || it->is_null()) return {};
  if (!it->is_string()) return {std::nullopt, "invalid arguments: baseDir must be a text"};
  std::optional<BaseFolder> base = baseFolderNamed(it->get<std::string>());
  if (!base) return {std::nullopt, "invalid arguments: unknown base folder " + it->get<std::string>()};
  return {base, {}};
}

// The write options: only create-or-replace is offered, so options that would ask for
// something else are refused rather than silently ignored; baseDir places a relative path.
struct WriteOptions {
  std::optional<BaseFolder> base;
  std::string error;
};

WriteOptions writeOptions(const std::string* optionsText) {
  if (optionsText == nullptr) return {};
  nlohmann::json options = nlohmann::json::parse(*optionsText, nullptr, false);
  if (!options.is_object()) return {};  // junk or absent: the defaults
  auto flag = [&options](const char* key) -> std::optional<bool> {
    auto it = options.find(key);
    if (it == options.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
  };
  if (flag("append") == true) return {std::nullopt, "unsupported write option: append"};
  if (flag("createNew") == true) return {std::nullopt, "unsupported write option: createNew"};
  if (flag("create") == false) return {std::nullopt, "unsupported write option: create false"};
  BaseArg base = baseArgument(options);
  return {base.base, base.error};
}

const nlohmann::json& optionsOf(const CommandRequest& req) {
  static const nlohmann::json kNone;
  if (!req.args.is_object()) return kNone;
  auto it = req.args.find("options");
  return it == req.args.end() ? kNone : *it;
}

// The text of a failed operation: a link found on the way is the scope's refusal.
std::string failureText(const char* action, const std::string& path, const FileError& error) {
  if (error.linkOnPath) return "forbidden path: " + path;
  return std::string("failed to ") + action + " " + path + ": " + error.message;
}

}  // namespace

BodyInPieces::~BodyInPieces() = default;
TakesBodyInPieces::~TakesBodyInPieces() = default;

// Where a write goes, as its headers and the scope decide, or why it cannot go anywhere.
struct FsService::WriteTarget {
  std::string requested;  // the path as the page gave it, for the error texts
  std::filesystem::path path;
  std::string error;
};

FsService::WriteTarget FsService::writeTarget(const CommandRequest& req) const {
  const std::string* encoded = headerValue(req, "path");
  if (encoded == nullptr || encoded->empty()) return {{}, {}, "missing file path"};
  std::optional<std::string> requested = percentDecode(*encoded);
  if (!requested) return {{}, {}, "invalid file path encoding"};
  if (requested->empty()) return {{}, {}, "missing file path"};
  WriteOptions options = writeOptions(headerValue(req, "options"));
  if (!options.error.empty()) return {*requested, {}, options.error};
  PathDecision decision = scope_.authorize(fs::u8path(*requested), options.base);
  if (!decision.ok()) return {*requested, {}, decision.error};
  return {*requested, decision.path, {}};
}

namespace {

// A file body in pieces: the new file fills up beside the old one, which it replaces at the end.
class FileBodyInPieces : public BodyInPieces {
 public:
  FileBodyInPieces(FileReplacement file, std::string requested, std::size_t limit)
      : file_(std::move(file)), requested_(std::move(requested)), limit_(limit) {}

  std::optional<std::string> append(const std::uint8_t* data, std::size_t size) override {
    if (file_.written() + size > limit_) return tooLargeText(file_.written() + size, limit_);
    if (std::optional<FileError> error = file_.write(data, size)) return failureText("write", requested_, *error);
    return std::nullopt;
  }

  CommandResult finish() override {
    if (std::optional<FileError> error = file_.commit()) {
      return CommandResult::failure(failureText("write", requested_, *error));
    }
    return CommandResult::success();
  }

 private:
  FileReplacement file_;
  std::string requested_;
  std::size_t limit_;
};

}  // namespace

std::unique_ptr<BodyInPieces> FsService::openBody(const std::string& command, const CommandRequest& req,
                                                  CommandResult& failure) {
  try {
    if (command != "write_text_file" && command != "write_file") {
      failure = CommandResult::failure("invalid call: this command takes no body in pieces");
      return nullptr;
    }
    WriteTarget target = writeTarget(req);
    if (!target.error.empty()) {
      failure = CommandResult::failure(target.error);
      return nullptr;
    }
    FileError error;
    std::optional<FileReplacement> file = FileReplacement::begin(target.path, error);
    if (!file) {
      failure = CommandResult::failure(failureText("write", target.requested, error));
      return nullptr;
    }
    return std::make_unique<FileBodyInPieces>(std::move(*file), std::move(target.requested), maxFileBytes_);
  } catch (const std::exception& e) {
    failure = CommandResult::failure(std::string("file command failed: ") + e.what());
    return nullptr;
  }
}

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
  // The path's own faults come first, then the body's, then the options' and the scope's.
  const std::string* encoded = headerValue(req, "path");
  if (encoded == nullptr || encoded->empty()) return CommandResult::failure("missing file path");
  std::optional<std::string> requested = percentDecode(*encoded);
  if (!requested) return CommandResult::failure("invalid file path encoding");
  if (requested->empty()) return CommandResult::failure("missing file path");
  if (!req.body) return CommandResult::failure("missing file contents");
  if (req.body->size() > maxFileBytes_) return CommandResult::failure(tooLargeText(req.body->size(), maxFileBytes_));
  WriteTarget target = writeTarget(req);
  if (!target.error.empty()) return CommandResult::failure(target.error);
  if (std::optional<FileError> error = writeFileAtomically(target.path, req.body->data(), req.body->size())) {
    return CommandResult::failure(failureText("write", target.requested, *error));
  }
  return CommandResult::success();
}

CommandResult FsService::read(const CommandRequest& req) {
  PathArg arg = pathArgument(req);
  if (!arg.error.empty()) return CommandResult::failure(arg.error);
  BaseArg base = baseArgument(optionsOf(req));
  if (!base.error.empty()) return CommandResult::failure(base.error);
  PathDecision decision = scope_.authorize(fs::u8path(arg.text), base.base);
  if (!decision.ok()) return CommandResult::failure(decision.error);
  OpenedFile opened = openRegularFile(decision.path);
  if (!opened.file) return CommandResult::failure(failureText("read", arg.text, opened.error));
  if (opened.file->size() > maxReadBytes_) {
    return CommandResult::failure("failed to read " + arg.text + ": " + tooLargeText(opened.file->size(), maxReadBytes_));
  }
  std::shared_ptr<const void> hold;
  if (budget_ != nullptr) {
    hold = budget_->reserve(static_cast<std::size_t>(opened.file->size()), req.abandoned);
    if (req.isAbandoned()) return CommandResult::failure("failed to read " + arg.text + ": the page was left");
    if (!hold) return CommandResult::failure("failed to read " + arg.text + ": the program is closing");
  }
  FileError error;
  std::optional<Bytes> bytes = opened.file->readAll(maxReadBytes_, error);
  if (!bytes) return CommandResult::failure(failureText("read", arg.text, error));
  CommandResult result = CommandResult::binary(std::move(*bytes));
  result.hold = std::move(hold);
  return result;
}

CommandResult FsService::exists(const CommandRequest& req) {
  PathArg arg = pathArgument(req);
  if (!arg.error.empty()) return CommandResult::failure(arg.error);
  BaseArg base = baseArgument(optionsOf(req));
  if (!base.error.empty()) return CommandResult::failure(base.error);
  PathDecision decision = scope_.authorize(fs::u8path(arg.text), base.base);
  if (!decision.ok()) return CommandResult::failure(decision.error);
  Presence presence = checkPresence(decision.path);
  if (presence.error) return CommandResult::failure(failureText("check", arg.text, *presence.error));
  return CommandResult::success(presence.exists);
}

CommandResult FsService::mkdir(const CommandRequest& req) {
  PathArg arg = pathArgument(req);
  if (!arg.error.empty()) return CommandResult::failure(arg.error);
  bool recursive = false;
  const nlohmann::json& options = optionsOf(req);
  if (!options.is_null()) {
    if (!options.is_object()) return CommandResult::failure("invalid arguments: options must be an object");
    auto flag = options.find("recursive");
    if (flag != options.end() && !flag->is_null()) {
      if (!flag->is_boolean()) {
        return CommandResult::failure("invalid arguments: options.recursive must be true or false");
      }
      recursive = flag->get<bool>();
    }
  }
  BaseArg base = baseArgument(options);
  if (!base.error.empty()) return CommandResult::failure(base.error);
  PathDecision decision = scope_.authorize(fs::u8path(arg.text), base.base);
  if (!decision.ok()) return CommandResult::failure(decision.error);
  if (std::optional<FileError> error = makeFolder(decision.path, recursive)) {
    return CommandResult::failure(failureText("create directory", arg.text, *error));
  }
  return CommandResult::success();
}

}  // namespace velorane
