#pragma once
// Draws the display tree with SDL2's renderer. A frame is drawn into a content-sized target
// texture, so read-backs and captures are in content pixels whatever the window's size; present()
// shows that texture scaled into the renderer's logical viewport (letterboxed by the window).
//
//   SdlRenderer renderer(window.renderer(), {640, 1136}, resources);
//   runtime.setRenderer(&renderer);
#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/display/geometry.h"
#include "platform/display/renderer.h"

namespace hv {

class Resources;

class SdlRenderer final : public Renderer {
 public:
  // `renderer` and `resources` must outlive this object. The sheets named in `prefetch` (logical
  // names) start decoding in the background at once.
  SdlRenderer(SDL_Renderer* renderer, Size content, const Resources& resources,
              const std::vector<std::string>& prefetch = {});
  ~SdlRenderer() override;

  void draw(Stage& stage) override;
  void present() override;
  std::optional<PixelBuffer> readPixels() override;
  std::shared_ptr<const PixelBuffer> capture(DisplayObject& object, const Bounds& region) override;

  // The SDL render driver in use ("opengl", "software", ...).
  std::string driverName() const;
  // False on renderers without custom blend modes: masked objects are then drawn unmasked.
  bool supportsMasks() const;
  int cachedTextureCount() const;
  // True while the prefetched sheets are still being decoded in the background (they start at
  // construction): a launch picture can stay until then, so the first screen shows at once.
  bool preparingSheets() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hv
