#pragma once

#include <optional>
#include <string>
#include <vector>

class QWebEngineProfile;

namespace velorane {

// The page scripts compiled into the program (shell/page/*.js as Qt resources).
// nullopt when the resource is missing: a broken build, reported at start.
std::optional<std::string> pageScriptSource(const char* fileName);

// The host's page interface: Qt's qwebchannel.js and host.js in one function scope.
std::optional<std::string> hostInterfaceScript();

// Installs the host interface and then every service script in the profile, at document
// creation in the page's main world: they run before the page's own scripts on every
// load and reload.
void installPageScripts(QWebEngineProfile& profile, const std::string& hostInterface,
                        const std::vector<std::string>& serviceScripts);

}  // namespace velorane
