#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace velorane {

struct DialogFilter {
  QString name;
  QStringList extensions;  // without the leading dot; may hold a dot: "qvbackup.json"
};

struct FileDialogRequest {
  QString title;        // empty: the system's own title
  QString defaultPath;  // a bare name is proposed as the file name
  std::vector<DialogFilter> filters;
  bool multiple = false;  // open dialogs only
};

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageKind { Info, Warning, Error };

struct MessageRequest {
  QString text;
  QString title;
  MessageKind kind = MessageKind::Info;
  MessageButtons buttons = MessageButtons::Ok;
};

// Shows the host's dialogs. Every call returns at once, with the dialog modal to
// `owner`; `done` runs later on the main thread, exactly once. The page keeps running
// while a dialog is open, and several message boxes may be open one after the other.
class DialogProvider {
 public:
  virtual ~DialogProvider() = default;
  // The chosen path, or nullopt when cancelled.
  virtual void save(QWidget* owner, const FileDialogRequest& request,
                    std::function<void(std::optional<QString>)> done) = 0;
  // The chosen files (one unless `multiple`), or nullopt when cancelled.
  virtual void open(QWidget* owner, const FileDialogRequest& request,
                    std::function<void(std::optional<QStringList>)> done) = 0;
  // The pressed button: "Ok", "Cancel", "Yes" or "No".
  virtual void message(QWidget* owner, const MessageRequest& request,
                       std::function<void(QString)> done) = 0;
  // Closes every dialog still open whose answer someone waits for (a file dialog, a message
  // box with a choice), each answered as cancelled (or dismissed). A notice (a message box
  // with one OK button) stays until the user closes it: a page may show one and go on to
  // another page at once, and its text must still be read.
  virtual void closeAwaited() = 0;
};

using DialogProviderFactory = std::function<std::unique_ptr<DialogProvider>()>;

// Qt's file dialogs and message boxes (native where the platform has them).
std::unique_ptr<DialogProvider> makeNativeDialogs();

// The dialogs and message boxes the platform's provider shows, not yet shown: each is
// owned by `owner` (none: by the caller) and deletes itself once closed. Qt's own texts on
// them (buttons, labels) are those of the installed translation.
QFileDialog* makeSaveDialog(QWidget* owner, const FileDialogRequest& request);
QFileDialog* makeOpenDialog(QWidget* owner, const FileDialogRequest& request);
QMessageBox* makeMessageBox(QWidget* owner, const MessageRequest& request);

// "Name (*.qvbackup.json *.json)", the form Qt's file dialogs take.
QString nameFilterOf(const DialogFilter& filter);

// The answer a message box gives when it is closed without a button (Escape, the
// window's close button): the "negative" button of its set.
QString dismissAnswerOf(MessageButtons buttons);

}  // namespace velorane
