#pragma once
// A stereo sample buffer with the few whole-buffer steps the renderer needs.
#include <cstddef>
#include <vector>

namespace hv::sfx {

class StereoBuffer {
 public:
  explicit StereoBuffer(std::size_t frames = 0) : left_(frames, 0.0f), right_(frames, 0.0f) {}

  std::size_t frames() const { return left_.size(); }
  void resize(std::size_t frames);
  std::vector<float>& left() { return left_; }
  std::vector<float>& right() { return right_; }
  const std::vector<float>& left() const { return left_; }
  const std::vector<float>& right() const { return right_; }

  // Adds one sample at a frame, panned with equal power (-1 left .. 1 right); frames past the end are
  // dropped.
  void add(std::size_t frame, float sample, float pan);
  // The same with the two side gains of a pan worked out once (see panGains).
  void add(std::size_t frame, float sample, float leftGain, float rightGain) {
    if (frame >= left_.size()) return;
    left_[frame] += sample * leftGain;
    right_[frame] += sample * rightGain;
  }
  static void panGains(float pan, float& leftGain, float& rightGain);

  // A ping-pong echo: each repeat crosses sides and is `feedback` times the one before.
  void echo(std::size_t delayFrames, float feedback, float mix);

  float peak() const;
  float rms() const;
  void scale(float factor);

  // Drops the quiet tail (below `threshold`) and fades the last `fadeFrames` to zero, so the end never
  // clicks.
  void trimTail(float threshold, std::size_t fadeFrames);

  // Frames [begin, begin + count) as a new buffer.
  StereoBuffer slice(std::size_t begin, std::size_t count) const;

 private:
  std::vector<float> left_;
  std::vector<float> right_;
};

}  // namespace hv::sfx
