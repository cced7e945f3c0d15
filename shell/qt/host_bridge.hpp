#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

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

// The object the host's channel script reaches as `veloraneHost` over the web channel,
// in a script world the page's own scripts cannot enter (shell/page/host-channel.js).
//   invoke returns at once; every call is answered later, exactly once, by `answered`
//   on the main thread, whatever it holds. File commands run on worker threads, dialog
//   and window commands on the main thread (dialogs without blocking the page).
// A call is checked against the origin of the page as it is when the call arrives and
// against the address of the document that sent it; both must be the shell's own.
class HostBridge : public QObject {
  Q_OBJECT
 public:
  HostBridge(const CommandRouter& router, const std::vector<std::shared_ptr<HostService>>& services,
             QWebEnginePage* page, AnswerPickup* pickup, QObject* parent = nullptr);

 public slots:
  void invoke(int id, const QString& call, const QString& bodyBase64);

 signals:
  void answered(int id, const QString& answer);

 protected:
  // The web channel shows every public slot of an object, QObject::deleteLater too. The
  // bridge's life is the shell's business: a deletion asked for over the channel is ignored.
  bool event(QEvent* event) override;

 private:
  void answer(int id, CommandResult result);
  Caller callerOf(const std::string& document) const;

  const CommandRouter& router_;
  std::map<std::string, std::shared_ptr<AsyncHostService>> asyncServices_;
  QPointer<QWebEnginePage> page_;
  QPointer<AnswerPickup> pickup_;
};

}  // namespace velorane
