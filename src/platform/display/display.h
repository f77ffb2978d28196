#pragma once
// The factory of display objects, like a script runtime's `display.*` library: it knows the
// resources, the font metrics and the renderer (for captures).
//
//   auto button = display.image(group, "close_btn");
//   auto label  = display.text(group, {.text = "Play", .font = "GrilledCheeseBTNToasted", .fontSize = 40});
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/display/font_metrics.h"
#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/resources.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"
#include "platform/display/text.h"

namespace hv {

class Renderer;

class Display {
 public:
  Display(Stage& stage, Resources& resources, FontMetrics& metrics)
      : stage_(stage), resources_(resources), metrics_(metrics) {}

  Stage& stage() { return stage_; }
  Resources& resources() { return resources_; }
  FontMetrics& fontMetrics() { return metrics_; }
  // Hands the renderer the pictures wanted soon (see showSoon).
  void setRenderer(Renderer* renderer);
  Renderer* renderer() const { return renderer_; }

  float contentWidth() const { return stage_.contentSize().width; }
  float contentHeight() const { return stage_.contentSize().height; }
  float centerX() const { return contentWidth() / 2; }
  float centerY() const { return contentHeight() / 2; }

  std::shared_ptr<Group> group(Group* parent);
  // A frame of the first sheet holding it, the resources' default sheet first.
  std::shared_ptr<Image> image(Group* parent, std::string_view frameName);
  // A frame of a sheet named by its logical name.
  std::shared_ptr<Image> sheetImage(Group* parent, std::string_view sheet, std::string_view frameName);
  // A loose picture file ("graphics/sparkle2.png").
  std::shared_ptr<Image> imageFile(Group* parent, std::string_view logical);
  std::shared_ptr<Sprite> sprite(Group* parent, std::string_view sheet,
                                 const std::vector<std::string>& frameNames,
                                 std::vector<SpriteSequence> sequences);
  std::shared_ptr<Text> text(Group* parent, TextOptions options);
  std::shared_ptr<Text> embossedText(Group* parent, TextOptions options);
  std::shared_ptr<Rect> rect(Group* parent, float x, float y, float w, float h);
  std::shared_ptr<RoundedRect> roundedRect(Group* parent, float x, float y, float w, float h, float radius);
  std::shared_ptr<Circle> circle(Group* parent, float x, float y, float radius);
  std::shared_ptr<const ImageMask> mask(std::string_view logical);
  // The loose pictures that are about to come on screen (the map's next backgrounds, the areas
  // near the view), nearest first: a renderer decodes them ahead, so that no frame waits for them,
  // and keeps them until a call without them. Each call replaces the list; a scene clears it when
  // it goes. Without a renderer only the list is kept.
  void showSoon(std::vector<ImageSource> pictures);
  const std::vector<ImageSource>& soonShown() const { return soon_; }
  // The sprite sheets (logical names) the scene draws, or the next one will: a renderer decodes
  // those it does not hold yet, and frees any other sheet named before as soon as a frame does not
  // draw it, so a scene holds its own sheets and not the last one's. A scene names them when it
  // starts, and again when it knows what comes next (the map's play popup names the level's).
  // Without a renderer only the list is kept.
  void useSheets(std::vector<std::string> sheets);
  // Tells the renderer that a new scene has replaced the one on screen (the scene manager calls it),
  // so that it lets go of what only the last scene drew.
  void sceneChanged();
  const std::vector<std::string>& sheetsInUse() const { return sheets_; }
  // Runs `then` after the first frame drawn once the sheets in use and the pictures about to show
  // (showSoon) are ready to draw (see Renderer::sheetsReady): a screen that needs a picture it lacks
  // shows it only once the worker has decoded it, rather than decoding it in a frame. Unless it waits
  // for sheets (see setWaitsForSheets), at once, the sheets decoded in place first.
  void whenPicturesReady(std::function<void()> then);
  // True when these sheets can be drawn without decoding; always without a renderer.
  bool sheetsReady(const std::vector<std::string>& sheets) const;
  // True when the sheets in use and the pictures about to show are ready to draw.
  bool picturesReady() const;
  // Whether the runtime draws its frames (see Runtime::setDrawing).
  void setDrawing(bool on) { drawing_ = on; }
  // On, what needs a sheet not yet decoded waits for the worker over frames (whenPicturesReady, and
  // changes of scene, see SceneManager): the windowed game, which must keep its frames short. Off
  // (the default), whenPicturesReady decodes in place and runs at once, so that a run's frames are the
  // same however fast the worker is (tests, headless runs).
  void setWaitsForSheets(bool on) { waitsForSheets_ = on; }
  bool waitsForSheets() const { return waitsForSheets_ && renderer_ && drawing_; }
  // Runs what waits for the sheets if they are ready now (the runtime calls it after each frame).
  void deliverPicturesReady(const std::function<void(const std::function<void()>&)>& guarded);
  // A picture of `object` as it shows on screen now: its bounds cut to the content area, placed
  // where it was. Without a renderer it has the right size and no pixels.
  std::shared_ptr<Image> capture(Group* parent, DisplayObject& object);
  // The same picture, taken while the next frame is drawn, so the frame's update does not pay
  // for it: `done` gets it (detached) after that frame is shown. Without a renderer it is taken
  // and handed over at once. An object gone by then is not taken, and `done` is not called.
  void captureWhenDrawn(const std::shared_ptr<DisplayObject>& object,
                        std::function<void(std::shared_ptr<Image>)> done);
  // The runtime's side: take the pictures asked for (as the frame is drawn), then hand them over
  // (once it is shown). Both run in the frame, outside its update.
  void takeCaptures();
  void deliverCaptures(const std::function<void(const std::function<void()>&)>& guarded);
  bool hasPendingCaptures() const { return !pending_.empty() || !taken_.empty(); }

 private:
  struct PendingCapture {
    std::weak_ptr<DisplayObject> object;
    std::function<void(std::shared_ptr<Image>)> done;
  };
  struct TakenCapture {
    std::shared_ptr<Image> picture;
    std::function<void(std::shared_ptr<Image>)> done;
  };
  std::vector<PendingCapture> pending_;
  std::vector<TakenCapture> taken_;
  std::vector<ImageSource> soon_;
  std::vector<std::string> sheets_;
  std::vector<std::function<void()>> waitingForSheets_;
  bool drawing_ = true;
  bool waitsForSheets_ = false;

  Stage& stage_;
  Resources& resources_;
  FontMetrics& metrics_;
  Renderer* renderer_ = nullptr;
};

}  // namespace hv
