#include "glob.hpp"

namespace velorane {
namespace {

char fold(char c, bool caseInsensitive) {
  if (caseInsensitive && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

std::vector<std::string_view> splitPath(std::string_view path) {
  // A trailing separator names the same folder ("a/b/" is "a/b"), except the root itself.
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      parts.push_back(path.substr(start));
      return parts;
    }
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

// Splits a pattern on unescaped '/'; escapes stay in place for the component parser.
std::vector<std::string> splitPattern(std::string_view pattern) {
  while (pattern.size() > 1 && pattern.back() == '/' &&
         !(pattern.size() >= 2 && pattern[pattern.size() - 2] == '\\')) {
    pattern.remove_suffix(1);
  }
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\' && i + 1 < pattern.size()) {
      parts.back() += c;
      parts.back() += pattern[++i];
    } else if (c == '/') {
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  return parts;
}

}  // namespace

GlobPattern::GlobPattern(std::string_view pattern, bool caseInsensitive)
    : text_(pattern), caseInsensitive_(caseInsensitive) {
  for (const std::string& raw : splitPattern(pattern)) {
    Component component;
    if (raw == "**") {
      component.globstar = true;
      components_.push_back(std::move(component));
      continue;
    }
    for (std::size_t i = 0; i < raw.size(); ++i) {
      char c = raw[i];
      if (c == '*') {
        if (component.pieces.empty() || !component.pieces.back().star) {
          component.pieces.push_back(Piece{true, {}});
        }
        continue;
      }
      if (c == '\\' && i + 1 < raw.size()) c = raw[++i];
      if (component.pieces.empty() || component.pieces.back().star) component.pieces.push_back(Piece{});
      component.pieces.back().literal += fold(c, caseInsensitive_);
    }
    components_.push_back(std::move(component));
  }
}

bool GlobPattern::matchComponent(const Component& c, std::string_view part) const {
  // Classic wildcard matching with one backtrack point per star.
  std::size_t pos = 0;
  std::size_t starPiece = std::string::npos, starPos = 0;
  std::size_t i = 0;
  auto literalAt = [&](const std::string& lit, std::size_t at) {
    if (at + lit.size() > part.size()) return false;
    for (std::size_t k = 0; k < lit.size(); ++k) {
      if (fold(part[at + k], caseInsensitive_) != lit[k]) return false;
    }
    return true;
  };
  while (true) {
    if (i == c.pieces.size()) {
      if (pos == part.size()) return true;
    } else if (c.pieces[i].star) {
      starPiece = i;
      starPos = pos;
      ++i;
      continue;
    } else if (literalAt(c.pieces[i].literal, pos)) {
      pos += c.pieces[i].literal.size();
      ++i;
      continue;
    }
    if (starPiece == std::string::npos || starPos >= part.size()) return false;
    ++starPos;
    pos = starPos;
    i = starPiece + 1;
  }
}

bool GlobPattern::matchFrom(std::size_t pi, const std::vector<std::string_view>& parts,
                            std::size_t si) const {
  while (pi < components_.size()) {
    const Component& c = components_[pi];
    if (c.globstar) {
      for (std::size_t skip = si; skip <= parts.size(); ++skip) {
        if (matchFrom(pi + 1, parts, skip)) return true;
      }
      return false;
    }
    if (si == parts.size() || !matchComponent(c, parts[si])) return false;
    ++pi;
    ++si;
  }
  return si == parts.size();
}

bool GlobPattern::matches(std::string_view path) const {
  std::vector<std::string_view> parts = splitPath(path);
  return matchFrom(0, parts, 0);
}

bool globMatch(std::string_view pattern, std::string_view path, bool caseInsensitive) {
  return GlobPattern(pattern, caseInsensitive).matches(path);
}

std::string escapeGlob(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '*': case '?': case '[': case ']': case '{': case '}': case '\\':
        out += '\\';
        break;
      default:
        break;
    }
    out += c;
  }
  return out;
}

bool wildcardMatch(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0, starP = std::string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace velorane
