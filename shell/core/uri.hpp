#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velorane {

// Decodes %XX escapes (either case of hex digit). A '%' not followed by two hex digits
// makes the whole text invalid: nullopt. '+' is kept as is (this is not form encoding).
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace velorane
