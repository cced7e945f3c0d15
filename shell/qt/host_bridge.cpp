#include "host_bridge.hpp"

#include <QEvent>
#include <QThreadPool>
#include <QUrl>
#include <QWebEnginePage>

#include "answer_pickup.hpp"
#include "digest.hpp"
#include "fs_service.hpp"
#include "host_links.hpp"

namespace velorane {

namespace {

// Reads under way at once; more wait in line for a thread of their own pool.
constexpr int kReadThreads = 4;

Caller callerOfUrl(const QUrl& url) {
  return velorane::callerOf(url.scheme().toStdString(), url.host().toStdString(), url.port());
}

}  // namespace

HostBridge::HostBridge(const CommandRouter& router, const std::vector<std::shared_ptr<HostService>>& services,
                       QWebEnginePage* page, AnswerPickup* pickup, QObject* parent)
    : QObject(parent), router_(router), page_(page), pickup_(pickup) {
  for (const auto& service : services) {
    if (auto async = std::dynamic_pointer_cast<AsyncHostService>(service)) {
      asyncServices_.emplace(async->name(), async);
    }
    if (auto pieces = std::dynamic_pointer_cast<TakesBodyInPieces>(service)) {
      bodyServices_.emplace(service->name(), pieces);
    }
  }
  // A new document, or none, will never send the rest of a body the page had begun, nor
  // take an answer meant for the one before.
  if (page != nullptr) {
    connect(page, &QWebEnginePage::loadStarted, this, [this] { endDocument(); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { endDocument(); });
  }
  reads_.setMaxThreadCount(kReadThreads);
  bodySweep_.setInterval(std::chrono::milliseconds(kBodyPieceWait) / 6);
  connect(&bodySweep_, &QTimer::timeout, this, [this] { dropSilentBodies(); });
}

HostBridge::~HostBridge() {
  // The budget is closed by now (see the shutdown): no read still waits.
  abandoned_->store(true);
  reads_.waitForDone();
}

void HostBridge::endDocument() {
  dropBodies("the page was left before the body's end");
  abandoned_->store(true);
  abandoned_ = std::make_shared<std::atomic<bool>>(false);
  // Whatever waited for the document will never be fetched: its share of the budget goes.
  if (pickup_) pickup_->clear();
  for (const auto& [name, service] : asyncServices_) service->documentEnded();
}

void HostBridge::onWorker(QThreadPool* pool, bool query, std::function<CommandResult()> work,
                          std::function<void(CommandResult)> then) {
  QPointer<HostBridge> self(this);
  // The pools are drained before the bridge is destroyed (see the shutdown), so `self`
  // is alive when the result is posted back to the main thread.
  pool->start([self, abandoned = abandoned_, query, work = std::move(work), then = std::move(then)] {
    // A query no one will take the answer of is not even started; a write still is: the page
    // asked for it.
    if (query && abandoned->load()) return;
    auto result = std::make_shared<CommandResult>(work());
    QMetaObject::invokeMethod(
        self.data(), [self, abandoned, result, then] {
          if (self && !abandoned->load()) then(std::move(*result));
        },
        Qt::QueuedConnection);
  });
}

Caller HostBridge::callerOf(const std::string& document) const {
  // The page as it is now, when the call arrives: a page that navigated elsewhere loses
  // every grant, and so does a call from a document that is not the shell's own.
  const Caller page = callerOfUrl(page_ ? page_->url() : QUrl());
  const Caller sender = callerOfUrl(QUrl(QString::fromStdString(document), QUrl::StrictMode));
  return velorane::callerOf(page, sender);
}

void HostBridge::invoke(int id, const QString& call, const QString& bodyBase64) {
  if (qsizetype(bodyBase64.size()) > qsizetype(kMaxBodyBase64Chars) ||
      qsizetype(call.size()) > qsizetype(kMaxCallChars)) {
    answer(id, CommandResult::failure("request too large"));
    return;
  }
  // Base64 is ASCII: one byte a character, read in place by the decoder.
  const QByteArray body = bodyBase64.toLatin1();
  std::string error;
  std::optional<DecodedCall> decoded =
      decodeCall(PageCall{call.toStdString(), std::string_view(body.constData(), std::size_t(body.size()))}, error);
  if (!decoded) {
    answer(id, CommandResult::failure(error));
    return;
  }
  CommandRequest& request = decoded->request;
  request.caller = callerOf(decoded->document);
  const CommandRouter::Route route = router_.classify(request, &error);
  if (route == CommandRouter::Route::NotFound || route == CommandRouter::Route::Refused) {
    answer(id, CommandResult::failure(error));
    return;
  }

  request.abandoned = abandoned_;
  if (route == CommandRouter::Route::Worker) {
    const bool read = request.name == "plugin:fs|read_file" || request.name == "plugin:fs|read_text_file";
    const CommandRouter* router = &router_;
    auto req = std::make_shared<CommandRequest>(std::move(request));
    onWorker(
        read ? &reads_ : QThreadPool::globalInstance(), read, [router, req] { return router->dispatch(*req); },
        [this, id](CommandResult result) { answer(id, std::move(result)); });
    return;
  }

  // Main-thread commands run from the event loop, after this call has returned, so a
  // dialog never holds up the page's message that asked for it.
  const std::optional<CommandName> name = parseCommandName(request.name);
  auto async = asyncServices_.find(name->service);
  QPointer<HostBridge> self(this);
  Abandoned abandoned = abandoned_;
  if (async != asyncServices_.end()) {
    std::shared_ptr<AsyncHostService> service = async->second;
    QMetaObject::invokeMethod(
        this,
        [self, abandoned, service, id, key = name->key, command = name->command, req = std::move(request)] {
          service->handleAsync(command, req, [self, abandoned, id, key](CommandResult result) {
            if (!result.ok && result.error == kUnknownCommand) result = CommandResult::failure(notImplementedText(key));
            if (self && !abandoned->load()) self->answer(id, std::move(result));
          });
        },
        Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(
        this, [self, abandoned, id, req = std::move(request)] {
          if (self && !abandoned->load()) self->answer(id, self->router_.dispatch(req));
        },
        Qt::QueuedConnection);
  }
}

void HostBridge::openBody(int id, const QString& call) {
  if (bodies_.count(id) != 0) {
    // The page's ids are never reused while a call is open; the open call keeps its own.
    answer(id, CommandResult::failure("invalid call: this call is already open"));
    return;
  }
  if (bodies_.size() >= kMaxBodiesInPieces) {
    answer(id, CommandResult::failure("too many bodies in pieces at once"));
    return;
  }
  if (qsizetype(call.size()) > qsizetype(kMaxCallChars)) {
    answer(id, CommandResult::failure("request too large"));
    return;
  }
  std::string error;
  std::optional<DecodedCall> decoded = decodeCall(PageCall{call.toStdString(), std::string_view()}, error);
  if (!decoded) {
    answer(id, CommandResult::failure(error));
    return;
  }
  CommandRequest& request = decoded->request;
  if (!request.body) {
    answer(id, CommandResult::failure("invalid call: a body in pieces comes without arguments"));
    return;
  }
  request.caller = callerOf(decoded->document);
  const CommandRouter::Route route = router_.classify(request, &error);
  if (route == CommandRouter::Route::NotFound || route == CommandRouter::Route::Refused) {
    answer(id, CommandResult::failure(error));
    return;
  }
  const std::optional<CommandName> name = parseCommandName(request.name);
  auto service = bodyServices_.find(name->service);
  if (route != CommandRouter::Route::Worker || service == bodyServices_.end()) {
    answer(id, CommandResult::failure("invalid call: this command takes no body in pieces"));
    return;
  }

  BodyCall& body = bodies_[id];
  body.busy = true;
  body.lastHeard = std::chrono::steady_clock::now();
  if (!bodySweep_.isActive()) bodySweep_.start();
  QPointer<HostBridge> self(this);
  QThreadPool::globalInstance()->start(
      [self, id, target = service->second, command = name->command, req = std::move(request)] {
        auto failure = std::make_shared<CommandResult>();
        std::shared_ptr<BodyInPieces> opened = target->openBody(command, req, *failure);
        QMetaObject::invokeMethod(
            self.data(), [self, id, opened, failure] {
              if (!self) return;
              auto it = self->bodies_.find(id);
              if (it == self->bodies_.end()) return;  // dropped meanwhile: `opened` undoes itself
              if (!opened) {
                self->bodies_.erase(it);
                self->answer(id, std::move(*failure));
                return;
              }
              it->second.body = opened;
              it->second.busy = false;
              self->advance(id);
            },
            Qt::QueuedConnection);
      });
}

void HostBridge::writeBody(int id, const QString& pieceBase64) {
  auto it = bodies_.find(id);
  // Pieces still on their way to a call that has been answered (it failed) are let go.
  if (it == bodies_.end() || it->second.end != BodyCall::End::None) return;
  if (pieceBase64.size() > kMaxPieceBase64Chars) {
    failBody(id, "request too large");
    return;
  }
  if (it->second.pieces.size() >= kMaxWaitingPieces) {
    failBody(id, "too many pieces of the body waiting");
    return;
  }
  it->second.pieces.push_back(pieceBase64);
  it->second.lastHeard = std::chrono::steady_clock::now();
  advance(id);
}

void HostBridge::endBody(int id, bool complete) {
  auto it = bodies_.find(id);
  if (it == bodies_.end() || it->second.end != BodyCall::End::None) return;
  it->second.end = complete ? BodyCall::End::Complete : BodyCall::End::GivenUp;
  advance(id);
}

void HostBridge::advance(int id) {
  auto it = bodies_.find(id);
  if (it == bodies_.end()) return;
  BodyCall& call = it->second;
  if (call.busy || !call.body) return;
  QPointer<HostBridge> self(this);
  if (!call.pieces.empty()) {
    call.busy = true;
    QString piece = std::move(call.pieces.front());
    call.pieces.pop_front();
    QThreadPool::globalInstance()->start([self, id, body = call.body, piece = std::move(piece)] {
      // Base64 is ASCII: one byte a character.
      const QByteArray text = piece.toLatin1();
      std::optional<Bytes> bytes = base64Decode(std::string_view(text.constData(), std::size_t(text.size())));
      std::optional<std::string> error =
          bytes ? body->append(bytes->data(), bytes->size()) : std::optional<std::string>("invalid request body: not Base64");
      QMetaObject::invokeMethod(
          self.data(), [self, id, error] {
            if (!self) return;
            auto found = self->bodies_.find(id);
            if (found == self->bodies_.end()) return;
            if (error) {
              self->failBody(id, *error);
              return;
            }
            found->second.busy = false;
            found->second.lastHeard = std::chrono::steady_clock::now();
            emit self->bodyTaken(id);
            self->advance(id);
          },
          Qt::QueuedConnection);
    });
    return;
  }
  if (call.end == BodyCall::End::GivenUp) {
    failBody(id, "the body was given up before its end");
    return;
  }
  if (call.end == BodyCall::End::Complete) {
    call.busy = true;
    QThreadPool::globalInstance()->start([self, id, body = call.body] {
      auto result = std::make_shared<CommandResult>(body->finish());
      QMetaObject::invokeMethod(
          self.data(), [self, id, result] {
            if (!self) return;
            self->bodies_.erase(id);
            self->answer(id, std::move(*result));
          },
          Qt::QueuedConnection);
    });
  }
}

void HostBridge::failBody(int id, const std::string& error) {
  // Dropping the body undoes it, now or when the worker still holding it lets go.
  bodies_.erase(id);
  answer(id, CommandResult::failure(error));
}

void HostBridge::dropBodies(const std::string& error) {
  std::vector<int> ids;
  for (const auto& [id, call] : bodies_) ids.push_back(id);
  for (int id : ids) failBody(id, error);
}

void HostBridge::dropSilentBodies() {
  const auto now = std::chrono::steady_clock::now();
  std::vector<int> silent;
  for (const auto& [id, call] : bodies_) {
    const bool waitingForThePage = !call.busy && call.pieces.empty() && call.end == BodyCall::End::None;
    if (waitingForThePage && now - call.lastHeard >= kBodyPieceWait) silent.push_back(id);
  }
  for (int id : silent) failBody(id, "the body's pieces stopped coming");
  if (bodies_.empty()) bodySweep_.stop();
}

bool HostBridge::event(QEvent* event) {
  if (event->type() == QEvent::DeferredDelete) return true;
  return QObject::event(event);
}

void HostBridge::answer(int id, CommandResult result) {
  if (result.ok && result.bytes && result.bytes->size() > kInlineAnswerBytes && pickup_) {
    // Too large for a channel message: the page fetches the bytes themselves.
    emit answered(id, QString::fromStdString(pickupAnswerText(pickup_->put(std::move(result)).toStdString())));
    return;
  }
  emit answered(id, QString::fromStdString(answerText(result)));
}

}  // namespace velorane
