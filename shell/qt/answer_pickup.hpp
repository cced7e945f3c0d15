#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <map>
#include <memory>

#include "command.hpp"

class QIODevice;

namespace velorane {

// Byte answers too large to travel inside the channel's messages wait here until the page
// fetches them, once, from the shell's own origin (host-channel.js). Each waits under an
// unguessable token, for a limited time: what is never fetched is let go, and with it its
// share of the answer budget. Main thread only.
class AnswerPickup : public QObject {
 public:
  static constexpr const char* kPathPrefix = "/.velorane/answer/";
  static constexpr std::chrono::seconds kLifetime{60};

  explicit AnswerPickup(QObject* parent = nullptr);

  // Keeps the answer's bytes and gives the token under which they wait.
  QString put(CommandResult answer);
  // The bytes under the token, as a device owned by `owner` to read them from; the token
  // is forgotten. nullptr when nothing (or nothing any more) waits under it.
  QIODevice* take(const QString& token, QObject* owner);
  // Nothing can fetch what waits (the page's process ended).
  void clear() { waiting_.clear(); }
  std::size_t count() const { return waiting_.size(); }

 private:
  void dropExpired();

  struct Waiting {
    std::shared_ptr<CommandResult> answer;
    std::chrono::steady_clock::time_point until;
  };
  std::map<QString, Waiting> waiting_;
  QTimer sweep_;
};

}  // namespace velorane
