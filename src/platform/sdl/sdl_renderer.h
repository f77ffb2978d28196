#pragma once
// Draws the display tree with SDL2's renderer, straight into the window: the renderer's logical
// size scales content units to the window and letterboxes. Read-backs and captures draw into a
// target of content size, so they are in content pixels whatever the window's size.
//
//   SdlRenderer renderer(window.renderer(), {640, 1136}, resources);
//   runtime.setRenderer(&renderer);
#include <SDL.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/display/renderer.h"
#include "platform/geometry.h"
#include "platform/sdl/draw_states.h"

namespace hv {

class Resources;
class SdlPictureLoader;

class SdlRenderer final : public Renderer {
 public:
  // `renderer` and `resources` must outlive this object. `sheets` is what decodeSheetsAhead()
  // started.
  SdlRenderer(SDL_Renderer* renderer, Size content, const Resources& resources,
              std::shared_ptr<SdlPictureLoader> sheets);
  // As above; the sheets named in `prefetch` (logical names) start decoding in the background now.
  SdlRenderer(SDL_Renderer* renderer, Size content, const Resources& resources,
              const std::vector<std::string>& prefetch = {});

  // Starts decoding the sheets named in `prefetch` on a worker thread, before there is a window or
  // a renderer, so that the decoding overlaps the rest of the start-up. Hand the result to the
  // renderer.
  static std::shared_ptr<SdlPictureLoader> decodeSheetsAhead(const Resources& resources,
                                                             const std::vector<std::string>& prefetch);
  ~SdlRenderer() override;

  void draw(Stage& stage) override;
  void present() override;
  // The last drawn stage as it stands now, drawn again into a target of content size.
  std::optional<PixelBuffer> readPixels() override;
  // Where the renderer can blend premultiplied pictures, the capture's pixels stay in a texture
  // (the buffer's `rgba` is empty) and are read only when a filter or a mask needs them.
  std::shared_ptr<const PixelBuffer> capture(DisplayObject& object, const Bounds& region) override;
  // A capture's pixels, straight alpha, read back from the renderer when it holds them.
  std::optional<PixelBuffer> readCapture(const PixelBuffer& picture) override;
  // Loose picture files about to show: decoded on the sheets' worker and put into textures a few
  // milliseconds a frame (with the sheets' strips), and kept until a list without them.
  void showSoon(const std::vector<ImageSource>& pictures) override;
  void useSheets(const std::vector<std::string>& sheets) override;
  bool sheetsReady(const std::vector<std::string>& sheets) const override;
  bool soonShownReady() const override;
  void finishSheets() override;
  void sceneChanged() override;

  // The SDL render driver in use ("opengl", "software", ...).
  std::string driverName() const;
  // False on renderers without custom blend modes: masked objects are then drawn unmasked.
  bool supportsMasks() const;
  // Draws every mask through the general two-target cut, the reference the cheaper ways of
  // masking are compared with.
  void useGeneralMasks(bool on);
  int cachedTextureCount() const;
  // From the call on, notes which pictures are drawn: by file, the names of the frames drawn from
  // each sheet (a loose file's own name). For tests of what a screen draws from which sheet.
  void noteFramesDrawn();
  std::map<std::string, std::set<std::string>, std::less<>> framesDrawn() const;
  // True when the picture file at `path` is a whole texture now.
  bool holdsPicture(const std::string& path) const;
  // Masked pictures kept as ready copies (a mask that stays put on an image or a sprite's frame).
  int maskedPictureCount() const;
  // Opaque parts of pictures the last drawing of the stage laid down without blending.
  int opaquePartCount() const;
  // The combinations of state this renderer has drawn the stage, captures and read-backs with (not
  // counting the warm-up's), in the order of DrawState.
  std::vector<DrawState> drawStates() const;
  // Has the driver build these states ahead: from the second frame on, each frame draws some of
  // them (about kWarmUpMsPerFrame's worth, at least one) where they show nothing, before the stage.
  // A state already drawn or warmed is skipped, so each is drawn once.
  void warmUp(const std::vector<DrawState>& states);
  static constexpr double kWarmUpMsPerFrame = 4;
  // States drawn by the warm-up so far, and whether some still wait.
  int warmedUpCount() const;
  bool warmingUp() const;
  // True while the prefetched sheets (or pictures named by showSoon) are still being decoded in
  // the background (the sheets start at construction), or states wait to be warmed up: a launch
  // picture can stay until then, so the first screen shows at once.
  bool preparingSheets() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hv
