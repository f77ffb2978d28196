/*
 * Works out a sprite's frame from elapsed time whenever it is asked, with no per-frame update.
 * While playing, elapsed time is the stage clock minus playStart_; while stopped, it is
 * elapsedAtPause_. That time gives a position in the current sequence, which gives an index into
 * frames_.
 */
#include "platform/display/sprite.h"

#include <algorithm>
#include <cmath>

#include "platform/display/group.h"

namespace hv {

Sprite::Sprite(std::vector<ImageSource> frames, std::vector<SpriteSequence> sequences)
    : DisplayObject(Type::Sprite), frames_(std::move(frames)), sequences_(std::move(sequences)) {
  if (frames_.empty()) frames_.push_back(ImageSource{});
  if (sequences_.empty()) {
    SpriteSequence all{"default", {}, 1000, 0};
    for (std::size_t i = 0; i < frames_.size(); ++i) all.frames.push_back(int(i) + 1);
    sequences_.push_back(all);
  }
  // Every sequence ends up non-empty with indices inside the frame list, which lets the lookups
  // below index without checks.
  for (auto& s : sequences_) {
    if (s.frames.empty()) s.frames.push_back(1);
    for (int& f : s.frames) f = std::clamp(f, 1, int(frames_.size()));
  }
}

double Sprite::now() {
  Stage* s = stage();
  return s ? s->now() : 0;
}

void Sprite::setSequence(const std::string& name) {
  for (std::size_t i = 0; i < sequences_.size(); ++i) {
    if (sequences_[i].name == name) {
      current_ = i;
      playing_ = false;
      elapsedAtPause_ = 0;
      return;
    }
  }
}

void Sprite::play() {
  if (playing_) return;
  playing_ = true;
  // Backdating the start resumes where the sprite stopped: paused at 300 ms and played at 5000, it
  // starts from 4700.
  playStart_ = now() - elapsedAtPause_;
}

void Sprite::pause() {
  if (!playing_) return;
  elapsedAtPause_ = now() - playStart_;
  playing_ = false;
}

bool Sprite::isPlaying() const {
  if (!playing_) return false;
  const auto& seq = sequences_[current_];
  return seq.loopCount == 0 || now() - playStart_ < seq.time * seq.loopCount;
}

void Sprite::setFrame(int n) {
  const auto& seq = sequences_[current_];
  n = std::clamp(n, 1, int(seq.frames.size()));
  playing_ = false;
  // The small addition keeps rounding from landing just before the frame: for frame 2 of 3 in 1000
  // ms, 333.333 could otherwise read as frame 1.
  elapsedAtPause_ = seq.time * double(n - 1) / double(seq.frames.size()) + 1e-6;
}

int Sprite::frameAt(double elapsed) const {
  const auto& seq = sequences_[current_];
  const int count = int(seq.frames.size());
  if (seq.time <= 0 || count == 1) return 1;
  // A finished sequence rests on its last frame; the remainder below would wrap it to the first.
  if (seq.loopCount > 0 && elapsed >= seq.time * seq.loopCount) return count;
  const double pass = std::fmod(std::max(0.0, elapsed), seq.time);
  return std::min(count, int(pass / seq.time * count) + 1);
}

int Sprite::frame() const {
  return frameAt(playing_ ? now() - playStart_ : elapsedAtPause_);
}

int Sprite::frameIndex() const {
  return sequences_[current_].frames[std::size_t(frame() - 1)];
}

const ImageSource& Sprite::currentImage() const {
  return frames_[std::size_t(frameIndex() - 1)];
}

}  // namespace hv
