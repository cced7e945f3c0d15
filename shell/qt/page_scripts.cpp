#include "page_scripts.hpp"

#include <QFile>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

namespace velorane {

namespace {

std::optional<std::string> readResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll().toStdString();
}

}  // namespace

std::optional<std::string> pageScriptSource(const char* fileName) {
  return readResource(QStringLiteral(":/velorane/page/") + QLatin1String(fileName));
}

std::optional<std::string> hostInterfaceScript() {
  std::optional<std::string> channel = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  std::optional<std::string> host = pageScriptSource("host.js");
  if (!channel || !host) return std::nullopt;
  return "(function () {\n" + *channel + "\n;\n" + *host + "\n})();\n";
}

void installPageScripts(QWebEngineProfile& profile, const std::string& hostInterface,
                        const std::vector<std::string>& serviceScripts) {
  QWebEngineScriptCollection* scripts = profile.scripts();
  auto add = [scripts](const QString& name, const std::string& source) {
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromStdString(source));
    scripts->insert(script);
  };
  add(QStringLiteral("velorane-host"), hostInterface);
  int n = 0;
  for (const std::string& source : serviceScripts) add(QStringLiteral("velorane-service-%1").arg(++n), source);
}

}  // namespace velorane
