/*
 * Holds the two sides as vectors of equal length and changes them in place, apart from slice,
 * which copies. Each method that alters the length must treat both sides alike, since loops run to
 * the length of the left one and index the right with it.
 */
#include "stereo_buffer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace hv::sfx {

void StereoBuffer::resize(std::size_t frames) {
  left_.resize(frames, 0.0f);
  right_.resize(frames, 0.0f);
}

void StereoBuffer::panGains(float pan, float& leftGain, float& rightGain) {
  const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * std::numbers::pi_v<float> / 4.0f;
  // Equal power, scaled so that a centred sample keeps its level on each side.
  leftGain = std::cos(angle) * std::numbers::sqrt2_v<float>;
  // At the centre both gains are 1. Fully left gives about 1.414 and 0, so a hard pan raises the
  // peak of that side.
  rightGain = std::sin(angle) * std::numbers::sqrt2_v<float>;
}

void StereoBuffer::add(std::size_t frame, float sample, float pan) {
  float leftGain = 0.0f;
  float rightGain = 0.0f;
  panGains(pan, leftGain, rightGain);
  add(frame, sample, leftGain, rightGain);
}

// A click of 1 on the left, with feedback 0.5 and mix 1, returns as 1 on the right after one
// delay, 0.5 on the left after two and 0.25 on the right after three. A delay of zero or one as
// long as the buffer changes nothing.
void StereoBuffer::echo(std::size_t delayFrames, float feedback, float mix) {
  if (delayFrames == 0 || delayFrames >= left_.size()) return;
  std::vector<float> wetLeft(left_.size(), 0.0f);
  std::vector<float> wetRight(left_.size(), 0.0f);
  for (std::size_t i = delayFrames; i < left_.size(); ++i) {
    const std::size_t j = i - delayFrames;
    wetLeft[i] = right_[j] + feedback * wetRight[j];
    wetRight[i] = left_[j] + feedback * wetLeft[j];
  }
  // The mix waits until the wet signal is complete, because the loop above still reads the dry
  // samples.
  for (std::size_t i = 0; i < left_.size(); ++i) {
    left_[i] += mix * wetLeft[i];
    right_[i] += mix * wetRight[i];
  }
}

float StereoBuffer::peak() const {
  float result = 0.0f;
  for (std::size_t i = 0; i < left_.size(); ++i) {
    result = std::max({result, std::fabs(left_[i]), std::fabs(right_[i])});
  }
  return result;
}

float StereoBuffer::rms() const {
  if (left_.empty()) return 0.0f;
  double sum = 0.0;
  for (std::size_t i = 0; i < left_.size(); ++i) sum += left_[i] * left_[i] + right_[i] * right_[i];
  return static_cast<float>(std::sqrt(sum / (2.0 * left_.size())));
}

void StereoBuffer::scale(float factor) {
  for (auto& s : left_) s *= factor;
  for (auto& s : right_) s *= factor;
}

void StereoBuffer::trimTail(float threshold, std::size_t fadeFrames) {
  std::size_t end = left_.size();
  while (end > 0 && std::fabs(left_[end - 1]) < threshold && std::fabs(right_[end - 1]) < threshold) --end;
  // Half of the fade reaches into the quiet tail and the rest covers the last audible frames. An
  // entirely quiet buffer thus keeps up to half a fade of frames.
  end = std::min(left_.size(), end + fadeFrames / 2);
  resize(end);
  left_.resize(end);
  right_.resize(end);
  const std::size_t fade = std::min(fadeFrames, end);
  for (std::size_t k = 0; k < fade; ++k) {
    // Counts backwards from the end: with a fade of 4 the last frames get 0.75, 0.5, 0.25 and 0.
    const float gain = static_cast<float>(k) / static_cast<float>(fade);
    left_[end - 1 - k] *= gain;
    right_[end - 1 - k] *= gain;
  }
}

StereoBuffer StereoBuffer::slice(std::size_t begin, std::size_t count) const {
  // The result has `count` frames even when the source ends sooner; the rest stays silent.
  StereoBuffer result(count);
  for (std::size_t i = 0; i < count && begin + i < left_.size(); ++i) {
    result.left_[i] = left_[begin + i];
    result.right_[i] = right_[begin + i];
  }
  return result;
}

}  // namespace hv::sfx
