#pragma once
// Readers of the social graph's replies that the account uses: the granted permissions ("me/
// permissions"), the player's own data ("me") and the friends who play ("me/friends"). Each takes
// the reply's JSON text and gives none when it does not decode or is out of shape; ids and names
// are bounded, and so is the number of friends kept.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

inline constexpr std::size_t kMaxGraphReplyBytes = 1u << 20;
inline constexpr std::size_t kMaxGraphFriends = 5000;
inline constexpr std::size_t kMaxGraphIdLength = 64;
inline constexpr std::size_t kMaxGraphNameLength = 256;

// Whether the `data` list holds {"permission": `permission`, "status": "granted"}.
std::optional<bool> readPermissionGranted(std::string_view reply, std::string_view permission);

struct GraphMe {
  std::optional<std::string> id;         // letters and digits only
  std::optional<std::string> firstName;  // cut to kMaxGraphNameLength bytes
  std::optional<std::string> email;
};
std::optional<GraphMe> readGraphMe(std::string_view reply);

// The `id` of every entry of `data` that has a usable one, in order, at most kMaxGraphFriends.
std::optional<std::vector<std::string>> readGraphFriends(std::string_view reply);

}  // namespace hv
