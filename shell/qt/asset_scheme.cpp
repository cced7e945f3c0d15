#include "asset_scheme.hpp"

#include "answer_pickup.hpp"

#include <QBuffer>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace velorane {

void registerAssetScheme() {
  QWebEngineUrlScheme scheme(kAssetScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
  // Secure + CORS: module scripts load in CORS mode and IndexedDB is available;
  // Local: the pages are the shell's own and may not be framed by the web.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                  QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl startPageUrl(const std::string& pagePath) {
  QUrl url;
  url.setScheme(QString::fromLatin1(kAssetScheme));
  url.setHost(QString::fromLatin1(kAssetHost));
  const QString path = QString::fromStdString(pagePath);
  url.setPath(path.startsWith('/') ? path : QLatin1Char('/') + path);
  return url;
}

std::string requestPathOf(const QUrl& url) {
  QByteArray text = url.path(QUrl::FullyEncoded).toUtf8();
  if (url.hasQuery()) text += '?' + url.query(QUrl::FullyEncoded).toUtf8();
  if (url.hasFragment()) text += '#' + url.fragment(QUrl::FullyEncoded).toUtf8();
  return text.toStdString();
}

AssetSchemeHandler::AssetSchemeHandler(const AssetSet& assets, AnswerPickup* pickup, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), assets_(assets), pickup_(pickup) {}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  if (job->requestMethod() != QByteArrayLiteral("GET")) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  if (url.host() != QLatin1String(kAssetHost)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  const QString path = url.path();
  const QLatin1String pickupPrefix(AnswerPickup::kPathPrefix);
  if (pickup_ != nullptr && path.startsWith(pickupPrefix)) {
    if (QIODevice* answer = pickup_->take(path.mid(pickupPrefix.size()), job)) {
      job->reply(QByteArrayLiteral("application/octet-stream"), answer);
      return;
    }
  }
  std::optional<ServedAsset> asset = assets_.serve(requestPathOf(url));
  if (!asset) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The buffer belongs to the job, which reads it after this call returns.
  auto* body = new QBuffer(job);
  body->setData(reinterpret_cast<const char*>(asset->body.data()), qsizetype(asset->body.size()));
  body->open(QIODevice::ReadOnly);
  job->reply(QByteArray::fromStdString(asset->contentType), body);
}

}  // namespace velorane
