#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <vector>

#include "dialogs.hpp"

namespace velorane {

QString nameFilterOf(const DialogFilter& filter) {
  QStringList patterns;
  for (const QString& ext : filter.extensions) {
    patterns << (ext == QLatin1String("*") ? QStringLiteral("*") : QStringLiteral("*.") + ext);
  }
  const QString name = filter.name.isEmpty() ? patterns.join(' ') : filter.name;
  return QStringLiteral("%1 (%2)").arg(name, patterns.join(' '));
}

QString dismissAnswerOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return QStringLiteral("Ok");
    case MessageButtons::OkCancel: return QStringLiteral("Cancel");
    case MessageButtons::YesNo: return QStringLiteral("No");
    case MessageButtons::YesNoCancel: return QStringLiteral("Cancel");
  }
  return QStringLiteral("Ok");
}

namespace {

QMessageBox::StandardButtons standardButtonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  return QMessageBox::Ok;
}

QString answerOf(QMessageBox::StandardButton button, MessageButtons set) {
  switch (button) {
    case QMessageBox::Ok: return QStringLiteral("Ok");
    case QMessageBox::Cancel: return QStringLiteral("Cancel");
    case QMessageBox::Yes: return QStringLiteral("Yes");
    case QMessageBox::No: return QStringLiteral("No");
    default: return dismissAnswerOf(set);
  }
}

QMessageBox::Icon iconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Info: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
  }
  return QMessageBox::Information;
}

// Owned by `owner` and deleted once closed.
QFileDialog* makeFileDialog(QWidget* owner, const FileDialogRequest& request) {
  auto* dialog = new QFileDialog(owner, request.title);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  QStringList nameFilters;
  for (const DialogFilter& f : request.filters) nameFilters << nameFilterOf(f);
  if (!nameFilters.isEmpty()) dialog->setNameFilters(nameFilters);
  if (!request.defaultPath.isEmpty()) dialog->selectFile(request.defaultPath);
  return dialog;
}

}  // namespace

QFileDialog* makeSaveDialog(QWidget* owner, const FileDialogRequest& request) {
  QFileDialog* dialog = makeFileDialog(owner, request);
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  return dialog;
}

QFileDialog* makeOpenDialog(QWidget* owner, const FileDialogRequest& request) {
  QFileDialog* dialog = makeFileDialog(owner, request);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  return dialog;
}

QMessageBox* makeMessageBox(QWidget* owner, const MessageRequest& request) {
  auto* box = new QMessageBox(iconOf(request.kind), request.title, request.text, standardButtonsOf(request.buttons), owner);
  box->setAttribute(Qt::WA_DeleteOnClose);
  return box;
}

namespace {

class NativeDialogs final : public DialogProvider {
 public:
  void closeAwaited() override {
    std::vector<Open> open;
    open.swap(open_);
    for (const Open& o : open) {
      if (o.dialog && o.awaited) o.dialog->reject();
    }
    for (Open& o : open) {
      if (o.dialog && !o.awaited) open_.push_back(std::move(o));
    }
  }

  void save(QWidget* owner, const FileDialogRequest& request,
            std::function<void(std::optional<QString>)> done) override {
    QFileDialog* dialog = makeSaveDialog(owner, request);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
      const QStringList files = dialog->selectedFiles();
      if (result == QDialog::Accepted && !files.isEmpty() && !files.first().isEmpty()) {
        done(files.first());
      } else {
        done(std::nullopt);
      }
    });
    show(dialog, true);
  }

  void open(QWidget* owner, const FileDialogRequest& request,
            std::function<void(std::optional<QStringList>)> done) override {
    QFileDialog* dialog = makeOpenDialog(owner, request);
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
      const QStringList files = dialog->selectedFiles();
      if (result == QDialog::Accepted && !files.isEmpty()) {
        done(files);
      } else {
        done(std::nullopt);
      }
    });
    show(dialog, true);
  }

  void message(QWidget* owner, const MessageRequest& request,
               std::function<void(QString)> done) override {
    QMessageBox* box = makeMessageBox(owner, request);
    const MessageButtons set = request.buttons;
    QObject::connect(box, &QMessageBox::finished, box, [box, set, done](int) {
      QAbstractButton* clicked = box->clickedButton();
      done(clicked == nullptr ? dismissAnswerOf(set) : answerOf(box->standardButton(clicked), set));
    });
    show(box, request.buttons != MessageButtons::Ok);
  }

 private:
  void show(QDialog* dialog, bool awaited) {
    open_.erase(std::remove_if(open_.begin(), open_.end(), [](const Open& o) { return o.dialog.isNull(); }), open_.end());
    open_.push_back(Open{dialog, awaited});
    dialog->open();  // window-modal, returns at once
  }

  struct Open {
    QPointer<QDialog> dialog;
    bool awaited = true;
  };
  std::vector<Open> open_;
};

}  // namespace

std::unique_ptr<DialogProvider> makeNativeDialogs() { return std::make_unique<NativeDialogs>(); }

}  // namespace velorane
