/*
 * Turns a 64-bit seed into four state words and derives every draw from next(), which advances
 * that state once per call. The sequence therefore depends on how many outputs are taken as well
 * as on the seed.
 */
#include "platform/random.h"

#include <fmt/format.h>

#include <stdexcept>

namespace hv {
namespace {

std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}

// Takes x by reference and advances it, so repeated calls yield successive outputs.
std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

}  // namespace

void Random::seed(std::uint64_t seed) {
  // splitmix64 never yields four zero words in a row, so the state is never all zero.
  for (auto& word : state_) word = splitmix64(seed);
}

std::uint64_t Random::next() {
  const std::uint64_t result = rotl(state_[1] * 5, 7) * 9;
  const std::uint64_t t = state_[1] << 17;
  state_[2] ^= state_[0];
  state_[3] ^= state_[1];
  state_[1] ^= state_[2];
  state_[0] ^= state_[3];
  state_[2] ^= t;
  state_[3] = rotl(state_[3], 45);
  return result;
}

double Random::random() {
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

std::int64_t Random::random(std::int64_t m) {
  if (m < 1) throw std::invalid_argument(fmt::format("random({}): the interval 1..{} is empty", m, m));
  return random(1, m);
}

std::int64_t Random::random(std::int64_t m, std::int64_t n) {
  if (n < m) throw std::invalid_argument(fmt::format("random({}, {}): the interval is empty", m, n));
  // The span n - m + 1 fits 64 unsigned bits except for the full range, where it wraps to 0.
  const std::uint64_t span = static_cast<std::uint64_t>(n) - static_cast<std::uint64_t>(m) + 1;
  if (span == 0) return static_cast<std::int64_t>(next());
  unsigned __int128 product = static_cast<unsigned __int128>(next()) * span;
  auto low = static_cast<std::uint64_t>(product);
  // The high half of the product is the offset, below span; low halves under 2^64 mod span are
  // rejected to keep it unbiased. For a span of 6 that threshold is 4. Testing low against span
  // first spares the division when no rejection is possible.
  if (low < span) {
    const std::uint64_t threshold = (0 - span) % span;
    while (low < threshold) {
      product = static_cast<unsigned __int128>(next()) * span;
      low = static_cast<std::uint64_t>(product);
    }
  }
  const auto offset = static_cast<std::uint64_t>(product >> 64);
  // Added as unsigned so that a negative m wraps to the right result: m = -3 with offset 5 gives
  // 2.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(m) + offset);
}

}  // namespace hv
