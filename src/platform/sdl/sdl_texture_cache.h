#pragma once
// Textures of pictures, kept per file (and per filter or mask use) and freed when no frame has
// drawn them for a while. A file's pixels are not kept once they are a texture: a filtered or mask
// copy of a region reads that region back from the texture, so a sheet is decoded once. Loose
// picture files (the map's backgrounds, an area's emblem) are kept within kLooseBytes besides, the
// least recently drawn freed first; those about to be drawn (wantSoon) are decoded ahead on the
// loader's worker and kept as if drawn.
#include <SDL.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/display/display_object.h"
#include "platform/display/image_source.h"
#include "platform/geometry.h"
#include "platform/sdl/draw_states.h"
#include "platform/sdl/opaque_blocks.h"
#include "platform/sdl/sdl_picture_loader.h"

namespace hv {

struct TextureRegion {
  SDL_Texture* texture = nullptr;
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  // The part of the region that has any visible pixel, as fractions of it; empty when none has.
  Bounds visible{0, 0, 1, 1};
  // A part of the region where every pixel is fully opaque, far enough inside that linear filtering
  // reads only such pixels, as fractions of it; empty when none is known.
  Bounds opaque{0, 0, 0, 0};
  // Masks only: every pixel inside `visible` is fully white and every other one black, so the mask
  // cuts exactly what a clip to `visible` would.
  bool plainRectangle = false;
  // Colours already multiplied by alpha (a picture rendered into a target, see adoptRendered).
  bool premultiplied = false;
};

class SdlTextureCache {
 public:
  // Textures not drawn for this many frames are freed.
  static constexpr long long kKeepFrames = 600;
  // Loose pictures' textures beyond this many bytes are freed, least recently drawn first; never
  // one drawn this frame or wanted soon, so what the screen needs may hold more.
  static constexpr std::size_t kLooseBytes = std::size_t(12) << 20;

  // `loader` may already be decoding pictures ahead (made before the window); none: a new one.
  explicit SdlTextureCache(SDL_Renderer* renderer, std::shared_ptr<SdlPictureLoader> loader = nullptr);
  ~SdlTextureCache();
  SdlTextureCache(const SdlTextureCache&) = delete;
  SdlTextureCache& operator=(const SdlTextureCache&) = delete;

  // The draws this cache makes itself (reading pictures back) are noted in `states`.
  void noteDrawsIn(DrawStates* states) { drawStates_ = states; }
  // Every picture file asked for from now on is noted in `frames`, with the names of the frames
  // asked for from it (a loose file's own name); none stops the noting.
  using FramesByFile = std::map<std::string, std::set<std::string>, std::less<>>;
  void noteFramesIn(FramesByFile* frames) { framesAsked_ = frames; }

  // The picture of `source` with `effect` applied; the placeholder checker when it has no pixels.
  // `straight`: never a premultiplied texture (for blends that need straight colours).
  TextureRegion image(const ImageSource& source, const FillEffect& effect, bool straight = false);
  // Keeps `texture` (premultiplied, drawn by the renderer) as the picture of `pixels`, a buffer
  // that holds no pixels of its own; it lives as long as the buffer, however long it goes undrawn.
  void adoptRendered(const std::shared_ptr<const PixelBuffer>& pixels, SDL_Texture* texture);
  // The straight-alpha pixels of a buffer whose picture only the renderer holds; null if none.
  SDL_Surface* readRendered(const PixelBuffer& pixels);
  // The mask picture as white with its luminance as alpha; none when it cannot be read.
  std::optional<TextureRegion> mask(const ImageSource& source);
  // A soft round dot for particles that name no texture.
  TextureRegion softDot();
  TextureRegion placeholder();

  // Starts decoding these picture files on a worker thread; their textures are filled strip by
  // strip by adoptPrefetched(), or at once when first drawn, whichever comes first.
  void prefetch(const std::vector<std::string>& paths);
  // Uploads strips the worker has decoded into their textures (on the render thread), for as long
  // as `budgetMs` allows (at least one strip when any waits).
  void adoptPrefetched(double budgetMs = 1e9);
  bool prefetching() const { return loader_->busy() || !assemblies_.empty(); }

  // Loose picture files about to be drawn: those not yet textures are decoded on the worker (in
  // this order) and put into textures by adoptPrefetched(); all are kept as if drawn each frame
  // until the next call replaces the list. Files of the last list still waiting for the worker and
  // missing from this one are not decoded.
  void wantSoon(const std::vector<std::string>& paths);
  const std::vector<std::string>& wanted() const { return wanted_; }
  // The sheet files the screen draws now or soon: those not yet textures are decoded on the
  // worker, and all are kept as if drawn. A sheet named by an earlier call and not by this one is
  // freed at the end of the first frame that does not draw it. Until the first call, sheets go
  // like any picture, kKeepFrames after they were last drawn.
  void useSheets(const std::vector<std::string>& paths);
  // True when each of these files is a whole texture or cannot be read.
  bool ready(const std::vector<std::string>& paths) const;
  // Makes the sheets in use whole textures now, waiting for the worker or decoding them here.
  void finishSheets();
  // The scene on screen has been replaced: sheets no longer in use go at once (nothing still drawn
  // can show them), and every other texture the next frame does not draw goes at its end, besides
  // captures, which live as long as their pictures, and what is wanted soon.
  void sceneChanged();

  // Counts a frame and frees what has gone unused; the bytes of the textures freed.
  std::size_t endFrame();
  // The software rasteriser gives a deleted texture's memory back only when it next waits for its
  // drawing to finish, as a read-back does: one pixel is read back, so that textures freed now leave
  // the process before the next pictures come (a frame that draws without reading back does not).
  void letFreedTexturesGo();
  int textureCount() const { return int(entries_.size()); }
  // True when the whole file at `path` is a texture now (not while its strips are still coming).
  bool holds(std::string_view path) const { return entries_.count(path) != 0; }
  // The bytes of the loose pictures' textures.
  std::size_t looseBytes() const { return looseBytes_; }

 private:
  struct Parts {
    Bounds visible, opaque;
  };
  struct Entry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    long long lastUsed = 0;
    std::weak_ptr<const PixelBuffer> pixels;  // Kind::Pixels: gone with its buffer
    bool watchesPixels = false;
    std::shared_ptr<const OpaqueBlocks> blocks;      // pictures of files: where pixels show
    std::unordered_map<std::uint64_t, Parts> parts;  // by region, as fractions of it
    std::optional<Bounds> plainRectangle;            // masks: see TextureRegion
    bool premultiplied = false;  // adoptRendered: the only copy, kept until its buffer goes
    bool loose = false;          // a loose picture file's, counted in looseBytes_
  };
  TextureRegion regionOf(Entry& e, const ImageSource& source, bool wholeTexture);
  // The visible and the opaque part of a region of the picture.
  Parts partsOf(Entry& e, int srcX, int srcY, int srcW, int srcH);
  Entry* find(std::string_view key);
  Entry& add(const std::string& key, SDL_Texture* texture);
  void erase(std::map<std::string, Entry, std::less<>>::iterator it);
  // Frees loose pictures' textures, least recently drawn first, until they fit in kLooseBytes.
  void trimLoose();
  // The texture of a whole file, decoded and uploaded when first asked for; null when unreadable.
  Entry* fileEntry(const std::string& path);
  // Uploads the strips of a prefetched file decoded so far (`wait`: all of them; else `most` at
  // most); its entry once the last is in, else null.
  Entry* assemble(const std::string& path, bool wait, std::size_t most = SIZE_MAX);
  // The pixels of `src` of `texture`, drawn into a target and read back; null when that fails.
  SDL_Surface* readBack(SDL_Texture* texture, SDL_Rect src);
  // A copy of the source's region as RGBA32 pixels; null when unreadable. `readLooseFile`: a loose
  // file that is no texture and not coming is read from the file, and no texture of it is made.
  SDL_Surface* copyRegion(const ImageSource& source, bool readLooseFile = false);
  // The source's region of a picture of this size; none (and a log line) when it lies outside.
  std::optional<SDL_Rect> regionWithin(const ImageSource& source, int width, int height);
  SDL_Texture* fromSurface(SDL_Surface* surface);
  void logOnce(const std::string& path, const char* error);

  SDL_Renderer* renderer_;
  DrawStates* drawStates_ = nullptr;
  FramesByFile* framesAsked_ = nullptr;
  std::shared_ptr<SdlPictureLoader> loader_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::map<std::string, bool> failed_;
  std::map<std::string, SDL_Texture*> assemblies_;  // prefetched files' textures, not yet whole
  std::set<std::string, std::less<>> loosePaths_;   // files drawn or wanted as loose pictures
  std::vector<std::string> wanted_;
  std::set<std::string, std::less<>> sheetPaths_;  // every sheet named by useSheets
  std::vector<std::string> sheetsInUse_;
  std::size_t looseBytes_ = 0;
  std::size_t freedBytes_ = 0;  // by the textures freed this frame
  bool sceneChanged_ = false;   // the frame being drawn is a new scene's first
  long long frame_ = 0;
};

}  // namespace hv
