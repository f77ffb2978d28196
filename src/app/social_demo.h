#pragma once
// `harvora --social-demo`: a hidden way to see the friends' screens without a backend or the
// social login. The account is logged in at once with four made-up friends (with best scores),
// two gifts from them and one from a stranger; collecting and giving answer at once, and nothing
// leaves the machine.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "online/account.h"

namespace hv {

// Takes "--social-demo" out of the arguments; true when it was there.
bool takeSocialDemoOption(std::vector<std::string_view>& arguments);
std::shared_ptr<Account> socialDemoAccount(std::int64_t now);

}  // namespace hv
