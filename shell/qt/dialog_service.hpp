#pragma once

#include <memory>

#include "host_links.hpp"

namespace velorane {

struct FileDialogRequest;
struct MessageRequest;

// Service "dialog": save and open dialogs and message boxes, modal to the main window.
// A picked path joins the file scope before the page hears of it. Its page script
// replaces the page's alert with a host message box.
class DialogService final : public AsyncHostService {
 public:
  DialogService(std::shared_ptr<HostLinks> links, std::string defaultTitle, std::string pageScript);
  std::string name() const override { return "dialog"; }
  std::string pageScript() const override { return pageScript_; }
  void handleAsync(const std::string& command, const CommandRequest& req, Reply reply) override;
  // What a document opened and someone waits for ends with it (notices stay, see
  // DialogProvider::closeAwaited).
  void documentEnded() override;

 private:
  // A message box with one OK button: what the page shows and need not wait for.
  static bool isNotice(const std::string& command, const CommandRequest& req);
  // The reply that also counts the dialog as closed.
  Reply closing(Reply reply);
  void save(const CommandRequest& req, Reply reply);
  void open(const CommandRequest& req, Reply reply);
  void message(const CommandRequest& req, Reply reply);

  std::shared_ptr<HostLinks> links_;
  std::string defaultTitle_;
  std::string pageScript_;
  std::shared_ptr<std::size_t> open_ = std::make_shared<std::size_t>(0);
};

// Dialogs on screen at once for the window, whatever the page asks: one more is refused.
inline constexpr std::size_t kMaxOpenDialogs = 8;

// The parts of the page's records, read without trusting them. nullopt + error on a
// malformed record.
std::optional<FileDialogRequest> fileDialogRequestOf(const nlohmann::json& args, std::string& error);
std::optional<MessageRequest> messageRequestOf(const nlohmann::json& args, const QString& defaultTitle,
                                               std::string& error);

}  // namespace velorane
