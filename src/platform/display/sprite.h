#pragma once
// A frame-animated picture. Its frames come from a sheet; named sequences say which frames play,
// how long one pass takes and how often it loops. Time is the stage's frame clock, read when the
// sprite is looked at, so a playing sprite costs nothing per frame.
#include <string>
#include <vector>

#include "platform/display/display_object.h"
#include "platform/display/image_source.h"

namespace hv {

struct SpriteSequence {
  std::string name;
  std::vector<int> frames;  // indices into the sprite's frame list, 1-based like a sheet's numbers
  double time = 1000;       // ms for one pass through the frames
  int loopCount = 0;        // 0 = for ever
};

class Sprite : public DisplayObject {
 public:
  Sprite(std::vector<ImageSource> frames, std::vector<SpriteSequence> sequences);

  // Picks a sequence by name and shows its first frame, stopped. Unknown names are ignored.
  void setSequence(const std::string& name);
  const std::string& sequence() const { return sequences_[current_].name; }
  void play();
  void pause();
  bool isPlaying() const;
  // Shows frame `n` (1-based) of the current sequence and stops there.
  void setFrame(int n);
  // The frame of the current sequence now showing (1-based) and its index in the frame list.
  int frame() const;
  int frameIndex() const;
  const ImageSource& currentImage() const;

  float width() const override { return currentImage().width; }
  float height() const override { return currentImage().height; }

  Color color;

 private:
  double now();
  double now() const { return const_cast<Sprite*>(this)->now(); }
  int frameAt(double elapsed) const;

  std::vector<ImageSource> frames_;
  std::vector<SpriteSequence> sequences_;
  std::size_t current_ = 0;
  bool playing_ = false;
  double playStart_ = 0;  // stage time when play() was called
  double elapsedAtPause_ = 0;
};

}  // namespace hv
