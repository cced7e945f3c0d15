#include "page_scripts.hpp"

#include <QFile>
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

std::optional<HostInterface> hostInterfaceScripts() {
  std::optional<std::string> channel = readResource(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
  std::optional<std::string> relay = pageScriptSource("host-channel.js");
  std::optional<std::string> page = pageScriptSource("host.js");
  if (!channel || !relay || !page) return std::nullopt;
  return HostInterface{*page, "(function () {\n" + *channel + "\n;\n" + *relay + "\n})();\n"};
}

int hostChannelWorld() { return QWebEngineScript::ApplicationWorld; }

void installPageScripts(QWebEngineScriptCollection& collection, const HostInterface& hostInterface,
                        const std::vector<std::string>& serviceScripts) {
  QWebEngineScriptCollection* scripts = &collection;
  auto add = [scripts](const QString& name, const std::string& source, int world) {
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(quint32(world));
    script.setRunsOnSubFrames(false);
    script.setSourceCode(QString::fromStdString(source));
    scripts->insert(script);
  };
  add(QStringLiteral("velorane-host-channel"), hostInterface.channelSide, hostChannelWorld());
  add(QStringLiteral("velorane-host"), hostInterface.pageSide, QWebEngineScript::MainWorld);
  int n = 0;
  for (const std::string& source : serviceScripts) {
    add(QStringLiteral("velorane-service-%1").arg(++n), source, QWebEngineScript::MainWorld);
  }
}

}  // namespace velorane
