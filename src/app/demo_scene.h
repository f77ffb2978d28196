#pragma once
// The scene shown until the game scene exists: a small tour of the runtime (tweens with several
// eases, an animated sprite, plain and embossed text, a masked and filtered pictures, shapes and a
// particle emitter). Tapping makes the sprite jump and moves the sparks to the finger.
#include <memory>
#include <vector>

#include "platform/anim/timers.h"
#include "platform/listener_list.h"
#include "platform/scene/scene.h"

namespace hv {

class AppContext;
class Circle;
class ParticleEmitter;
class Sprite;
class Text;

class DemoScene : public Scene {
 public:
  DemoScene(AppContext& app, const SceneParams& params);
  ~DemoScene() override;
  void teardown() override;

 private:
  void buildShapes(Group& layer);
  void buildPictures(Group& layer);
  void buildTexts(Group& layer, const SceneParams& params);
  void jump(float x, float y);

  AppContext& app_;
  std::shared_ptr<Sprite> hero_;
  std::shared_ptr<Text> clockText_;
  std::shared_ptr<ParticleEmitter> sparks_;
  ScopedTimer clockTimer_;
  ScopedListener touchListener_;
  bool jumping_ = false;
  bool tornDown_ = false;
};

}  // namespace hv
