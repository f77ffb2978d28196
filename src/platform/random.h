#pragma once
// The game's seedable random generator. The algorithm is fixed so that one seed gives the same
// board on every machine and standard library:
//
//   state:    xoshiro256** (Blackman and Vigna, 2018), four 64-bit words;
//   seed(s):  the four words are four successive outputs of splitmix64 started at s;
//   random(): the top 53 bits of the next output, times 2^-53, so in [0, 1);
//   random(m, n): m plus an unbiased draw below n - m + 1 (Lemire's multiply-and-reject, one
//             output per draw unless rejected), so m and n are both possible, like math.random.
//
// Changing any of this changes every seeded sequence: the golden numbers in the tests guard it.
#include <array>
#include <cstdint>

namespace hv {

class Random {
 public:
  explicit Random(std::uint64_t seed) { this->seed(seed); }

  void seed(std::uint64_t seed);

  // A number in [0, 1).
  double random();
  // A whole number from 1 to m, both included; throws std::invalid_argument when m < 1.
  std::int64_t random(std::int64_t m);
  // A whole number from m to n, both included; throws std::invalid_argument when n < m.
  std::int64_t random(std::int64_t m, std::int64_t n);

  // The next raw 64-bit output of the generator.
  std::uint64_t next();

 private:
  std::array<std::uint64_t, 4> state_{};
};

}  // namespace hv
