/*
 * Builds display objects from resources and font metrics, and stands between the scenes and an
 * optional renderer. The lists of sheets and of pictures wanted soon are kept here and passed on
 * when they change, so they outlast a missing renderer. Work that must wait is queued: callbacks
 * until the pictures are ready, captures until a frame is drawn and then until it is shown. Each
 * queue is emptied into a local before it is run, so a callback may add to it again.
 */
#include "platform/display/display.h"

#include "platform/display/renderer.h"

#include <algorithm>
#include <utility>

namespace hv {

// Passes on the lists that were set before this renderer came; empty ones are not sent.
void Display::setRenderer(Renderer* renderer) {
  renderer_ = renderer;
  if (renderer_ && !soon_.empty()) renderer_->showSoon(soon_);
  if (renderer_ && !sheets_.empty()) renderer_->useSheets(sheets_);
}

void Display::sceneChanged() {
  if (renderer_) renderer_->sceneChanged();
}

void Display::useSheets(std::vector<std::string> sheets) {
  // The comparison includes order, so the same sheets in another order count as a change.
  if (sheets == sheets_) return;
  sheets_ = std::move(sheets);
  resources_.preferSheets(sheets_);
  if (renderer_) renderer_->useSheets(sheets_);
}

bool Display::sheetsReady(const std::vector<std::string>& sheets) const {
  return !renderer_ || renderer_->sheetsReady(sheets);
}

bool Display::picturesReady() const {
  return !renderer_ || (renderer_->sheetsReady(sheets_) && renderer_->soonShownReady());
}

void Display::whenPicturesReady(std::function<void()> then) {
  // Queued even when it can run now, so callbacks still waiting from earlier run before it.
  waitingForSheets_.push_back(std::move(then));
  if (!waitsForSheets()) deliverPicturesReady([](const std::function<void()>& fn) { fn(); });
}

void Display::deliverPicturesReady(const std::function<void(const std::function<void()>&)>& guarded) {
  if (waitingForSheets_.empty()) return;
  if (!waitsForSheets()) {
    // Nothing waits over frames here: what is missing is decoded in place.
    if (renderer_) renderer_->finishSheets();
  } else if (!picturesReady()) {
    return;
  }
  // The member is empty before the first callback runs, so one that calls whenPicturesReady again
  // cannot run this batch twice.
  for (const auto& then : std::exchange(waitingForSheets_, {})) guarded(then);
}

void Display::showSoon(std::vector<ImageSource> pictures) {
  // The map asks on every frame it scrolls; the renderer hears only of a change.
  const auto same = [](const ImageSource& a, const ImageSource& b) {
    return a.kind == b.kind && a.path == b.path;
  };
  // The four-iterator form also compares lengths. Only kind and path count: a change in another
  // field alone is not passed on.
  if (std::equal(pictures.begin(), pictures.end(), soon_.begin(), soon_.end(), same)) return;
  soon_ = std::move(pictures);
  if (renderer_) renderer_->showSoon(soon_);
}

std::shared_ptr<Group> Display::group(Group* parent) {
  return make<Group>(parent);
}

std::shared_ptr<Image> Display::image(Group* parent, std::string_view frameName) {
  return make<Image>(parent, resources_.frame(frameName));
}

std::shared_ptr<Image> Display::sheetImage(Group* parent, std::string_view sheet,
                                           std::string_view frameName) {
  return make<Image>(parent, resources_.frame(sheet, frameName));
}

std::shared_ptr<Image> Display::imageFile(Group* parent, std::string_view logical) {
  return make<Image>(parent, resources_.image(logical));
}

std::shared_ptr<Sprite> Display::sprite(Group* parent, std::string_view sheet,
                                        const std::vector<std::string>& frameNames,
                                        std::vector<SpriteSequence> sequences) {
  std::vector<ImageSource> frames;
  frames.reserve(frameNames.size());
  for (const auto& n : frameNames) frames.push_back(resources_.frame(sheet, n));
  return make<Sprite>(parent, std::move(frames), std::move(sequences));
}

std::shared_ptr<Text> Display::text(Group* parent, TextOptions options) {
  return make<Text>(parent, std::move(options), &metrics_);
}

std::shared_ptr<Text> Display::embossedText(Group* parent, TextOptions options) {
  // The options are this call's own copy, so the caller's stay as they were.
  options.embossed = true;
  return text(parent, std::move(options));
}

std::shared_ptr<Rect> Display::rect(Group* parent, float x, float y, float w, float h) {
  auto r = make<Rect>(parent, w, h);
  r->x = x;
  r->y = y;
  return r;
}

std::shared_ptr<RoundedRect> Display::roundedRect(Group* parent, float x, float y, float w, float h,
                                                  float radius) {
  auto r = make<RoundedRect>(parent, w, h, radius);
  r->x = x;
  r->y = y;
  return r;
}

std::shared_ptr<Circle> Display::circle(Group* parent, float x, float y, float radius) {
  auto c = make<Circle>(parent, radius);
  c->x = x;
  c->y = y;
  return c;
}

std::shared_ptr<const ImageMask> Display::mask(std::string_view logical) {
  return std::make_shared<ImageMask>(resources_.image(logical));
}

std::shared_ptr<Image> Display::capture(Group* parent, DisplayObject& object) {
  Bounds b = object.contentBounds();
  // Only what shows on screen: a group may reach far beyond it (a tall board's scenery).
  b.xMin = std::max(b.xMin, 0.f);
  b.yMin = std::max(b.yMin, 0.f);
  // Taking the larger of the two keeps the width from going negative. On a 640 wide stage, an
  // object from -100 to 900 is cut to 0..640, while one from 700 to 800 becomes 700..700, width 0,
  // and the renderer is not asked.
  b.xMax = std::max(b.xMin, std::min(b.xMax, contentWidth()));
  b.yMax = std::max(b.yMin, std::min(b.yMax, contentHeight()));
  ImageSource src;
  src.kind = ImageSource::Kind::Pixels;
  src.name = "capture";
  src.width = b.width();
  src.height = b.height();
  if (renderer_ && b.width() > 0 && b.height() > 0) src.pixels = renderer_->capture(object, b);
  if (!src.pixels) {
    // Transparent pixels, four bytes each, stand in when there is no renderer, nothing on screen
    // or no result. Sizes are cut to whole pixels here, while src keeps the exact size in content
    // units.
    auto blank = std::make_shared<PixelBuffer>();
    blank->width = int(b.width());
    blank->height = int(b.height());
    blank->rgba.assign(std::size_t(blank->width) * std::size_t(blank->height) * 4, 0);
    src.pixels = blank;
  }
  // The source area is counted in the buffer's own pixels, which need not match the content units
  // of src.width and src.height.
  src.srcW = src.pixels->width;
  src.srcH = src.pixels->height;
  auto img = make<Image>(parent, std::move(src));
  // The middle of the cut box, matching the default anchor of 0.5. It is in content units, so the
  // picture covers the object only under a parent that adds no transform of its own.
  img->x = (b.xMin + b.xMax) / 2;
  img->y = (b.yMin + b.yMax) / 2;
  return img;
}

void Display::captureWhenDrawn(const std::shared_ptr<DisplayObject>& object,
                               std::function<void(std::shared_ptr<Image>)> done) {
  if (!object) return;
  if (!renderer_) {
    auto picture = capture(nullptr, *object);
    if (done) done(std::move(picture));
    return;
  }
  // The request holds the object weakly, so waiting for the frame does not keep a removed object
  // alive.
  pending_.push_back({object, std::move(done)});
}

void Display::takeCaptures() {
  auto pending = std::move(pending_);
  pending_.clear();
  for (auto& request : pending) {
    // The lock keeps the object alive while it is being drawn; one already gone drops its request
    // along with the callback.
    if (auto object = request.object.lock())
      taken_.push_back({capture(nullptr, *object), std::move(request.done)});
  }
}

void Display::deliverCaptures(const std::function<void(const std::function<void()>&)>& guarded) {
  auto taken = std::move(taken_);
  taken_.clear();
  for (auto& t : taken) {
    // The lambda refers to the loop's entry and moves the picture out, so the guard must run it at
    // once and only once.
    if (t.done) guarded([&] { t.done(std::move(t.picture)); });
  }
}

}  // namespace hv
