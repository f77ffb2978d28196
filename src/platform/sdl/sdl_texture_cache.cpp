/*
 * Supplies drawable regions of pictures, masks and built-in shapes, making each texture on demand
 * and keeping it in one map under a string key. Whole files come from the loader, either decoded
 * on the spot or assembled from the worker's strips; filtered and mask copies go through
 * copyRegion(), a pixel filter and a new upload. Lookups through find() stamp entries with the
 * current frame, and endFrame() uses those stamps to decide what to free. Uploads and read-backs
 * use the renderer, while decoding ahead is left to the loader's worker.
 */
#include "platform/sdl/sdl_texture_cache.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/log.h"
#include "platform/sdl/pixel_filters.h"

namespace hv {
namespace {
// The suffix that keeps filtered copies apart from the plain picture and from each other. Amounts
// are written with three decimals, so an intensity of 0.5 gives "|desat0.500", and amounts that
// round alike share a texture.
std::string effectKey(const FillEffect& e) {
  switch (e.kind) {
    case FillEffect::Kind::None:
      return "";
    case FillEffect::Kind::Greyscale:
      return "|grey";
    case FillEffect::Kind::Desaturate:
      return fmt::format("|desat{:.3f}", e.intensity);
    case FillEffect::Kind::Exposure:
      return fmt::format("|exp{:.3f}", e.exposure);
  }
  return "";
}

// The buffer's address is its identity, and an address can be reused once the buffer is freed.
// Entries under such keys therefore also hold a weak pointer, which find() checks before trusting
// a match.
std::string pixelsKey(const PixelBuffer* pixels) {
  return fmt::format("pixels:{}", static_cast<const void*>(pixels));
}

std::string regionKey(const ImageSource& s) {
  return fmt::format("{}#{},{},{},{}", s.path, s.srcX, s.srcY, s.srcW, s.srcH);
}

// RGBA32 means the bytes lie in the order red, green, blue, alpha on any machine, which is why the
// code here can take byte 3 of a pixel as its alpha.
SDL_Surface* newRgba(int w, int h) {
  return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
}

// The box (as fractions of the picture) when the mask's alpha is 255 inside one rectangle and 0
// everywhere else; none for any other mask.
std::optional<Bounds> plainRectangleOf(const SDL_Surface* mask) {
  // The first pass gives up at any partial alpha and collects the bounding box of the opaque
  // pixels; the second looks for holes inside that box. A mask with no opaque pixel has no box and
  // gives none.
  const auto* p = static_cast<const std::uint8_t*>(mask->pixels);
  int x0 = mask->w, y0 = mask->h, x1 = -1, y1 = -1;
  for (int y = 0; y < mask->h; ++y) {
    for (int x = 0; x < mask->w; ++x) {
      const std::uint8_t a = p[y * mask->pitch + x * 4 + 3];
      if (a == 0) continue;
      if (a != 255) return std::nullopt;
      x0 = std::min(x0, x);
      y0 = std::min(y0, y);
      x1 = std::max(x1, x);
      y1 = std::max(y1, y);
    }
  }
  if (x1 < 0) return std::nullopt;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      if (p[y * mask->pitch + x * 4 + 3] != 255) return std::nullopt;
    }
  }
  const float w = float(mask->w), h = float(mask->h);
  // The last column and row are inclusive, hence the + 1: opaque columns 2 to 5 of a mask 8 wide
  // give 0.25 to 0.75.
  return Bounds{float(x0) / w, float(y0) / h, float(x1 + 1) / w, float(y1 + 1) / h};
}
}  // namespace

SdlTextureCache::SdlTextureCache(SDL_Renderer* renderer, std::shared_ptr<SdlPictureLoader> loader)
    : renderer_(renderer), loader_(loader ? std::move(loader) : std::make_shared<SdlPictureLoader>()) {}

SdlTextureCache::~SdlTextureCache() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
  // Half-filled textures are owned by assemblies_ alone until assemble() moves them into an entry,
  // so they are freed separately.
  for (auto& [path, texture] : assemblies_) SDL_DestroyTexture(texture);
}

// The record in failed_ does more than silence repeats: fileEntry() and image() consult it and do
// not try the file again.
void SdlTextureCache::logOnce(const std::string& path, const char* error) {
  if (failed_.emplace(path, true).second) log::line("Cannot load picture {}: {}", path, error);
}

// A hit counts as a use, so merely looking an entry up keeps it for the current frame. The pointer
// stays valid while other entries come and go, because map nodes do not move, but not once this
// entry is erased.
SdlTextureCache::Entry* SdlTextureCache::find(std::string_view key) {
  auto it = entries_.find(key);
  if (it == entries_.end()) return nullptr;
  if (it->second.watchesPixels && it->second.pixels.expired()) {
    // A new buffer at the address of a freed one: its old texture is stale.
    erase(it);
    return nullptr;
  }
  it->second.lastUsed = frame_;
  return &it->second;
}

// Takes ownership of the texture. Only the size, the use stamp and the loose flag are filled in
// here; callers set blocks, the watched buffer, the mask rectangle or the premultiplied flag on
// the returned entry afterwards.
SdlTextureCache::Entry& SdlTextureCache::add(const std::string& key, SDL_Texture* texture) {
  // A stale texture under the key (a freed buffer's) goes first.
  if (auto it = entries_.find(key); it != entries_.end()) erase(it);
  Entry e;
  e.texture = texture;
  SDL_QueryTexture(texture, nullptr, nullptr, &e.width, &e.height);
  e.lastUsed = frame_;
  // Only a whole file is keyed by its bare path, so filtered and mask copies do not count as
  // loose. The path must be in loosePaths_ before this call. A 1024 × 512 picture adds 2 MiB, so
  // six of them fill kLooseBytes exactly.
  e.loose = loosePaths_.count(key) != 0;
  if (e.loose) looseBytes_ += std::size_t(e.width) * std::size_t(e.height) * 4;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return entries_[key] = e;
}

// The one place where entries leave the map while the cache lives, which keeps looseBytes_ and
// freedBytes_ in step with the textures. Loops must step their iterator past the entry before
// calling this.
void SdlTextureCache::erase(std::map<std::string, Entry, std::less<>>::iterator it) {
  const Entry& e = it->second;
  if (e.loose) looseBytes_ -= std::size_t(e.width) * std::size_t(e.height) * 4;
  freedBytes_ += std::size_t(e.width) * std::size_t(e.height) * 4;
  SDL_DestroyTexture(e.texture);
  entries_.erase(it);
}

SDL_Texture* SdlTextureCache::fromSurface(SDL_Surface* surface) {
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer_, surface);
  if (!t) log::line("Cannot make a texture: {}", SDL_GetError());
  return t;
}

SdlTextureCache::Parts SdlTextureCache::partsOf(Entry& e, int srcX, int srcY, int srcW, int srcH) {
  // Without block data, or when a value does not fit in the 16 bits the key has for it, the answer
  // is the cautious one: all of the region may be visible and none of it is known to be opaque.
  if (!e.blocks || srcX < 0 || srcY < 0 || srcW <= 0 || srcH <= 0 || srcX > 0xffff || srcY > 0xffff ||
      srcW > 0xffff || srcH > 0xffff) {
    return {{0, 0, 1, 1}, {0, 0, 0, 0}};
  }
  const std::uint64_t key =
      std::uint64_t(srcX) << 48 | std::uint64_t(srcY) << 32 | std::uint64_t(srcW) << 16 | std::uint64_t(srcH);
  if (auto it = e.parts.find(key); it != e.parts.end()) return it->second;
  // Turns a rectangle in picture pixels into fractions of the region. For a region at x 100 that
  // is 200 wide, a visible part from 150 to 250 becomes 0.25 to 0.75. An empty rectangle becomes
  // empty bounds.
  const auto fraction = [&](SDL_Rect v) {
    return v.w <= 0 || v.h <= 0
               ? Bounds{0, 0, 0, 0}
               : Bounds{float(v.x - srcX) / float(srcW), float(v.y - srcY) / float(srcH),
                        float(v.x + v.w - srcX) / float(srcW), float(v.y + v.h - srcY) / float(srcH)};
  };
  const Parts parts{fraction(e.blocks->visiblePart({srcX, srcY, srcW, srcH})),
                    fraction(e.blocks->opaquePart({srcX, srcY, srcW, srcH}))};
  e.parts.emplace(key, parts);
  return parts;
}

TextureRegion SdlTextureCache::regionOf(Entry& e, const ImageSource& s, bool wholeTexture) {
  TextureRegion r;
  r.texture = e.texture;
  r.premultiplied = e.premultiplied;
  // Filtered, mask and pixel-buffer textures hold just the wanted picture, so the default
  // coordinates of 0 to 1 already fit and the source offsets must not be applied again.
  if (wholeTexture || e.width <= 0 || e.height <= 0) return r;
  const float w = float(e.width), h = float(e.height);
  const int srcW = s.srcW > 0 ? s.srcW : e.width, srcH = s.srcH > 0 ? s.srcH : e.height;
  // Texture coordinates are fractions of the whole sheet: a frame at x 256 that is 128 wide, in a
  // sheet 1024 wide, runs from 0.25 to 0.375.
  r.u0 = float(s.srcX) / w;
  r.v0 = float(s.srcY) / h;
  r.u1 = float(s.srcX + srcW) / w;
  r.v1 = float(s.srcY + srcH) / h;
  const Parts parts = partsOf(e, s.srcX, s.srcY, srcW, srcH);
  r.visible = parts.visible;
  r.opaque = parts.opaque;
  return r;
}

// Tries the cheapest way first: an existing texture, then a known failure, then strips the worker
// has already begun, which are waited for. Only a file the worker has not started is decoded on
// this thread.
SdlTextureCache::Entry* SdlTextureCache::fileEntry(const std::string& path) {
  if (Entry* e = find(path)) return e;
  if (failed_.count(path)) return nullptr;
  if (assemblies_.count(path) || loader_->hasBegun(path)) return assemble(path, true);
  // Decoded here and now, it is not decoded a second time when the worker reaches it.
  loader_->unqueue({path});
  SdlPictureLoader::Picture picture = loader_->load(path);
  if (!picture.surface) {
    logOnce(path, picture.error.c_str());
    return nullptr;
  }
  SDL_Texture* texture = fromSurface(picture.surface);
  SDL_FreeSurface(picture.surface);
  if (!texture) return nullptr;
  Entry& e = add(path, texture);
  e.blocks = std::move(picture.blocks);
  return &e;
}

SDL_Surface* SdlTextureCache::readBack(SDL_Texture* texture, SDL_Rect src) {
  SDL_Surface* out = newRgba(src.w, src.h);
  // A plain texture's pixels cannot be read directly, only those of a render target, so the region
  // is first copied into a temporary target of the same size.
  SDL_Texture* target =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, src.w, src.h);
  if (!out || !target) {
    log::line("Cannot read a picture back: {}", SDL_GetError());
    SDL_FreeSurface(out);
    if (target) SDL_DestroyTexture(target);
    return nullptr;
  }
  // The renderer may be in the middle of a frame: its target and clip are put back as they were.
  SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
  SDL_Rect clip{};
  SDL_RenderGetClipRect(renderer_, &clip);
  const bool clipped = SDL_RenderIsClipEnabled(renderer_);
  SDL_SetRenderTarget(renderer_, target);
  // Blending is off during the copy so that colour and alpha arrive unchanged; the BLEND mode that
  // add() gave the texture is put back afterwards.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  const SDL_Rect all{0, 0, src.w, src.h};
  if (drawStates_) drawStates_->note(renderer_, texture, DrawState::Path::Copy);
  const bool ok =
      SDL_RenderCopy(renderer_, texture, &src, &all) == 0 &&
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out->pixels, out->pitch) == 0;
  if (!ok) log::line("Cannot read a picture back: {}", SDL_GetError());
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetRenderTarget(renderer_, previous);
  // The clip applies to the current target, so the target has to be restored before it. A null
  // rectangle turns clipping off again if it was off before.
  SDL_RenderSetClipRect(renderer_, clipped ? &clip : nullptr);
  SDL_DestroyTexture(target);
  if (!ok) {
    SDL_FreeSurface(out);
    return nullptr;
  }
  return out;
}

void SdlTextureCache::prefetch(const std::vector<std::string>& paths) {
  loader_->prefetch(paths);
}

// The clock is checked after each strip, so even a budget of 0 uploads one when any is ready. A
// file left unfinished keeps its partial texture in assemblies_ and continues at the next call.
void SdlTextureCache::adoptPrefetched(double budgetMs) {
  const Uint64 start = SDL_GetPerformanceCounter();
  const double ticksPerMs = double(SDL_GetPerformanceFrequency()) / 1000;
  for (const std::string& path : loader_->begun()) {
    // A strip at a time, until the time is up or nothing more waits.
    while (loader_->ready(path)) {
      assemble(path, false, 1);
      if (double(SDL_GetPerformanceCounter() - start) / ticksPerMs >= budgetMs) return;
    }
  }
}

// With `wait` it loops until the file is finished or has failed; without it, it takes one batch of
// at most `most` strips and returns null if more are to come. The texture is created when the
// picture's size is first known.
SdlTextureCache::Entry* SdlTextureCache::assemble(const std::string& path, bool wait, std::size_t most) {
  for (;;) {
    SdlPictureLoader::Strips part = loader_->takeStrips(path, wait, wait ? SIZE_MAX : most);
    auto at = assemblies_.find(path);
    if (at == assemblies_.end() && part.width > 0 && part.height > 0 && part.error.empty()) {
      SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                               part.width, part.height);
      if (!texture) {
        log::line("Cannot make a texture: {}", SDL_GetError());
      } else {
        at = assemblies_.emplace(path, texture).first;
      }
    }
    // The strips go into the texture as they come: the file's pixels are never all in memory.
    if (at != assemblies_.end()) {
      for (const SdlPictureLoader::Strip& strip : part.strips) {
        const SDL_Rect rows{0, strip.y, part.width, strip.rows};
        if (SDL_UpdateTexture(at->second, &rows, strip.rgba.data(), part.width * 4) != 0) {
          part.error = SDL_GetError();
          part.finished = true;
          break;
        }
        // What the driver copied the strip through goes back to the heap: counted as freed, so that
        // the heap is trimmed while a sheet comes in rather than once the next texture goes.
        freedBytes_ += strip.rgba.size();
      }
    }
    if (!part.finished) {
      if (!wait) return nullptr;
      continue;
    }
    SDL_Texture* texture = at != assemblies_.end() ? at->second : nullptr;
    // From here the local pointer owns the texture, and each path below either destroys it or
    // hands it to an entry.
    if (at != assemblies_.end()) assemblies_.erase(at);
    if (!part.error.empty() || !texture) {
      if (texture) SDL_DestroyTexture(texture);
      logOnce(path, part.error.empty() ? "it has no pixels" : part.error.c_str());
      return nullptr;
    }
    // An entry already under this path wins, and the newly assembled duplicate is dropped.
    if (Entry* e = find(path)) {
      SDL_DestroyTexture(texture);
      return e;
    }
    Entry& e = add(path, texture);
    e.blocks = part.blocks;
    return &e;
  }
}

// The cache takes over the texture but holds the buffer only weakly, so it does not keep the
// buffer alive. Marking the entry premultiplied exempts it from the age limits in endFrame(): it
// goes once the buffer has expired.
void SdlTextureCache::adoptRendered(const std::shared_ptr<const PixelBuffer>& pixels, SDL_Texture* texture) {
  Entry& e = add(pixelsKey(pixels.get()), texture);
  e.pixels = pixels;
  e.watchesPixels = true;
  e.premultiplied = true;
}

SDL_Surface* SdlTextureCache::readRendered(const PixelBuffer& pixels) {
  Entry* e = find(pixelsKey(&pixels));
  if (!e || !e->premultiplied) return nullptr;
  SDL_Surface* out = readBack(e->texture, {0, 0, e->width, e->height});
  if (out) {
    // Tightly packed RGBA32 (pitch = 4 × width), as newRgba makes them.
    pixels::unpremultiply(static_cast<std::uint8_t*>(out->pixels), std::size_t(out->w) * std::size_t(out->h));
  }
  return out;
}

SDL_Surface* SdlTextureCache::copyRegion(const ImageSource& s, bool readLooseFile) {
  if (s.kind == ImageSource::Kind::Pixels) {
    if (!s.pixels || s.pixels->width <= 0 || s.pixels->height <= 0) return nullptr;
    // An empty rgba array means that the picture exists only as a texture, so its pixels have to
    // come back from the renderer.
    if (s.pixels->rgba.empty()) return readRendered(*s.pixels);
    SDL_Surface* out = newRgba(s.pixels->width, s.pixels->height);
    if (!out) return nullptr;
    // Copied row by row because the surface's pitch may be larger than the width times 4, while
    // the buffer's rows are packed tightly.
    for (int y = 0; y < out->h; ++y) {
      std::copy_n(s.pixels->rgba.data() + std::size_t(y) * std::size_t(out->w) * 4, std::size_t(out->w) * 4,
                  static_cast<std::uint8_t*>(out->pixels) + y * out->pitch);
    }
    return out;
  }
  // A loose file that is no texture yet (a mask's own picture, never drawn as itself) is read from
  // the file: reading a texture back in the middle of a frame waits for everything drawn so far.
  // Sheets, and files on their way into a texture, are read back from it, so they are decoded once.
  if (readLooseFile && !find(s.path) && sheetPaths_.count(s.path) == 0 && assemblies_.count(s.path) == 0 &&
      !loader_->hasBegun(s.path) && !loader_->isQueued(s.path)) {
    SdlPictureLoader::Picture picture = loader_->load(s.path);
    if (!picture.surface) {
      logOnce(s.path, picture.error.c_str());
      return nullptr;
    }
    SDL_Surface* out = nullptr;
    if (std::optional<SDL_Rect> src = regionWithin(s, picture.surface->w, picture.surface->h)) {
      // Both RGBA32: an unblended blit copies the region as it is.
      out = newRgba(src->w, src->h);
      SDL_SetSurfaceBlendMode(picture.surface, SDL_BLENDMODE_NONE);
      if (out && SDL_BlitSurface(picture.surface, &*src, out, nullptr) != 0) {
        logOnce(s.path, SDL_GetError());
        SDL_FreeSurface(out);
        out = nullptr;
      }
    }
    SDL_FreeSurface(picture.surface);
    return out;
  }
  Entry* whole = fileEntry(s.path);
  if (!whole) return nullptr;
  const std::optional<SDL_Rect> src = regionWithin(s, whole->width, whole->height);
  return src ? readBack(whole->texture, *src) : nullptr;
}

std::optional<SDL_Rect> SdlTextureCache::regionWithin(const ImageSource& s, int width, int height) {
  // A width or height of 0 or less stands for the whole picture's. With such a width any positive
  // srcX runs past the edge: srcX 10 in a picture 100 wide ends at 110 and is refused.
  const SDL_Rect src{s.srcX, s.srcY, s.srcW > 0 ? s.srcW : width, s.srcH > 0 ? s.srcH : height};
  if (src.w <= 0 || src.h <= 0 || src.x < 0 || src.y < 0 || src.x + src.w > width || src.y + src.h > height) {
    logOnce(s.path, "the region lies outside the picture");
    return std::nullopt;
  }
  return src;
}

TextureRegion SdlTextureCache::image(const ImageSource& s, const FillEffect& effect, bool straight) {
  if (s.kind == ImageSource::Kind::Placeholder) return placeholder();
  // Noted before any lookup, so requests answered from the cache are recorded too.
  if (framesAsked_ && !s.path.empty()) (*framesAsked_)[s.path].insert(s.name);
  const bool filtered = effect.kind != FillEffect::Kind::None;
  // A straight copy of a rendered picture is made like a filtered one, under its own key.
  const bool rendered = s.kind == ImageSource::Kind::Pixels && s.pixels && s.pixels->rgba.empty();
  const std::string straightKey = rendered && straight && !filtered ? "|straight" : "";
  const bool wholeTexture = filtered || s.kind == ImageSource::Kind::Pixels;
  // Unfiltered files and sheets, nearly everything drawn, are found by their path as it stands.
  if (!wholeTexture) {
    if (Entry* e = find(s.path)) return regionOf(*e, s, false);
  }
  std::string key;
  if (s.kind == ImageSource::Kind::Pixels) {
    if (!s.pixels) return placeholder();
    key = pixelsKey(s.pixels.get()) + effectKey(effect) + straightKey;
  } else {
    key = filtered ? regionKey(s) + effectKey(effect) : s.path;
  }
  if (wholeTexture) {
    if (Entry* e = find(key)) return regionOf(*e, s, true);
  }
  // Stops a filtered copy of an unreadable file from being tried again on each draw. Pixel buffers
  // are exempt because failed_ is about file paths.
  if (failed_.count(s.path) && s.kind != ImageSource::Kind::Pixels) return placeholder();

  if (!wholeTexture) {
    // Unfiltered files and sheets: one texture for the whole picture, shared by every frame.
    if (s.kind == ImageSource::Kind::File) loosePaths_.insert(s.path);
    if (Entry* e = fileEntry(s.path)) return regionOf(*e, s, false);
    return placeholder();
  }
  SDL_Texture* texture = nullptr;
  if (SDL_Surface* copy = copyRegion(s)) {
    pixels::applyFillEffect(static_cast<std::uint8_t*>(copy->pixels),
                            std::size_t(copy->w) * std::size_t(copy->h), effect);
    texture = fromSurface(copy);
    SDL_FreeSurface(copy);
  }
  if (!texture) return placeholder();
  Entry& e = add(key, texture);
  if (s.kind == ImageSource::Kind::Pixels) {
    // The weak pointer ties this copy to its buffer, so that a later buffer at the same address is
    // not shown the old picture.
    e.pixels = s.pixels;
    e.watchesPixels = true;
  }
  return regionOf(e, s, wholeTexture);
}

std::optional<TextureRegion> SdlTextureCache::mask(const ImageSource& s) {
  if (s.kind == ImageSource::Kind::Placeholder) return std::nullopt;
  if (framesAsked_ && !s.path.empty()) (*framesAsked_)[s.path].insert(s.name);
  const std::string key = "mask:" + (s.kind == ImageSource::Kind::Pixels
                                         ? fmt::format("{}", static_cast<const void*>(s.pixels.get()))
                                         : regionKey(s));
  // Used for both cached and new masks, so the two give the same result. Where the mask is a plain
  // rectangle, its box replaces the default visible part of the whole texture.
  auto regionOfMask = [&](Entry& e) {
    TextureRegion r = regionOf(e, s, true);
    if (e.plainRectangle) {
      r.visible = *e.plainRectangle;
      r.plainRectangle = true;
    }
    return r;
  };
  if (Entry* e = find(key)) return regionOfMask(*e);
  // Passing true lets a loose file be read directly from disk, without making a texture of the
  // unmasked picture or stalling the renderer with a read-back.
  SDL_Surface* copy = copyRegion(s, true);
  if (!copy) return std::nullopt;
  pixels::luminanceToAlpha(static_cast<std::uint8_t*>(copy->pixels),
                           std::size_t(copy->w) * std::size_t(copy->h));
  // Has to run after luminanceToAlpha(), since it judges the mask by its alpha, and before the
  // surface is freed.
  const std::optional<Bounds> rectangle = plainRectangleOf(copy);
  SDL_Texture* texture = fromSurface(copy);
  SDL_FreeSurface(copy);
  if (!texture) return std::nullopt;
  Entry& e = add(key, texture);
  e.plainRectangle = rectangle;
  if (s.kind == ImageSource::Kind::Pixels) {
    e.pixels = s.pixels;
    e.watchesPixels = true;
  }
  return regionOfMask(e);
}

TextureRegion SdlTextureCache::placeholder() {
  const std::string key = "builtin:placeholder";
  if (Entry* e = find(key)) return {e->texture};
  // Magenta and black squares: a name that resolved to nothing stands out on screen.
  constexpr int kCells = 8;
  SDL_Surface* s = newRgba(kCells, kCells);
  auto* p = static_cast<std::uint8_t*>(s->pixels);
  for (int y = 0; y < kCells; ++y) {
    for (int x = 0; x < kCells; ++x) {
      std::uint8_t* q = p + y * s->pitch + x * 4;
      const bool magenta = (x + y) % 2 == 0;
      q[0] = magenta ? 255 : 0;
      q[1] = 0;
      q[2] = magenta ? 255 : 0;
      q[3] = 255;
    }
  }
  SDL_Texture* t = fromSurface(s);
  SDL_FreeSurface(s);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
  Entry& e = add(key, t);
  e.lastUsed = std::numeric_limits<long long>::max() / 2;
  return {e.texture};
}

TextureRegion SdlTextureCache::softDot() {
  const std::string key = "builtin:dot";
  if (Entry* e = find(key)) return {e->texture};
  constexpr int kSize = 32;
  SDL_Surface* s = newRgba(kSize, kSize);
  auto* p = static_cast<std::uint8_t*>(s->pixels);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      // Pixel centres are mapped to the range -1 to 1. The squared falloff gives the pixel at 15,
      // 15 an alpha of 233, and the corners, farther than 1 from the centre, get 0.
      const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1 - d, 0.f, 1.f);
      std::uint8_t* q = p + y * s->pitch + x * 4;
      q[0] = q[1] = q[2] = 255;
      q[3] = std::uint8_t(std::lround(a * a * 255));
    }
  }
  SDL_Texture* t = fromSurface(s);
  SDL_FreeSurface(s);
  Entry& e = add(key, t);
  e.lastUsed = std::numeric_limits<long long>::max() / 2;
  return {e.texture};
}

void SdlTextureCache::wantSoon(const std::vector<std::string>& paths) {
  // What the last list queued and this one no longer wants is not worth the worker's time.
  std::vector<std::string> dropped;
  for (const std::string& path : wanted_) {
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) dropped.push_back(path);
  }
  loader_->unqueue(dropped);
  wanted_ = paths;
  std::vector<std::string> decode;
  for (const std::string& path : paths) {
    if (path.empty()) continue;
    // Recorded before decoding starts, so that the texture is counted as loose when assemble()
    // later adds it.
    loosePaths_.insert(path);
    if (auto it = entries_.find(path); it != entries_.end()) {
      it->second.lastUsed = frame_;
      continue;
    }
    // Files that have failed or are already being filled strip by strip need no new request.
    if (!failed_.count(path) && !assemblies_.count(path)) decode.push_back(path);
  }
  loader_->prefetch(decode);
}

void SdlTextureCache::useSheets(const std::vector<std::string>& paths) {
  std::vector<std::string> dropped, decode;
  for (const std::string& path : sheetsInUse_) {
    if (std::find(paths.begin(), paths.end(), path) == paths.end()) dropped.push_back(path);
  }
  loader_->unqueue(dropped);
  // Replaces the list of sheets in use, while sheetPaths_ keeps growing. The difference between
  // the two is how sceneChanged() and endFrame() recognise a sheet that is no longer wanted.
  sheetsInUse_ = paths;
  for (const std::string& path : paths) {
    sheetPaths_.insert(path);
    if (entries_.count(path) == 0 && !assemblies_.count(path) && !loader_->hasBegun(path) &&
        !failed_.count(path)) {
      decode.push_back(path);
    }
  }
  loader_->prefetch(decode);
}

// Only asks: it neither starts decoding nor stamps entries as used. A file that cannot be read
// counts as ready, so a caller waiting on this is not held up by it forever.
bool SdlTextureCache::ready(const std::vector<std::string>& paths) const {
  return std::all_of(paths.begin(), paths.end(), [this](const std::string& path) {
    return path.empty() || entries_.count(path) != 0 || failed_.count(path) != 0;
  });
}

void SdlTextureCache::finishSheets() {
  for (const std::string& path : sheetsInUse_) {
    if (!path.empty()) fileEntry(path);
  }
}

void SdlTextureCache::sceneChanged() {
  sceneChanged_ = true;
  for (auto it = entries_.begin(); it != entries_.end();) {
    const bool inUse = std::find(sheetsInUse_.begin(), sheetsInUse_.end(), it->first) != sheetsInUse_.end();
    if (sheetPaths_.count(it->first) && !inUse) {
      // The iterator steps on before the entry is erased, since erasing invalidates it. Only whole
      // sheets match by path here; filtered and mask copies of them wait for endFrame().
      erase(it++);
    } else {
      ++it;
    }
  }
}

void SdlTextureCache::letFreedTexturesGo() {
  SDL_Surface* pixel = readBack(placeholder().texture, SDL_Rect{0, 0, 1, 1});
  if (pixel) SDL_FreeSurface(pixel);
}

void SdlTextureCache::trimLoose() {
  if (looseBytes_ <= kLooseBytes) return;
  std::vector<std::map<std::string, Entry, std::less<>>::iterator> idle;
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    // Called before frame_ advances, so whatever was drawn or marked as wanted in this frame is
    // not less than frame_ and cannot be picked.
    if (it->second.loose && it->second.lastUsed < frame_) idle.push_back(it);
  }
  std::sort(idle.begin(), idle.end(),
            [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
  for (auto it : idle) {
    if (looseBytes_ <= kLooseBytes) break;
    erase(it);
  }
}

// The order matters: wanted pictures and sheets in use are stamped first, then trimLoose()
// compares against the current frame, and only then does the frame number advance for the age
// checks.
std::size_t SdlTextureCache::endFrame() {
  // Pictures wanted soon count as drawn: they are not freed before they show.
  for (const std::string& path : wanted_) {
    if (auto it = entries_.find(path); it != entries_.end()) it->second.lastUsed = frame_;
  }
  for (const std::string& path : sheetsInUse_) {
    if (auto it = entries_.find(path); it != entries_.end()) it->second.lastUsed = frame_;
  }
  trimLoose();
  ++frame_;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = it->second;
    const bool orphan = e.watchesPixels && e.pixels.expired();
    // The sheets of the scene before go as soon as a frame does not draw them (those in use count
    // as drawn), and so does all else of the last scene.
    const bool undrawn = e.lastUsed < frame_ - 1;
    // In the frame after a scene change this covers all textures except adopted ones; in other
    // frames only sheets, which are here undrawn and not in use. The rest wait for kKeepFrames.
    const bool leftBehind = undrawn && (sceneChanged_ ? !e.premultiplied : sheetPaths_.count(it->first) != 0);
    if (orphan || leftBehind || (!e.premultiplied && frame_ - e.lastUsed > kKeepFrames)) {
      erase(it++);
    } else {
      ++it;
    }
  }
  sceneChanged_ = false;
  // Reports and resets the count in one step. It covers everything erased since the last call,
  // including by find(), add() and sceneChanged(), plus the uploaded strips.
  return std::exchange(freedBytes_, 0);
}

}  // namespace hv
