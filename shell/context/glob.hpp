#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velorane {

// A path glob compiled once and matched against whole '/'-separated paths:
//   "**" as a whole component: any number of components, none included, so "a/**"
//        matches "a" itself, "a/b" and "a/b/c";
//   "*"  inside a component: any run of characters within that one component;
//   "\x" the character x itself (how exact patterns escape their special characters);
// every other character stands for itself, and a pattern without "/**" matches only the
// one path it names. Case-insensitive (ASCII) matching serves Windows paths.
class GlobPattern {
 public:
  explicit GlobPattern(std::string_view pattern, bool caseInsensitive = false);
  bool matches(std::string_view path) const;
  const std::string& text() const { return text_; }

 private:
  struct Piece {
    bool star = false;
    std::string literal;
  };
  struct Component {
    bool globstar = false;
    std::vector<Piece> pieces;
  };
  bool matchFrom(std::size_t pi, const std::vector<std::string_view>& parts, std::size_t si) const;
  bool matchComponent(const Component& c, std::string_view part) const;

  std::string text_;
  bool caseInsensitive_;
  std::vector<Component> components_;
};

// One-off match; use GlobPattern when the pattern is matched more than once.
bool globMatch(std::string_view pattern, std::string_view path, bool caseInsensitive = false);

// Escapes the characters globs treat specially ('*', '?', '[', ']', '{', '}', '\'), so the
// result matches exactly the given text.
std::string escapeGlob(std::string_view text);

// Flat wildcard for addresses: '*' is any run of any characters, the rest is literal.
bool wildcardMatch(std::string_view pattern, std::string_view text);

}  // namespace velorane
