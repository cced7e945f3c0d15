// The yardstick of the cold-start benchmark: a bare Qt WebEngine view that loads the
// same ui/dist files, uncompressed and from memory, through a plain scheme handler.
// Usage: velorane-bare-view <dist folder> [<profile storage folder> [<scheme>]]
// With a storage folder and the program's own scheme it opens the program's database in place:
// the floor of the program's start on the same store.
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QStandardPaths>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <memory>

namespace {

class PlainHandler : public QWebEngineUrlSchemeHandler {
 public:
  explicit PlainHandler(const QString& dist) {
    QDirIterator it(dist, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString file = it.next();
      QFile f(file);
      if (f.open(QIODevice::ReadOnly)) files_.insert(QLatin1Char('/') + QDir(dist).relativeFilePath(file), f.readAll());
    }
  }
  void requestStarted(QWebEngineUrlRequestJob* job) override {
    QString path = job->requestUrl().path();
    if (path.isEmpty() || path == QLatin1String("/")) path = QStringLiteral("/index.html");
    auto it = files_.constFind(path);
    if (it == files_.constEnd()) it = files_.constFind(QStringLiteral("/index.html"));
    QByteArray type = "application/octet-stream";
    if (path.endsWith(".html")) type = "text/html";
    else if (path.endsWith(".js")) type = "text/javascript";
    else if (path.endsWith(".css")) type = "text/css";
    else if (path.endsWith(".png")) type = "image/png";
    auto* body = new QBuffer(job);
    body->setData(it.value());
    body->open(QIODevice::ReadOnly);
    job->reply(type, body);
  }

 private:
  QHash<QString, QByteArray> files_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const QByteArray schemeName = argc > 3 ? QByteArray(argv[3]) : QByteArray("bare");
  QWebEngineUrlScheme scheme(schemeName);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                  QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  PlainHandler handler(QString::fromLocal8Bit(argv[1]));
  int code = 0;
  {
    auto profile = std::make_unique<QWebEngineProfile>(QStringLiteral("bare"));
    profile->setPersistentStoragePath(argc > 2 ? QString::fromLocal8Bit(argv[2])
                                                : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                                                      QStringLiteral("/velorane-bare-view"));
    profile->installUrlSchemeHandler(schemeName, &handler);
    auto page = std::make_unique<QWebEnginePage>(profile.get());
    auto view = std::make_unique<QWebEngineView>();
    view->setPage(page.get());
    view->resize(1280, 820);
    page->load(QUrl(QString::fromLatin1(schemeName) + QStringLiteral("://localhost/index.html")));
    view->show();
    code = app.exec();
    view.reset();
    page.reset();
  }
  return code;
}
