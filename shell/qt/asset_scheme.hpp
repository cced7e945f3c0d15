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

// Serves the embedded asset set. GET only; every request decompresses its asset
// afresh; a path that matches nothing fails as not found. No security-policy
// header is attached.
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit AssetSchemeHandler(const AssetSet& assets, QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const AssetSet& assets_;
};

// The path, query and fragment of a request URL, still percent-encoded, as the
// asset lookup expects them.
std::string requestPathOf(const QUrl& url);

}  // namespace velorane
