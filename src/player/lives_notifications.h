#pragma once
// What the player record needs of the local notifications: the two calls that renew the
// reminder of full lives. Unset members do nothing, so a record without notifications works.
#include <cstdint>
#include <functional>
#include <string_view>

namespace hv {

struct LivesNotifications {
  std::function<void(std::string_view type)> cancelType;
  std::function<void(std::string_view type, std::int64_t secondsAhead)> add;
};

}  // namespace hv
