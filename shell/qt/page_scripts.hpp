#pragma once

#include <optional>
#include <string>
#include <vector>

class QWebEngineScriptCollection;

namespace velorane {

// The page scripts compiled into the program (shell/page/*.js as Qt resources).
// nullopt when the resource is missing: a broken build, reported at start.
std::optional<std::string> pageScriptSource(const char* fileName);

// The two halves of the host's page interface: host.js, which gives the page its
// interface, and the channel script (Qt's qwebchannel.js and host-channel.js in one
// function scope), which alone talks to the host.
struct HostInterface {
  std::string pageSide;
  std::string channelSide;
};
std::optional<HostInterface> hostInterfaceScripts();

// The script world of the channel script and of the web channel's transport: one the
// page's own scripts cannot reach.
int hostChannelWorld();

// Installs the host interface and then every service script in the collection, at document
// creation: they run before the page's own scripts on every load and reload. The channel
// half goes to the channel's world, the rest to the page's main world.
void installPageScripts(QWebEngineScriptCollection& collection, const HostInterface& hostInterface,
                        const std::vector<std::string>& serviceScripts);

}  // namespace velorane
