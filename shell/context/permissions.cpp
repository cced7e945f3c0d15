#include "permissions.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "core/uri.hpp"

namespace velorane {
namespace {

struct GrantRow {
  const char* service;
  std::vector<const char*> commands;
  // How many identical grants each command of the row carries: the permissions of the
  // granted union overlap on these.
  int grants;
};

// The allowed commands of the main window. Grant counts: the window's default commands
// are reached both through the core default set and through the window's own default
// set; the dialog commands through the dialog's default set and its single permissions
// (message a third time); and in fs, allow-write-file also grants open and write, and
// allow-read-text-file-lines also grants read_text_file_lines_next.
const std::vector<GrantRow>& grantRows() {
  static const std::vector<GrantRow> rows = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "version", "framework_version"},
       1},
      {"event", {"emit", "emit_to", "listen", "unlisten"}, 1},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}, 1},
      {"menu",
       {"append", "create_default", "get", "insert", "is_checked", "is_enabled", "items", "new",
        "popup", "prepend", "remove", "remove_at", "set_accelerator", "set_as_app_menu",
        "set_as_help_menu_for_nsapp", "set_as_window_menu", "set_as_windows_menu_for_nsapp",
        "set_checked", "set_enabled", "set_icon", "set_text", "text"},
       1},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"},
       1},
      {"resources", {"close"}, 1},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click",
        "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"},
       1},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}, 1},
      // The shell's own: the interface puts its record stores on the disk before each commit, and
      // says once it has read them at its start.
      {"webview", {"flush_store", "store_read"}, 1},
      {"window",
       {"activity_name", "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize",
        "is_always_on_top", "is_closable", "is_decorated", "is_enabled", "is_focused",
        "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable", "is_minimized",
        "is_resizable", "is_visible", "monitor_from_point", "outer_position", "outer_size",
        "primary_monitor", "scale_factor", "scene_identifier", "theme", "title"},
       2},
      {"window", {"close", "maximize", "minimize", "start_dragging", "toggle_maximize", "unmaximize"}, 1},
      {"dialog", {"message"}, 3},
      {"dialog", {"open", "save"}, 2},
      {"fs",
       {"exists", "mkdir", "read", "read_dir", "read_file", "read_text_file",
        "read_text_file_lines", "write_file", "write_text_file"},
       1},
      {"fs", {"open", "write", "read_text_file_lines_next"}, 2},
      {"opener", {"open_url", "reveal_item_in_dir"}, 1},
  };
  return rows;
}

// Characters an address handed to the system must not hold: every control, space, line or
// paragraph separator and formatting character of Unicode (Cc, Zs, Zl, Zp, Cf). A handler
// may drop or act on them, so the address it opens would differ from the one checked.
struct CodeRange {
  char32_t first, last;
};
constexpr CodeRange kUnclean[] = {
    {0x0000, 0x0020}, {0x007F, 0x00A0}, {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x061C, 0x061C},
    {0x06DD, 0x06DD}, {0x070F, 0x070F}, {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x1680, 0x1680},
    {0x180E, 0x180E}, {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x2064}, {0x2066, 0x206F},
    {0x3000, 0x3000}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool isUnclean(char32_t c) {
  return std::any_of(std::begin(kUnclean), std::end(kUnclean),
                     [c](const CodeRange& r) { return c >= r.first && c <= r.last; });
}

// Whether the text is well-formed UTF-8 holding no unclean character.
bool isCleanText(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || (extra > 0 && i + static_cast<std::size_t>(extra) >= text.size())) return false;
    char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || isUnclean(c)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A mail address that asks the mail program to attach a file of this computer. Mail
// programs differ in where they look for fields (some after a "&" with no "?" before it,
// some in an encoded form), so every run between "?" and "&" counts as a field, at every
// level of decoding.
bool asksForAnAttachment(std::string_view mailto) {
  std::string text(mailto);
  for (int level = 0; level < 4; ++level) {
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find_first_of("?&", start);
      if (end == std::string::npos) end = text.size();
      std::string_view field(text.data() + start, end - start);
      const std::string name = lowerAscii(field.substr(0, field.find('=')));
      if (name == "attach" || name == "attachment") return true;
      start = end + 1;
    }
    std::optional<std::string> decoded = percentDecode(text);
    if (!decoded) return true;  // unreadable: refused rather than guessed at
    if (*decoded == text) return false;
    text = std::move(*decoded);
  }
  return true;  // encoded over and over: refused rather than guessed at
}

// The host of a web address's authority (what follows "//" up to the path, query or
// fragment), without the user part before an "@" and the port after a ":".
std::string_view hostOf(std::string_view authority) {
  std::size_t at = authority.rfind('@');
  std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  if (!host.empty() && host.front() == '[') {
    std::size_t close = host.find(']');
    return close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
  }
  return host.substr(0, host.find(':'));
}

}  // namespace

const std::vector<std::string>& fsScopeAllowPatterns() {
  static const std::vector<std::string> patterns = {
      "$APPCONFIG", "$APPDATA", "$APPLOCALDATA", "$APPCACHE", "$APPLOG",
      "$APPCONFIG", "$APPCONFIG/**", "$APPDATA", "$APPDATA/**", "$APPLOCALDATA",
      "$APPLOCALDATA/**", "$APPCACHE", "$APPCACHE/**", "$APPLOG", "$APPLOG/**"};
  return patterns;
}

std::vector<std::string> fsScopeDenyPatterns(Platform platform) {
  std::vector<std::string> patterns = {"$APPLOCALDATA/EBWebView/**"};
  if (platform == Platform::Linux) {
    for (const char* p : {"$APPLOCALDATA/CacheStorage/**", "$APPLOCALDATA/cookies",
                          "$APPLOCALDATA/hsts-storage.sqlite", "$APPLOCALDATA/serviceworkers/**",
                          "$APPLOCALDATA/WebKitCache/**", "$APPLOCALDATA/databases/**",
                          "$APPLOCALDATA/localstorage/**", "$APPLOCALDATA/mediakeys/**",
                          "$APPLOCALDATA/storage/**"}) {
      patterns.emplace_back(p);
    }
  }
  return patterns;
}

const std::vector<std::string>& openerScopeAllowUrls() {
  static const std::vector<std::string> urls = {"mailto:*", "tel:*", "http://*", "https://*"};
  return urls;
}

bool openerUrlAllowed(std::string_view url) {
  if (!isCleanText(url)) return false;
  std::size_t colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  std::string normalised = lowerAscii(url.substr(0, colon)) + std::string(url.substr(colon));
  if (!std::any_of(openerScopeAllowUrls().begin(), openerScopeAllowUrls().end(),
                   [&normalised](const std::string& pattern) { return wildcardMatch(pattern, normalised); })) {
    return false;
  }
  const std::string_view scheme(normalised.data(), colon);
  std::string_view rest = url.substr(colon + 1);
  if (scheme == "http" || scheme == "https") {
    rest.remove_prefix(2);  // "//", which the pattern required
    if (hostOf(rest.substr(0, rest.find_first_of("/?#"))).empty()) return false;
  }
  if (rest.empty()) return false;
  return !(scheme == "mailto" && asksForAnAttachment(rest));
}

std::optional<std::string> checkOpenerUrl(std::string_view url) {
  if (openerUrlAllowed(url)) return std::nullopt;
  return "Not allowed to open url " + std::string(url);
}

PermissionSet::PermissionSet(Platform platform) : fsDeny_(fsScopeDenyPatterns(platform)) {
  // Compiled once here; every grant refers to the same pattern.
  auto mainWindow = std::make_shared<const GlobPattern>("main");
  for (const GrantRow& row : grantRows()) {
    for (const char* command : row.commands) {
      std::vector<CommandGrant>& grants =
          allowed_[std::string("plugin:") + row.service + "|" + command];
      for (int i = 0; i < row.grants; ++i) {
        grants.push_back(CommandGrant{ExecutionContext::Local, mainWindow});
      }
    }
  }
}

std::optional<std::string> PermissionSet::checkCommand(const std::string& key,
                                                       const Caller& caller) const {
  auto matches = [&caller](const CommandGrant& g) {
    bool contextOk = g.context == ExecutionContext::Local ? caller.localOrigin : !caller.localOrigin;
    return contextOk && g.window && g.window->matches(caller.windowLabel);
  };
  auto refused = "Command " + key + " not allowed by ACL";
  if (auto it = denied_.find(key); it != denied_.end()) {
    if (std::any_of(it->second.begin(), it->second.end(), matches)) return refused;
  }
  auto it = allowed_.find(key);
  if (it == allowed_.end()) return refused;
  if (std::any_of(it->second.begin(), it->second.end(), matches)) return std::nullopt;
  return refused;
}

std::size_t PermissionSet::grantCount() const {
  std::size_t n = 0;
  for (const auto& entry : allowed_) n += entry.second.size();
  return n;
}

std::vector<std::string> PermissionSet::allowedKeys() const {
  std::vector<std::string> keys;
  keys.reserve(allowed_.size());
  for (const auto& entry : allowed_) keys.push_back(entry.first);
  return keys;
}

const std::vector<CommandGrant>* PermissionSet::grantsFor(std::string_view key) const {
  auto it = allowed_.find(key);
  return it == allowed_.end() ? nullptr : &it->second;
}

}  // namespace velorane
