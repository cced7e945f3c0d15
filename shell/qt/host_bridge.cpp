#include "host_bridge.hpp"

#include <QEvent>
#include <QThreadPool>
#include <QUrl>
#include <QWebEnginePage>

#include "answer_pickup.hpp"
#include "host_links.hpp"

namespace velorane {

namespace {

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
  }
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

  if (route == CommandRouter::Route::Worker) {
    QPointer<HostBridge> self(this);
    const CommandRouter* router = &router_;
    // The pool is drained before the bridge is destroyed (see the shutdown), so `self`
    // is alive when the answer is posted back to the main thread.
    QThreadPool::globalInstance()->start([self, router, id, req = std::move(request)] {
      auto result = std::make_shared<CommandResult>(router->dispatch(req));
      QMetaObject::invokeMethod(
          self.data(), [self, id, result] {
            if (self) self->answer(id, std::move(*result));
          },
          Qt::QueuedConnection);
    });
    return;
  }

  // Main-thread commands run from the event loop, after this call has returned, so a
  // dialog never holds up the page's message that asked for it.
  const std::optional<CommandName> name = parseCommandName(request.name);
  auto async = asyncServices_.find(name->service);
  QPointer<HostBridge> self(this);
  if (async != asyncServices_.end()) {
    std::shared_ptr<AsyncHostService> service = async->second;
    QMetaObject::invokeMethod(
        this,
        [self, service, id, key = name->key, command = name->command, req = std::move(request)] {
          service->handleAsync(command, req, [self, id, key](CommandResult result) {
            if (!result.ok && result.error == kUnknownCommand) result = CommandResult::failure(notImplementedText(key));
            if (self) self->answer(id, std::move(result));
          });
        },
        Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(
        this, [self, id, req = std::move(request)] {
          if (self) self->answer(id, self->router_.dispatch(req));
        },
        Qt::QueuedConnection);
  }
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
