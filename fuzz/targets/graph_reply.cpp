// A reply of the social graph as the account reads it: the granted permissions, the player's own
// data and the friends.
#include <string_view>

#include "fuzz_support.h"
#include "online/graph_replies.h"
#include "platform/log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  hv::log::Capture quiet;
  const std::string_view reply(reinterpret_cast<const char*>(data), size);
  (void)hv::readPermissionGranted(reply, "user_friends");
  if (auto me = hv::readGraphMe(reply)) {
    if (me->id && me->id->size() > hv::kMaxGraphIdLength) __builtin_trap();
    if (me->firstName && me->firstName->size() > hv::kMaxGraphNameLength) __builtin_trap();
  }
  if (auto friends = hv::readGraphFriends(reply)) {
    if (friends->size() > hv::kMaxGraphFriends) __builtin_trap();
    for (const auto& id : *friends)
      if (id.empty() || id.size() > hv::kMaxGraphIdLength) __builtin_trap();
  }
  return 0;
}
