#pragma once
// The program's default window icon, compiled into the executable: 32 x 32 RGBA, opaque.

#include <array>
#include <cstdint>

#include "config/application_context.h"

namespace sv::config {

inline constexpr uint32_t kDefaultIconSize = 32;
extern const std::array<uint8_t, kDefaultIconSize * kDefaultIconSize * 4> kDefaultWindowIconPixels;

// The icon as the context carries it: borrowed, pointing at the constant data above.
Icon defaultWindowIcon();

}  // namespace sv::config
