#include "dialog_service.hpp"

#include <QDir>

#include <filesystem>

#include "dialogs.hpp"
#include "qt_paths.hpp"

namespace velorane {

namespace {

std::string toText(const QString& path) { return QDir::toNativeSeparators(path).toStdString(); }

}  // namespace

std::optional<FileDialogRequest> fileDialogRequestOf(const nlohmann::json& args, std::string& error) {
  FileDialogRequest request;
  const nlohmann::json empty = nlohmann::json::object();
  const nlohmann::json& options = args.is_object() && args.contains("options") ? args["options"] : empty;
  if (!options.is_null() && !options.is_object()) {
    error = "invalid argument `options`: expected a record";
    return std::nullopt;
  }
  if (!readText(options, "title", request.title, error) ||
      !readText(options, "defaultPath", request.defaultPath, error)) {
    return std::nullopt;
  }
  if (options.is_object() && options.contains("multiple") && !options["multiple"].is_null()) {
    if (!options["multiple"].is_boolean()) {
      error = "invalid argument `multiple`: expected true or false";
      return std::nullopt;
    }
    request.multiple = options["multiple"].get<bool>();
  }
  if (options.is_object() && options.contains("filters") && !options["filters"].is_null()) {
    const nlohmann::json& filters = options["filters"];
    if (!filters.is_array()) {
      error = "invalid argument `filters`: expected a list";
      return std::nullopt;
    }
    for (const nlohmann::json& f : filters) {
      DialogFilter filter;
      if (!f.is_object() || !readText(f, "name", filter.name, error)) {
        if (error.empty()) error = "invalid dialog filter: expected a record";
        return std::nullopt;
      }
      const auto ext = f.find("extensions");
      if (ext == f.end() || !ext->is_array()) {
        error = "invalid dialog filter: `extensions` must be a list";
        return std::nullopt;
      }
      for (const nlohmann::json& e : *ext) {
        if (!e.is_string()) {
          error = "invalid dialog filter: extensions must be texts";
          return std::nullopt;
        }
        QString text = QString::fromStdString(e.get<std::string>());
        while (text.startsWith('.')) text.remove(0, 1);
        if (!text.isEmpty()) filter.extensions << text;
      }
      if (!filter.extensions.isEmpty()) request.filters.push_back(std::move(filter));
    }
  }
  return request;
}

std::optional<MessageRequest> messageRequestOf(const nlohmann::json& args, const QString& defaultTitle,
                                               std::string& error) {
  MessageRequest request;
  request.title = defaultTitle;
  if (!args.is_object() || !args.contains("message") || !args["message"].is_string()) {
    error = "invalid argument `message`: expected a text";
    return std::nullopt;
  }
  request.text = QString::fromStdString(args["message"].get<std::string>());
  QString title, kind, buttons;
  if (!readText(args, "title", title, error) || !readText(args, "kind", kind, error) ||
      !readText(args, "buttons", buttons, error)) {
    return std::nullopt;
  }
  if (!title.isEmpty()) request.title = title;
  if (kind.isEmpty() || kind == QLatin1String("info")) {
    request.kind = MessageKind::Info;
  } else if (kind == QLatin1String("warning")) {
    request.kind = MessageKind::Warning;
  } else if (kind == QLatin1String("error")) {
    request.kind = MessageKind::Error;
  } else {
    error = "unknown message kind: " + kind.toStdString();
    return std::nullopt;
  }
  if (buttons.isEmpty() || buttons == QLatin1String("Ok")) {
    request.buttons = MessageButtons::Ok;
  } else if (buttons == QLatin1String("OkCancel")) {
    request.buttons = MessageButtons::OkCancel;
  } else if (buttons == QLatin1String("YesNo")) {
    request.buttons = MessageButtons::YesNo;
  } else if (buttons == QLatin1String("YesNoCancel")) {
    request.buttons = MessageButtons::YesNoCancel;
  } else {
    error = "unknown message buttons: " + buttons.toStdString();
    return std::nullopt;
  }
  return request;
}

DialogService::DialogService(std::shared_ptr<HostLinks> links, std::string defaultTitle,
                             std::string pageScript)
    : links_(std::move(links)), defaultTitle_(std::move(defaultTitle)), pageScript_(std::move(pageScript)) {}

void DialogService::handleAsync(const std::string& command, const CommandRequest& req, Reply reply) {
  const bool known = command == "save" || command == "open" || command == "message";
  if (links_->dialogs == nullptr || links_->files == nullptr) {
    reply(CommandResult::failure("dialogs are not available yet"));
  } else if (!known) {
    reply(unknownCommand());
  } else if (req.isAbandoned() && !isNotice(command, req)) {
    // Asked by a document that has gone meanwhile: no one is left to answer it.
    reply(CommandResult::failure("the page was left"));
  } else if (*open_ >= kMaxOpenDialogs) {
    reply(CommandResult::failure("too many dialogs open at once"));
  } else if (command == "save") {
    save(req, closing(std::move(reply)));
  } else if (command == "open") {
    open(req, closing(std::move(reply)));
  } else {
    message(req, closing(std::move(reply)));
  }
}

bool DialogService::isNotice(const std::string& command, const CommandRequest& req) {
  if (command != "message") return false;
  std::string error;
  std::optional<MessageRequest> request = messageRequestOf(req.args, QString(), error);
  return request && request->buttons == MessageButtons::Ok;
}

DialogService::Reply DialogService::closing(Reply reply) {
  ++*open_;
  return [open = open_, reply = std::move(reply)](CommandResult result) {
    --*open;
    reply(std::move(result));
  };
}

void DialogService::documentEnded() {
  if (links_->dialogs != nullptr) links_->dialogs->closeAwaited();
}

void DialogService::save(const CommandRequest& req, Reply reply) {
  std::string error;
  std::optional<FileDialogRequest> request = fileDialogRequestOf(req.args, error);
  if (!request) return reply(CommandResult::failure(error));
  std::shared_ptr<HostLinks> links = links_;
  links->dialogs->save(links->mainWindow, *request, [links, reply](std::optional<QString> path) {
    if (!path) return reply(CommandResult::success(nullptr));
    if (links->files == nullptr) return reply(CommandResult::failure("file scope not ready"));
    if (auto failed = links->files->grant(toPath(*path))) return reply(CommandResult::failure(*failed));
    reply(CommandResult::success(toText(*path)));
  });
}

void DialogService::open(const CommandRequest& req, Reply reply) {
  std::string error;
  std::optional<FileDialogRequest> request = fileDialogRequestOf(req.args, error);
  if (!request) return reply(CommandResult::failure(error));
  const bool multiple = request->multiple;
  std::shared_ptr<HostLinks> links = links_;
  links->dialogs->open(links->mainWindow, *request, [links, reply, multiple](std::optional<QStringList> files) {
    if (!files || files->isEmpty()) return reply(CommandResult::success(nullptr));
    if (links->files == nullptr) return reply(CommandResult::failure("file scope not ready"));
    nlohmann::json picked = nlohmann::json::array();
    for (const QString& file : *files) {
      if (auto failed = links->files->grant(toPath(file))) return reply(CommandResult::failure(*failed));
      picked.push_back(toText(file));
    }
    reply(CommandResult::success(multiple ? picked : picked.front()));
  });
}

void DialogService::message(const CommandRequest& req, Reply reply) {
  std::string error;
  std::optional<MessageRequest> request =
      messageRequestOf(req.args, QString::fromStdString(defaultTitle_), error);
  if (!request) return reply(CommandResult::failure(error));
  links_->dialogs->message(links_->mainWindow, *request,
                           [reply](const QString& answer) { reply(CommandResult::success(answer.toStdString())); });
}

}  // namespace velorane
