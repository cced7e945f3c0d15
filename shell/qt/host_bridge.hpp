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

class AsyncHostService;

// The object the page reaches as `veloraneHost` over the web channel. Only the slot
// and the signal below are visible to the page.
//   invoke returns at once; every call is answered later, exactly once, by `answered`
//   on the main thread. File commands run on worker threads, dialog and window
//   commands on the main thread (dialogs without blocking the page).
class HostBridge : public QObject {
  Q_OBJECT
 public:
  HostBridge(const CommandRouter& router, const std::vector<std::shared_ptr<HostService>>& services,
             QWebEnginePage* page, QObject* parent = nullptr);

 public slots:
  void invoke(int id, const QString& cmd, const QString& argsJson, const QString& bodyBase64,
              const QString& headersJson);

 signals:
  void answered(int id, bool ok, const QString& valueJson, const QString& bytesBase64, const QString& error);

 protected:
  // The web channel shows every public slot of an object, QObject::deleteLater too. The
  // bridge's life is the shell's business: a deletion asked for by the page is ignored.
  bool event(QEvent* event) override;

 private:
  void answer(int id, const CommandResult& result);
  Caller currentCaller() const;

  const CommandRouter& router_;
  std::map<std::string, std::shared_ptr<AsyncHostService>> asyncServices_;
  QPointer<QWebEnginePage> page_;
};

}  // namespace velorane
