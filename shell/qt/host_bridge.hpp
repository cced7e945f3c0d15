#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "page_request.hpp"
#include "router.hpp"

class QWebEnginePage;

namespace velorane {

class AnswerPickup;
class AsyncHostService;
class BodyInPieces;
class TakesBodyInPieces;

// A body too long for one message comes in pieces of at most this many Base64 characters; the
// page sends the next piece of a body only once the host has taken an earlier one, and no more
// than this many wait in the host at once, so the host holds a few pieces, never the body.
inline constexpr int kMaxPieceBase64Chars = 32 << 20;
inline constexpr std::size_t kMaxWaitingPieces = 4;
// Bodies in pieces under way at once, and how long one may wait for its next piece.
inline constexpr std::size_t kMaxBodiesInPieces = 4;
inline constexpr std::chrono::seconds kBodyPieceWait{60};

// The object the host's channel script reaches as `veloraneHost` over the web channel,
// in a script world the page's own scripts cannot enter (shell/page/host-channel.js).
//   invoke returns at once; every call is answered later, exactly once, by `answered`
//   on the main thread, whatever it holds. File commands run on worker threads, dialog
//   and window commands on the main thread (dialogs without blocking the page).
//   openBody starts a call whose raw body comes in pieces (a file write too long for one
//   message): the call is checked as invoke checks it, then writeBody brings each piece in
//   order, `bodyTaken` tells the page that one has been written, and endBody either runs the
//   rest of the command (complete) or gives the call up. A call given up, failed, left
//   waiting for its next piece, or whose page has gone is answered with an error, and its
//   command undoes what the pieces did (a file write leaves the old file and no new one).
// A call is checked against the origin of the page as it is when the call arrives and
// against the address of the document that sent it; both must be the shell's own.
// What a document started ends with it: at every new page load (and when the page's
// process dies) the calls still under way are abandoned and their answers never sent, the
// answers waiting for pickup are dropped, and the dialogs still open that someone waits for
// are closed (dialog_service.hpp).
// File reads, which may wait for their share of the answer budget, run on threads of
// their own, so that a waiting read never holds a thread the other file commands need.
class HostBridge : public QObject {
  Q_OBJECT
 public:
  HostBridge(const CommandRouter& router, const std::vector<std::shared_ptr<HostService>>& services,
             QWebEnginePage* page, AnswerPickup* pickup, QObject* parent = nullptr);
  ~HostBridge() override;

 public slots:
  void invoke(int id, const QString& call, const QString& bodyBase64);
  void openBody(int id, const QString& call);
  void writeBody(int id, const QString& pieceBase64);
  void endBody(int id, bool complete);

 signals:
  void answered(int id, const QString& answer);
  void bodyTaken(int id);

 protected:
  // The web channel shows every public slot of an object, QObject::deleteLater too. The
  // bridge's life is the shell's business: a deletion asked for over the channel is ignored.
  bool event(QEvent* event) override;

 private:
  void answer(int id, CommandResult result);
  void endDocument();
  using Abandoned = std::shared_ptr<std::atomic<bool>>;
  // Runs `work` on a worker thread (not at all for a `query` whose document has gone), then
  // `then` with its result on the main thread unless the document has gone meanwhile.
  void onWorker(QThreadPool* pool, bool query, std::function<CommandResult()> work,
                std::function<void(CommandResult)> then);
  Caller callerOf(const std::string& document) const;

  // A call whose body is coming in pieces. At most one worker acts on it at a time.
  struct BodyCall {
    std::shared_ptr<BodyInPieces> body;  // null until the command has made ready for it
    std::deque<QString> pieces;          // received, not yet written
    enum class End { None, Complete, GivenUp } end = End::None;
    bool busy = false;
    std::chrono::steady_clock::time_point lastHeard;
  };
  void advance(int id);
  void failBody(int id, const std::string& error);
  void dropBodies(const std::string& error);
  void dropSilentBodies();

  const CommandRouter& router_;
  std::map<std::string, std::shared_ptr<AsyncHostService>> asyncServices_;
  std::map<std::string, std::shared_ptr<TakesBodyInPieces>> bodyServices_;
  std::map<int, BodyCall> bodies_;
  QTimer bodySweep_;
  QPointer<QWebEnginePage> page_;
  QPointer<AnswerPickup> pickup_;
  Abandoned abandoned_ = std::make_shared<std::atomic<bool>>(false);
  QThreadPool reads_;
};

}  // namespace velorane
