#pragma once
// The matchable piece: a Rororo of one of five kinds, with its face that opens when selected, its
// shape tweens, the powerup overlay it may carry, its snow cover and its hint pulse.
//
// Art by name: face frames "object_<kind>_1".."object_<kind>_15", splat "<kind>-splat", burst
// texture "graphics/<kind>_chunk.png", snow cover "snow<kind>".
#include <memory>

#include "pieces/board_piece.h"
#include "pieces/piece_context.h"
#include "platform/display/sprite.h"

namespace hv {

class Rororo : public BoardPiece {
 public:
  static constexpr float kBoundsRadius = 45;
  static constexpr float kRestScale = 0.5f;

  static std::shared_ptr<Rororo> create(PieceContext& context, int kind);
  Rororo(PieceContext& context, int kind);

  int kind() const { return kind_; }
  // The kind's colour, channels 0..1.
  Color colour;
  std::shared_ptr<Sprite> rororo;  // the animated face inside `sprite`

  // The powerup overlay while the Rororo carries one.
  struct Special {
    std::shared_ptr<Group> group;
    std::shared_ptr<DisplayObject> foreground;
    int type = 0;
    float r1 = 0;
    TweenHandle animation;
  };
  Special special;

  bool hasSnow = false;
  std::shared_ptr<DisplayObject> snow;
  // The hint brightens a Rororo to this exposure: three pulses of 300 ms up and 300 ms down, or
  // with reduced motion one glow (ramps of kCalmHintRampMs around a hold of kCalmHintHoldMs).
  static constexpr float kHintExposure = 0.3f;
  static constexpr double kCalmHintRampMs = 400;
  static constexpr double kCalmHintHoldMs = 1000;
  TweenHandle hintTransition;
  int hintCount = 3;

  bool hasSnowCover() const override { return hasSnow; }
  int specialType() const override { return special.group ? special.type : 0; }

  void isSelected(bool selected) override;
  void squish() override;
  void squishBack() override;
  void stretch(double delay) override;
  void simpleSquish(int fallCount = 1) override;
  void reset() override;
  std::shared_ptr<Group> createSplat() override;
  void addSpecial(int type) override;
  void resetSpecial() override;
  void addSnow() override;
  void removeSnow(double delay) override;
  std::shared_ptr<Group> createSnowParticles();
  void hint() override;
  void endHint() override { hintCount = 3; }
  // Takes the overlay away for good (the piece is cleared), stopping its pulse.
  void dropSpecial();

  static Color kindColour(int kind);

 private:
  void shape(const char* state, TweenOptions options);
  void hintPulse();
  void pulseSpecial(bool up);
  void setExposure(float value);

  PieceContext& context_;
  int kind_;
};

}  // namespace hv
