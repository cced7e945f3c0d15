#include "host_bridge.hpp"

#include <QEvent>
#include <QThreadPool>
#include <QUrl>
#include <QWebEnginePage>

#include "host_links.hpp"

namespace velorane {

HostBridge::HostBridge(const CommandRouter& router, const std::vector<std::shared_ptr<HostService>>& services,
                       QWebEnginePage* page, QObject* parent)
    : QObject(parent), router_(router), page_(page) {
  for (const auto& service : services) {
    if (auto async = std::dynamic_pointer_cast<AsyncHostService>(service)) {
      asyncServices_.emplace(async->name(), async);
    }
  }
}

Caller HostBridge::currentCaller() const {
  // The web channel belongs to this one page, so the caller is whatever document the
  // page shows now: a page that navigated elsewhere loses every grant.
  const QUrl url = page_ ? page_->url() : QUrl();
  return callerOf(url.scheme().toStdString(), url.host().toStdString(), url.port());
}

void HostBridge::invoke(int id, const QString& cmd, const QString& argsJson, const QString& bodyBase64,
                        const QString& headersJson) {
  if (qsizetype(bodyBase64.size()) > qsizetype(kMaxBodyBase64Chars) ||
      qsizetype(argsJson.size()) > qsizetype(kMaxArgsChars)) {
    answer(id, CommandResult::failure("request too large"));
    return;
  }
  const PageCall call{cmd.toStdString(), argsJson.toStdString(), bodyBase64.toStdString(),
                      headersJson.toStdString()};
  std::string error;
  std::optional<CommandRequest> request = requestOf(call, currentCaller(), error);
  if (!request) {
    answer(id, CommandResult::failure(error));
    return;
  }
  const CommandRouter::Route route = router_.classify(*request, &error);
  if (route == CommandRouter::Route::NotFound || route == CommandRouter::Route::Refused) {
    answer(id, CommandResult::failure(error));
    return;
  }

  if (route == CommandRouter::Route::Worker) {
    QPointer<HostBridge> self(this);
    const CommandRouter* router = &router_;
    // The pool is drained before the bridge is destroyed (see the shutdown), so `self`
    // is alive when the answer is posted back to the main thread.
    QThreadPool::globalInstance()->start([self, router, id, req = std::move(*request)] {
      CommandResult result = router->dispatch(req);
      QMetaObject::invokeMethod(
          self.data(), [self, id, result] {
            if (self) self->answer(id, result);
          },
          Qt::QueuedConnection);
    });
    return;
  }

  // Main-thread commands run from the event loop, after this call has returned, so a
  // dialog never holds up the page's message that asked for it.
  const std::optional<CommandName> name = parseCommandName(request->name);
  auto async = asyncServices_.find(name->service);
  QPointer<HostBridge> self(this);
  if (async != asyncServices_.end()) {
    std::shared_ptr<AsyncHostService> service = async->second;
    QMetaObject::invokeMethod(
        this,
        [self, service, id, key = name->key, command = name->command, req = std::move(*request)] {
          service->handleAsync(command, req, [self, id, key](CommandResult result) {
            if (!result.ok && result.error == kUnknownCommand) result = CommandResult::failure(notImplementedText(key));
            if (self) self->answer(id, result);
          });
        },
        Qt::QueuedConnection);
  } else {
    QMetaObject::invokeMethod(
        this, [self, id, req = std::move(*request)] {
          if (self) self->answer(id, self->router_.dispatch(req));
        },
        Qt::QueuedConnection);
  }
}

bool HostBridge::event(QEvent* event) {
  if (event->type() == QEvent::DeferredDelete) return true;
  return QObject::event(event);
}

void HostBridge::answer(int id, const CommandResult& result) {
  const PageAnswer a = answerOf(result);
  emit answered(id, a.ok, QString::fromStdString(a.valueJson), QString::fromStdString(a.bytesBase64),
                QString::fromStdString(a.error));
}

}  // namespace velorane
