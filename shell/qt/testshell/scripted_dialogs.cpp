#include "scripted_dialogs.hpp"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <deque>

namespace velorane {

namespace {

QJsonArray filtersOf(const FileDialogRequest& request) {
  QJsonArray filters;
  for (const DialogFilter& f : request.filters) {
    filters.append(QJsonObject{{"name", f.name},
                               {"extensions", QJsonArray::fromStringList(f.extensions)},
                               {"pattern", nameFilterOf(f)}});
  }
  return filters;
}

QString buttonsText(MessageButtons b) {
  switch (b) {
    case MessageButtons::Ok: return QStringLiteral("Ok");
    case MessageButtons::OkCancel: return QStringLiteral("OkCancel");
    case MessageButtons::YesNo: return QStringLiteral("YesNo");
    case MessageButtons::YesNoCancel: return QStringLiteral("YesNoCancel");
  }
  return {};
}

QString kindText(MessageKind k) {
  switch (k) {
    case MessageKind::Info: return QStringLiteral("info");
    case MessageKind::Warning: return QStringLiteral("warning");
    case MessageKind::Error: return QStringLiteral("error");
  }
  return {};
}

class ScriptedDialogs final : public DialogProvider {
 public:
  ScriptedDialogs(const QJsonObject& script, QString logPath)
      : logPath_(std::move(logPath)), delayMs_(script.value("delayMs").toInt(50)) {
    for (const QJsonValue& v : script.value("save").toArray()) save_.push_back(v);
    for (const QJsonValue& v : script.value("open").toArray()) open_.push_back(v);
    for (const QJsonValue& v : script.value("message").toArray()) message_.push_back(v);
  }

  void save(QWidget* owner, const FileDialogRequest& request,
            std::function<void(std::optional<QString>)> done) override {
    const QJsonValue answer = take(save_);
    log(QJsonObject{{"kind", "save"},
                    {"title", request.title},
                    {"defaultPath", request.defaultPath},
                    {"filters", filtersOf(request)},
                    {"owned", owner != nullptr},
                    {"answer", answer}});
    later([done, answer] { done(answer.isString() ? std::optional<QString>(answer.toString()) : std::nullopt); });
  }

  void open(QWidget* owner, const FileDialogRequest& request,
            std::function<void(std::optional<QStringList>)> done) override {
    const QJsonValue answer = take(open_);
    log(QJsonObject{{"kind", "open"},
                    {"title", request.title},
                    {"multiple", request.multiple},
                    {"filters", filtersOf(request)},
                    {"owned", owner != nullptr},
                    {"answer", answer}});
    later([done, answer] {
      if (answer.isString()) return done(QStringList{answer.toString()});
      if (answer.isArray()) {
        QStringList files;
        for (const QJsonValue& v : answer.toArray()) files << v.toString();
        return done(files);
      }
      done(std::nullopt);
    });
  }

  // Each scripted answer comes on its own timer, soon enough.
  void closeAwaited() override {}

  void message(QWidget* owner, const MessageRequest& request, std::function<void(QString)> done) override {
    const QJsonValue scripted = take(message_);
    const QString answer = scripted.isString() ? scripted.toString() : dismissAnswerOf(request.buttons);
    log(QJsonObject{{"kind", "message"},
                    {"message", request.text},
                    {"title", request.title},
                    {"icon", kindText(request.kind)},
                    {"buttons", buttonsText(request.buttons)},
                    {"owned", owner != nullptr},
                    {"answer", answer}});
    later([done, answer] { done(answer); });
  }

 private:
  static QJsonValue take(std::deque<QJsonValue>& answers) {
    if (answers.empty()) return QJsonValue(QJsonValue::Null);
    QJsonValue v = answers.front();
    answers.pop_front();
    return v;
  }

  // Like a real dialog, the answer comes from a later turn of the event loop.
  void later(std::function<void()> fn) const { QTimer::singleShot(delayMs_, std::move(fn)); }

  void log(const QJsonObject& record) const {
    if (logPath_.isEmpty()) return;
    QFile file(logPath_);
    if (!file.open(QIODevice::Append | QIODevice::WriteOnly)) {
      std::fprintf(stderr, "scripted dialogs: cannot write %s\n", qPrintable(logPath_));
      return;
    }
    file.write(QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n');
  }

  std::deque<QJsonValue> save_, open_, message_;
  QString logPath_;
  int delayMs_;
};

}  // namespace

std::unique_ptr<DialogProvider> makeScriptedDialogs(const QString& scriptPath, const QString& logPath) {
  QJsonObject script;
  if (!scriptPath.isEmpty()) {
    QFile file(scriptPath);
    if (file.open(QIODevice::ReadOnly)) {
      script = QJsonDocument::fromJson(file.readAll()).object();
    } else {
      std::fprintf(stderr, "scripted dialogs: cannot read %s\n", qPrintable(scriptPath));
    }
  }
  return std::make_unique<ScriptedDialogs>(script, logPath);
}

std::unique_ptr<DialogProvider> makeScriptedDialogsFromEnvironment() {
  return makeScriptedDialogs(qEnvironmentVariable("VELORANE_TEST_DIALOG_SCRIPT"),
                             qEnvironmentVariable("VELORANE_TEST_DIALOG_LOG"));
}

}  // namespace velorane
