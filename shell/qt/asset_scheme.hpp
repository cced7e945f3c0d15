#pragma once

#include <QWebEngineUrlSchemeHandler>

#include "assets.hpp"

namespace velorane {

// The interface's own origin: velorane://localhost/...
inline constexpr const char* kAssetScheme = "velorane";
inline constexpr const char* kAssetHost = "localhost";

// Must run before QApplication exists: the web engine reads its schemes at start.
void registerAssetScheme();

// "velorane://localhost/" + the window record's start page.
QUrl startPageUrl(const std::string& pagePath);

class AnswerPickup;

// Serves the embedded asset set. GET only; every request decompresses its asset
// afresh; a path that matches nothing fails as not found. No security-policy
// header is attached. A path under the pickup's prefix that names a waiting byte answer
// serves that answer once, as application/octet-stream; any other such path is looked up
// among the assets like every path.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  AssetSchemeHandler(const AssetSet& assets, AnswerPickup* pickup, QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const AssetSet& assets_;
  AnswerPickup* pickup_;
};

// The path, query and fragment of a request URL, still percent-encoded, as the
// asset lookup expects them.
std::string requestPathOf(const QUrl& url);

}  // namespace velorane
