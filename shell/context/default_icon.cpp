#include "default_icon.hpp"

namespace velorane {
namespace {

// default_icon_data.inc is generated from the 16-pixel icon image by the icon tool. Until it
// exists the icon is fully transparent, so the shell still builds.
#if __has_include("default_icon_data.inc")
const std::uint8_t kDefaultIconRgba[] =
#include "default_icon_data.inc"
    ;
#else
const std::uint8_t kDefaultIconRgba[kDefaultIconBytes] = {};
#endif

static_assert(sizeof kDefaultIconRgba == kDefaultIconBytes,
              "the default window icon must be 16 x 16 RGBA");

}  // namespace

IconView defaultWindowIcon() { return IconView{kDefaultIconRgba, kDefaultIconSize, kDefaultIconSize}; }

}  // namespace velorane
