#include "platform/sdl/sdl_renderer.h"

#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fmt/format.h>

#include "platform/display/group.h"
#include "platform/display/image.h"
#include "platform/display/resources.h"
#include "platform/display/shapes.h"
#include "platform/display/sprite.h"
#include "platform/display/text.h"
#include "platform/log.h"
#include "platform/particles/particle_emitter.h"
#include "platform/sdl/draw_states.h"
#include "platform/sdl/frame_scale_log.h"
#include "platform/sdl/pixel_filters.h"
#include "platform/sdl/sdl_mesh.h"
#include "platform/sdl/sdl_picture_loader.h"
#include "platform/sdl/sdl_text_cache.h"
#include "platform/sdl/sdl_texture_cache.h"

namespace hv {
namespace {
constexpr long long kKeepScratchFrames = 120;
constexpr int kScratchStep = 64;

Uint8 channel(float v) {
  return Uint8(std::lround(std::clamp(v, 0.f, 1.f) * 255));
}
SDL_Color toSdl(const Color& c, float alpha) {
  return {channel(c.r), channel(c.g), channel(c.b), channel(c.a * alpha)};
}

Bounds transformedBounds(const Affine& t, Bounds box) {
  const Point c[4] = {t.apply({box.xMin, box.yMin}), t.apply({box.xMax, box.yMin}),
                      t.apply({box.xMin, box.yMax}), t.apply({box.xMax, box.yMax})};
  Bounds b{c[0].x, c[0].y, c[0].x, c[0].y};
  for (const Point& p : c) {
    b.xMin = std::min(b.xMin, p.x);
    b.yMin = std::min(b.yMin, p.y);
    b.xMax = std::max(b.xMax, p.x);
    b.yMax = std::max(b.yMax, p.y);
  }
  return b;
}

Bounds intersect(Bounds a, Bounds b) {
  return {std::max(a.xMin, b.xMin), std::max(a.yMin, b.yMin), std::min(a.xMax, b.xMax),
          std::min(a.yMax, b.yMax)};
}

SDL_Rect outwardRect(Bounds b) {
  const int x0 = int(std::floor(b.xMin)), y0 = int(std::floor(b.yMin));
  const int x1 = int(std::ceil(b.xMax)), y1 = int(std::ceil(b.yMax));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The pixels whose centres lie inside `b`: the ones a quad over `b` covers.
SDL_Rect inwardRect(Bounds b) {
  const int x0 = int(std::ceil(b.xMin - 0.5f)), y0 = int(std::ceil(b.yMin - 0.5f));
  const int x1 = int(std::ceil(b.xMax - 0.5f)), y1 = int(std::ceil(b.yMax - 0.5f));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool axisAligned(const Affine& t) {
  return std::fabs(t.b) < 1e-5f && std::fabs(t.c) < 1e-5f;
}
}  // namespace

// A picture's opaque part is drawn without blending when it spans at least this many pixels both
// ways, so it can cover whole 64x64 tiles of the screen, under which llvmpipe may drop what was
// drawn before; for smaller parts (the pieces) the extra quads and draw calls cost more than the
// blending they spare.
constexpr float kOpaqueSide = 64;

// How long a frame spends putting decoded strips of the sheets into their textures.
constexpr double kSheetUploadMsPerFrame = 4;
// Once textures of this many bytes have been freed, the heap's free pages go back to the system
// (a trim takes about half a millisecond; a score counting up frees a megabyte of its texts in some
// thirty frames).
constexpr std::size_t kTrimBytes = std::size_t(1) << 20;

struct SdlRenderer::Impl {
  // A render target being drawn into; (ox, oy) is the content point at its pixel (0, 0).
  struct Layer {
    SDL_Texture* target;
    float ox, oy;
    int w, h;
    std::vector<SDL_Rect> clips;
  };
  struct Scratch {
    SDL_Texture* texture;
    int w, h;
    bool inUse;
    long long lastUsed;
  };

  SDL_Renderer* r;
  SdlTextureCache textures;
  SdlTextCache texts;
  SdlMesh mesh;
  // Opaque parts of pictures of the batch's texture, drawn without blending just before `mesh`.
  SdlMesh opaqueMesh;
  Stage* lastStage = nullptr;    // what draw() drew last, for readPixels()
  const Shape* cover = nullptr;  // drawn by the frame's clear; see findCover
  int frameW = 0, frameH = 0;
  SDL_Texture* frame = nullptr;  // of readPixels()
  int frameTextureW = 0, frameTextureH = 0;
  std::vector<Layer> layers;
  std::vector<Scratch> scratch;
  // Masked pictures made once and drawn as plain quads afterwards; see drawMaskedPicture.
  struct MaskedPicture {
    SDL_Texture* texture = nullptr;
    Bounds local;  // the part of the object's box it covers, in the object's units
    long long lastUsed = 0;
  };
  std::unordered_map<std::string, MaskedPicture> maskedPictures;
  // What each masked picture without a copy showed, and in which frame (only compared, never used).
  std::unordered_map<const DisplayObject*, std::pair<std::string, long long>> maskedSeen;
  long long frameCount = 0;
  bool masks = false, screenBlend = false, generalMasks = false;
  bool loggedClip = false, loggedMask = false;
  bool intoFrame = false;  // drawing the stage into the window or readPixels()' target
  int opaqueParts = 0;     // laid down by the last drawing of the stage; see opaqueQuad
  SDL_BlendMode maskWrite, maskApply, maskMultiply, premultiplied, premultipliedAdd, screen;
  // What the geometry waiting in `mesh` is drawn with.
  SDL_Texture* batchTexture = nullptr;
  SDL_BlendMode batchBlend = SDL_BLENDMODE_BLEND;
  FrameScaleLog frameScales;
  DrawStates drawStates;
  SdlTextureCache::FramesByFile framesDrawn;  // once noteFramesDrawn() is called
  std::vector<DrawState> toWarm;              // in order; see warmSome
  std::set<DrawState> warmed;
  double warmMs = 0;
  int warmDrawn = 0, warmLogged = 0;
  // glFinish when the GL renderer rasterises on the processor; see findSoftwareRasteriser.
  void (*finishFrame)() = nullptr;
  const Resources& resources;  // where the sheets named by useSheets are
  std::size_t freedBytes = 0;  // by textures freed since the heap was last trimmed
  bool releaseFreed = false;   // a scene change freed textures: see sceneChanged

  // Freed textures leave the process: the driver lets them go, then the heap gives back what they
  // held (glibc gives back only the heap's top unless asked).
  void releaseFreedMemory() {
    textures.letFreedTexturesGo();
    malloc_trim(0);
    freedBytes = 0;
  }

  Impl(SDL_Renderer* renderer, const Resources& resources, std::shared_ptr<SdlPictureLoader> loader)
      : r(renderer), textures(renderer, std::move(loader)), texts(renderer, resources), resources(resources) {
    maskWrite = hv::sdlBlend(DrawBlend::MaskWrite);
    maskApply = hv::sdlBlend(DrawBlend::MaskApply);
    maskMultiply = hv::sdlBlend(DrawBlend::MaskMultiply);
    premultiplied = hv::sdlBlend(DrawBlend::Premultiplied);
    premultipliedAdd = hv::sdlBlend(DrawBlend::PremultipliedAdd);
    screen = hv::sdlBlend(DrawBlend::Screen);
    textures.noteDrawsIn(&drawStates);
    // Renderers without custom blend modes (the software one) cannot mask.
    if (SDL_Texture* probe = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4)) {
      masks = SDL_SetTextureBlendMode(probe, maskWrite) == 0 &&
              SDL_SetTextureBlendMode(probe, maskApply) == 0 &&
              SDL_SetTextureBlendMode(probe, premultiplied) == 0 &&
              SDL_SetTextureBlendMode(probe, maskMultiply) == 0;
      screenBlend = SDL_SetTextureBlendMode(probe, screen) == 0;
      SDL_DestroyTexture(probe);
    }
    findSoftwareRasteriser();
  }

  // A rasteriser on the processor (Mesa's llvmpipe) holds each frame it has been handed and not
  // yet finished as commands binned by screen tile, tens of megabytes for a frame of the game, and
  // takes the next frame while its threads still draw the last. Waiting for the last frame before
  // building the next keeps one in memory (the level benchmark, which always waited to read a
  // pixel, draws as fast as before). A GPU keeps its frames in its own memory and is left alone.
  void findSoftwareRasteriser() {
    if (driverName().rfind("opengl", 0) != 0 || !SDL_GL_GetCurrentContext()) return;
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    if (!getString || !finish) return;
    const unsigned char* name = getString(0x1F01);  // GL_RENDERER
    if (!name) return;
    std::string lower(reinterpret_cast<const char*>(name));
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software"}) {
      if (lower.find(software) != std::string::npos) finishFrame = finish;
    }
  }

  ~Impl() {
    for (auto& s : scratch) SDL_DestroyTexture(s.texture);
    for (auto& [key, picture] : maskedPictures) SDL_DestroyTexture(picture.texture);
    if (frame) SDL_DestroyTexture(frame);
  }

  // Every draw goes through these two, so that the states drawn are known (see draw_states.h).
  void drawMesh(SdlMesh& m, SDL_Texture* texture) {
    if (m.empty()) return;
    drawStates.note(r, texture, DrawState::Path::Geometry);
    m.draw(r, texture);
  }
  void copy(SDL_Texture* texture, const SDL_Rect* from, const SDL_Rect* to) {
    drawStates.note(r, texture, DrawState::Path::Copy);
    SDL_RenderCopy(r, texture, from, to);
  }

  // Draws states waiting to be warmed up, for about `budgetMs` (at least one that is drawn).
  void warmSome(double budgetMs) {
    if (toWarm.empty()) return;
    flush();
    const Uint64 start = SDL_GetPerformanceCounter();
    const double ticksPerMs = double(SDL_GetPerformanceFrequency()) / 1000;
    std::size_t done = 0;
    while (done < toWarm.size()) {
      const DrawState& s = toWarm[done++];
      if (warmed.count(s) || drawStates.seen().count(s)) continue;
      warmed.insert(s);
      if (hv::warmUp(r, {s}) == 0) continue;
      ++warmDrawn;
      if (double(SDL_GetPerformanceCounter() - start) / ticksPerMs >= budgetMs) break;
    }
    toWarm.erase(toWarm.begin(), toWarm.begin() + std::ptrdiff_t(done));
    warmMs += double(SDL_GetPerformanceCounter() - start) / ticksPerMs;
    if (toWarm.empty() && warmDrawn > warmLogged) {
      log::line("Renderer: {} draw states built ahead in {:.0f} ms", warmDrawn, warmMs);
      warmLogged = warmDrawn;
    }
  }

  // --- targets -------------------------------------------------------------------------------

  void pushLayer(SDL_Texture* target, float ox, float oy, int w, int h) {
    flush();
    SDL_SetRenderTarget(r, target);
    SDL_RenderSetClipRect(r, nullptr);
    layers.push_back({target, ox, oy, w, h, {}});
  }

  void popLayer() {
    flush();
    layers.pop_back();
    SDL_SetRenderTarget(r, layers.empty() ? nullptr : layers.back().target);
    applyClip();
  }

  void applyClip() {
    if (layers.empty() || layers.back().clips.empty()) {
      SDL_RenderSetClipRect(r, nullptr);
    } else {
      SDL_RenderSetClipRect(r, &layers.back().clips.back());
    }
  }

  void clearTransparent() {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 0);
    SDL_RenderClear(r);
  }

  SDL_Texture* acquireScratch(int w, int h) {
    for (auto& s : scratch) {
      if (!s.inUse && s.w >= w && s.h >= h) {
        s.inUse = true;
        s.lastUsed = frameCount;
        return s.texture;
      }
    }
    const int sw = (w + kScratchStep - 1) / kScratchStep * kScratchStep;
    const int sh = (h + kScratchStep - 1) / kScratchStep * kScratchStep;
    SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, sw, sh);
    if (!t) return nullptr;
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    scratch.push_back({t, sw, sh, true, frameCount});
    return t;
  }

  void releaseScratch(SDL_Texture* t) {
    for (auto& s : scratch) {
      if (s.texture == t) s.inUse = false;
    }
  }

  void freeIdleScratch() {
    std::erase_if(scratch, [&](const Scratch& s) {
      if (s.inUse || frameCount - s.lastUsed <= kKeepScratchFrames) return false;
      SDL_DestroyTexture(s.texture);
      return true;
    });
    std::erase_if(maskedSeen, [&](const auto& entry) { return entry.second.second < frameCount - 1; });
    std::erase_if(maskedPictures, [&](const auto& entry) {
      if (frameCount - entry.second.lastUsed <= kKeepScratchFrames) return false;
      SDL_DestroyTexture(entry.second.texture);
      return true;
    });
  }

  // --- blend ---------------------------------------------------------------------------------

  SDL_BlendMode sdlBlend(BlendMode mode) const {
    switch (mode) {
      case BlendMode::Normal:
        return SDL_BLENDMODE_BLEND;
      case BlendMode::Add:
        return SDL_BLENDMODE_ADD;
      case BlendMode::Multiply:
        return SDL_BLENDMODE_MUL;
      case BlendMode::Screen:
        return screenBlend ? screen : SDL_BLENDMODE_ADD;
    }
    return SDL_BLENDMODE_BLEND;
  }

  // Geometry that follows is drawn with `texture` (null: plain colour) and `mode`. Consecutive
  // pieces of one texture and blend share one draw call; any other change draws what waits first,
  // so the order on screen stays the tree's order.
  // `premultiplied`: the texture's colours are multiplied by its alpha (normal and add only).
  void batch(SDL_Texture* texture, BlendMode mode, bool premultiplied = false) {
    const SDL_BlendMode b =
        premultiplied ? (mode == BlendMode::Add ? premultipliedAdd : this->premultiplied) : sdlBlend(mode);
    if ((!mesh.empty() || !opaqueMesh.empty()) && (texture != batchTexture || b != batchBlend)) flush();
    batchTexture = texture;
    batchBlend = b;
  }

  // A quad of `texture` whose every texel is fully opaque, with an opaque colour, where normal
  // blending would draw it: it replaces what lies beneath, so it is drawn without blending, which
  // spares a software rasteriser the read of every pixel under it. It joins the batch of normally
  // blended quads of its texture, drawn before them; if it overlaps one of them waiting, which
  // ought to lie under it, that batch is drawn first.
  void opaqueQuad(SDL_Texture* texture, const Affine& t, const Bounds& box, SDL_Color colour, float u0,
                  float v0, float u1, float v1) {
    batch(texture, BlendMode::Normal);
    if (mesh.overlaps(transformedBounds(t, box))) flush();
    opaqueMesh.quad(t, box, colour, u0, v0, u1, v1);
    ++opaqueParts;
  }

  // Draws the waiting geometry; needed before the target, the clip or the pixels are touched.
  void flush() {
    if (!opaqueMesh.empty()) {
      SDL_SetTextureBlendMode(batchTexture, SDL_BLENDMODE_NONE);
      drawMesh(opaqueMesh, batchTexture);
    }
    if (mesh.empty()) return;
    if (batchTexture) {
      SDL_SetTextureBlendMode(batchTexture, batchBlend);
    } else {
      SDL_SetRenderDrawBlendMode(r, batchBlend);
    }
    drawMesh(mesh, batchTexture);
  }

  // True when the frame covers the whole window: no bars beside it that must stay black.
  bool fillsWindow() const {
    int outW = 0, outH = 0, logicalW = 0, logicalH = 0;
    SDL_GetRendererOutputSize(r, &outW, &outH);
    SDL_RenderGetLogicalSize(r, &logicalW, &logicalH);
    if (outW <= 0 || outH <= 0) return false;
    if (logicalW <= 0 || logicalH <= 0) return outW == frameW && outH == frameH;
    return std::fabs(float(outW) / float(outH) - float(logicalW) / float(logicalH)) < 0.0001f;
  }

  // --- the tree ------------------------------------------------------------------------------

  enum class Cover { Nothing, Found, Blocked };
  // Walks the tree in drawing order to the first thing that would be drawn. When that is an
  // opaque upright rectangle over the whole target, it is `cover`: the frame clears with its
  // colour and skips it, which spares a full-screen pass of blending.
  Cover findCover(DisplayObject& o, const Affine& parentT, float parentAlpha, int w, int h) {
    if (!o.isVisible) return Cover::Nothing;
    const float alpha = parentAlpha * o.alpha;
    if (alpha <= 0) return Cover::Nothing;
    if (o.mask) return Cover::Blocked;
    const Affine t = parentT * o.localTransform();
    Group* group = o.type() == DisplayObject::Type::Group || o.type() == DisplayObject::Type::Custom
                       ? dynamic_cast<Group*>(&o)
                       : nullptr;
    if (group) {
      if (group->clipChildren) return Cover::Blocked;
      for (const auto& child : group->children()) {
        const Cover c = findCover(*child, t, alpha, w, h);
        if (c != Cover::Nothing) return c;
      }
      return Cover::Nothing;
    }
    if (o.type() != DisplayObject::Type::Rect) return Cover::Blocked;
    auto& rect = static_cast<Shape&>(o);
    const bool stroked = rect.strokeWidth > 0 && rect.stroke.a > 0;
    if (rect.fill.a <= 0 && !stroked) return Cover::Nothing;
    if (stroked || rect.blendMode != BlendMode::Normal || alpha < 1 || rect.fill.a < 1 || !axisAligned(t)) {
      return Cover::Blocked;
    }
    const Bounds b = transformedBounds(t, rect.localBox());
    if (b.xMin > 0 || b.yMin > 0 || b.xMax < float(w) || b.yMax < float(h)) return Cover::Blocked;
    cover = &rect;
    return Cover::Found;
  }

  void drawObject(DisplayObject& o, const Affine& parentT, float parentAlpha, bool skipMask) {
    if (!o.isVisible) return;
    const float alpha = parentAlpha * o.alpha;
    if (alpha <= 0) return;
    if (o.mask && !skipMask) {
      if (masks) {
        drawMasked(o, parentT, parentAlpha);
        return;
      }
      if (!loggedMask) {
        log::line("Renderer: {} cannot mask; masked objects are drawn whole", driverName());
        loggedMask = true;
      }
    }
    const Affine t = parentT * o.localTransform();
    switch (o.type()) {
      case DisplayObject::Type::Group:
        drawGroup(static_cast<Group&>(o), t, alpha);
        break;
      case DisplayObject::Type::Image: {
        auto& image = static_cast<Image&>(o);
        drawPicture(image.source(), o, t, alpha, image.color);
        break;
      }
      case DisplayObject::Type::Sprite: {
        auto& sprite = static_cast<Sprite&>(o);
        drawPicture(sprite.currentImage(), o, t, alpha, sprite.color);
        break;
      }
      case DisplayObject::Type::Text:
        drawText(static_cast<Text&>(o), t, alpha);
        break;
      case DisplayObject::Type::Rect:
      case DisplayObject::Type::RoundedRect:
      case DisplayObject::Type::Circle:
        drawShape(static_cast<Shape&>(o), t, alpha);
        break;
      case DisplayObject::Type::Emitter:
        if (auto* emitter = dynamic_cast<ParticleEmitter*>(&o)) drawEmitter(*emitter, t, alpha);
        break;
      case DisplayObject::Type::Custom:
        if (auto* group = dynamic_cast<Group*>(&o)) drawGroup(*group, t, alpha);
        break;
    }
  }

  void drawGroup(Group& g, const Affine& t, float alpha) {
    bool clipped = false;
    if (g.clipChildren) {
      if (axisAligned(t)) {
        if (!pushClip(outwardRect(transformedBounds(t, g.clipBox)))) return;
        clipped = true;
      } else if (!loggedClip) {
        log::line("Renderer: a rotated group cannot clip its children; drawn unclipped");
        loggedClip = true;
      }
    }
    for (const auto& child : g.children()) drawObject(*child, t, alpha, false);
    if (clipped) popClip();
  }

  void drawPicture(const ImageSource& source, DisplayObject& o, const Affine& t, float alpha, Color tint) {
    // Exposure is colour times 2^stops: darker is the tint scaled down, brighter adds the picture
    // again on top, so no texture is made per value of a tweened exposure.
    FillEffect effect = o.fillEffect;
    float brighter = 0;
    if (effect.kind == FillEffect::Kind::Exposure &&
        (o.blendMode == BlendMode::Normal || o.blendMode == BlendMode::Add)) {
      const float gain = std::exp2(std::clamp(effect.exposure, -16.f, 2.f));
      if (gain < 1) {
        tint = {tint.r * gain, tint.g * gain, tint.b * gain, tint.a};
      } else {
        brighter = gain - 1;
      }
      effect = {};
    }
    const bool straightBlend = o.blendMode != BlendMode::Normal && o.blendMode != BlendMode::Add;
    TextureRegion tex = textures.image(source, effect);
    if (tex.premultiplied && straightBlend) tex = textures.image(source, effect, true);
    if (!tex.texture) return;
    // A premultiplied picture takes its tint and alpha on every channel.
    const auto colour = [&](Color c) {
      if (!tex.premultiplied) return toSdl(c, alpha);
      const float k = c.a * alpha;
      return toSdl({c.r * k, c.g * k, c.b * k, c.a}, alpha);
    };
    Bounds box = o.localBox();
    if (frameScales.on() && source.kind == ImageSource::Kind::SheetFrame && source.width > 0 &&
        source.height > 0) {
      frameScales.note(source.name, std::max(std::hypot(t.a, t.b) * box.width() / source.width,
                                             std::hypot(t.c, t.d) * box.height() / source.height));
    }
    const Bounds full = box;
    // Where a fraction `f` of the way from `a` to `b` lies; the ends exactly.
    const auto along = [](float a, float b, float f) { return f <= 0 ? a : f >= 1 ? b : a + f * (b - a); };
    // The box and the quad of the part `f` of the picture (fractions of it).
    const auto partBox = [&](const Bounds& f) {
      return Bounds{along(full.xMin, full.xMax, f.xMin), along(full.yMin, full.yMax, f.yMin),
                    along(full.xMin, full.xMax, f.xMax), along(full.yMin, full.yMax, f.yMax)};
    };
    const auto partQuad = [&](const Bounds& f, SDL_Color c, bool opaque) {
      if (f.xMax <= f.xMin || f.yMax <= f.yMin) return;
      const float pu0 = along(tex.u0, tex.u1, f.xMin), pu1 = along(tex.u0, tex.u1, f.xMax);
      const float pv0 = along(tex.v0, tex.v1, f.yMin), pv1 = along(tex.v0, tex.v1, f.yMax);
      if (opaque) {
        opaqueQuad(tex.texture, t, partBox(f), c, pu0, pv0, pu1, pv1);
      } else {
        mesh.quad(t, partBox(f), c, pu0, pv0, pu1, pv1);
      }
    };
    Bounds shown{0, 0, 1, 1};
    const Bounds& part = tex.visible;
    // Fully transparent pixels change nothing under normal and additive blending (not under
    // multiply or screen): the quad shrinks to the part of the picture that shows.
    if ((o.blendMode == BlendMode::Normal || o.blendMode == BlendMode::Add) &&
        (part.xMin > 0 || part.yMin > 0 || part.xMax < 1 || part.yMax < 1)) {
      if (part.xMax <= part.xMin || part.yMax <= part.yMin) return;
      shown = part;
      box = partBox(part);
    }
    const float u0 = along(tex.u0, tex.u1, shown.xMin), u1 = along(tex.u0, tex.u1, shown.xMax);
    const float v0 = along(tex.v0, tex.v1, shown.yMin), v1 = along(tex.v0, tex.v1, shown.yMax);
    const SDL_Color base = colour(tint);
    // Under normal blending a fully opaque pixel with an opaque colour just replaces the one
    // beneath: the picture's opaque part is drawn without blending and only the rim around it is
    // blended. Only into the frame itself, not into a scratch target (masks, captures), whose
    // alpha is used afterwards.
    const Bounds& core = tex.opaque;
    const Bounds c{std::max(core.xMin, shown.xMin), std::max(core.yMin, shown.yMin),
                   std::min(core.xMax, shown.xMax), std::min(core.yMax, shown.yMax)};
    const Bounds onScreen = transformedBounds(t, partBox(c));
    const bool split = o.blendMode == BlendMode::Normal && !tex.premultiplied && base.a == 255 && intoFrame &&
                       layers.size() == 1 && c.xMax > c.xMin && c.yMax > c.yMin && axisAligned(t) &&
                       onScreen.width() >= kOpaqueSide && onScreen.height() >= kOpaqueSide;
    batch(tex.texture, o.blendMode, tex.premultiplied);
    if (split) {
      partQuad(c, base, true);
      partQuad({shown.xMin, shown.yMin, shown.xMax, c.yMin}, base, false);
      partQuad({shown.xMin, c.yMax, shown.xMax, shown.yMax}, base, false);
      partQuad({shown.xMin, c.yMin, c.xMin, c.yMax}, base, false);
      partQuad({c.xMax, c.yMin, shown.xMax, c.yMax}, base, false);
    } else {
      mesh.quad(t, box, base, u0, v0, u1, v1);
    }
    while (brighter > 0) {
      const float share = std::min(brighter, 1.f);
      batch(tex.texture, BlendMode::Add, tex.premultiplied);
      mesh.quad(t, box, colour({tint.r * share, tint.g * share, tint.b * share, tint.a}), u0, v0, u1, v1);
      brighter -= share;
    }
  }

  void drawText(Text& text, const Affine& t, float alpha) {
    const auto rendered = texts.render(text);
    if (!rendered) return;
    const Bounds box = text.localBox();
    float x0 = box.xMin;
    if (text.options().align == TextAlign::Center) x0 += (box.width() - rendered->width) / 2;
    if (text.options().align == TextAlign::Right) x0 += box.width() - rendered->width;
    const float y0 = box.yMin + (box.height() - rendered->height) / 2;
    const Bounds quad{x0, y0, x0 + rendered->width, y0 + rendered->height};
    batch(rendered->texture, text.blendMode);
    if (text.options().embossed) {
      // Pressed lettering: a light edge shows below the letters and a dark one above.
      const float edge = std::max(1.f, text.fontSize() / 24.f);
      mesh.quad(t, {quad.xMin, quad.yMin + edge, quad.xMax, quad.yMax + edge}, toSdl(text.highlight, alpha));
      mesh.quad(t, {quad.xMin, quad.yMin - edge, quad.xMax, quad.yMax - edge}, toSdl(text.shadow, alpha));
    }
    mesh.quad(t, quad, toSdl(text.color, alpha));
  }

  void drawShape(Shape& s, const Affine& t, float alpha) {
    if (&s == cover) return;
    const Bounds box = s.localBox();
    const float px = SdlMesh::pixelSize(t);
    if (px <= 0) return;
    std::vector<Point> contour;
    if (s.type() == DisplayObject::Type::Circle) {
      const float radius = static_cast<Circle&>(s).radius;
      const int segments = std::clamp(int(2 * 3.14159f * radius / px / 4), 24, 160);
      contour =
          SdlMesh::circleContour({(box.xMin + box.xMax) / 2, (box.yMin + box.yMax) / 2}, radius, segments);
    } else if (s.type() == DisplayObject::Type::RoundedRect) {
      const float radius = static_cast<RoundedRect&>(s).cornerRadius;
      contour = SdlMesh::roundedRectContour(box, radius, std::clamp(int(radius / px / 2), 3, 16));
    } else {
      contour = SdlMesh::rectContour(box);
    }
    batch(nullptr, s.blendMode);
    if (s.fill.a > 0) mesh.fill(t, contour, toSdl(s.fill, alpha), px);
    if (s.strokeWidth > 0 && s.stroke.a > 0) {
      mesh.ring(t, contour, -s.strokeWidth / 2, s.strokeWidth / 2, toSdl(s.stroke, alpha), px);
    }
  }

  void drawEmitter(ParticleEmitter& e, const Affine& t, float alpha) {
    if (e.particles().empty()) return;
    const ImageSource& source = e.texture();
    const bool named = !(source.isPlaceholder() && source.name.empty());
    const TextureRegion tex = named ? textures.image(source, e.fillEffect, true) : textures.softDot();
    if (!tex.texture) return;
    batch(tex.texture, e.blendMode);
    for (const Particle& p : e.particles()) {
      const float half = p.size / 2;
      const Affine pt = t * Affine::translate(p.x, p.y) * Affine::rotateDegrees(p.rotation);
      mesh.quad(pt, {-half, -half, half, half}, toSdl(p.color, alpha), tex.u0, tex.v0, tex.u1, tex.v1);
    }
  }

  // Clip rectangles are in the current target's pixels; an empty one draws nothing.
  bool pushClip(SDL_Rect rect) {
    Layer& layer = layers.back();
    if (!layer.clips.empty()) {
      SDL_Rect both;
      if (!SDL_IntersectRect(&rect, &layer.clips.back(), &both)) both = {0, 0, 0, 0};
      rect = both;
    }
    if (rect.w <= 0 || rect.h <= 0) return false;
    flush();
    layer.clips.push_back(rect);
    applyClip();
    return true;
  }

  void popClip() {
    flush();
    layers.back().clips.pop_back();
    applyClip();
  }

  // A masked object, by the cheapest way that gives the same pixels: a mask that is a plain
  // rectangle upright on screen is a clip; any other upright mask multiplies the object drawn
  // alone into one scratch target; a turned one goes through the general two-target cut.
  void drawMasked(DisplayObject& o, const Affine& parentT, float parentAlpha) {
    const std::optional<TextureRegion> maskTex = textures.mask(o.mask->source());
    if (!maskTex) {
      drawObject(o, parentT, parentAlpha, true);
      return;
    }
    const Affine t = parentT * o.localTransform();
    const Affine maskT = t * Affine::translate(o.maskX, o.maskY) * Affine::scale(o.maskScaleX, o.maskScaleY);
    const float mw = o.mask->width(), mh = o.mask->height();
    const Bounds maskBox{-mw / 2, -mh / 2, mw / 2, mh / 2};
    if (!generalMasks && axisAligned(maskT)) {
      if (maskTex->plainRectangle) {
        const Bounds& v = maskTex->visible;
        const Bounds shown{maskBox.xMin + v.xMin * mw, maskBox.yMin + v.yMin * mh, maskBox.xMin + v.xMax * mw,
                           maskBox.yMin + v.yMax * mh};
        if (!pushClip(inwardRect(transformedBounds(maskT, shown)))) return;
        drawObject(o, parentT, parentAlpha, true);
        popClip();
        return;
      }
      if (drawMaskedPicture(o, t, parentAlpha * o.alpha, *maskTex)) return;
      drawMultiplied(o, parentT, parentAlpha, *maskTex, maskT, maskBox);
      return;
    }
    drawCut(o, parentT, parentAlpha, *maskTex, maskT, maskBox);
  }

  // A picture (an image or a sprite's frame, alone or as the one thing its group shows) under a mask
  // that keeps its place on it, such as a buried piece peeking out of the ground: the picture times
  // the mask is the same in every frame that shows that frame, so it is made once in a target of its
  // own and then drawn as one quad like any picture, turned or tinted as the object is. Drawing a
  // masked object the other ways switches targets twice a frame, and on a software rasteriser each
  // switch costs a flush. False (nothing drawn) for what this way cannot draw alike (filters, other
  // blends, more than one thing shown), and while the mask moves on the picture: a copy is made only
  // once the object has shown the same one two frames running, so a mask being tweened does not
  // leave a copy per frame behind.
  bool drawMaskedPicture(DisplayObject& o, const Affine& t, float alpha, const TextureRegion& maskTex) {
    if (o.fillEffect.kind != FillEffect::Kind::None || o.blendMode != BlendMode::Normal) return false;
    DisplayObject* shown = &o;
    Affine inner{};  // the picture's place in the masked object
    float innerAlpha = 1;
    if (o.type() == DisplayObject::Type::Group) {
      auto& group = static_cast<Group&>(o);
      if (group.clipChildren) return false;
      shown = nullptr;
      for (const auto& child : group.children()) {
        if (!child->isVisible || child->alpha <= 0) continue;
        if (shown) return false;
        shown = child.get();
      }
      if (!shown) return true;  // the group shows nothing
      if (shown->mask || shown->fillEffect.kind != FillEffect::Kind::None ||
          shown->blendMode != BlendMode::Normal)
        return false;
      inner = shown->localTransform();
      innerAlpha = shown->alpha;
    }
    const bool sprite = shown->type() == DisplayObject::Type::Sprite;
    if (!sprite && shown->type() != DisplayObject::Type::Image) return false;
    const ImageSource& source =
        sprite ? static_cast<Sprite&>(*shown).currentImage() : static_cast<Image&>(*shown).source();
    const Color tint = sprite ? static_cast<Sprite&>(*shown).color : static_cast<Image&>(*shown).color;
    if (source.isPlaceholder() || source.kind == ImageSource::Kind::Pixels) return false;
    const Bounds box = shown->localBox();
    if (box.width() <= 0 || box.height() <= 0) return true;
    const Bounds placed = transformedBounds(inner, box);
    const float mw = o.mask->width() * o.maskScaleX, mh = o.mask->height() * o.maskScaleY;
    const Bounds maskRect{o.maskX - std::fabs(mw) / 2, o.maskY - std::fabs(mh) / 2,
                          o.maskX + std::fabs(mw) / 2, o.maskY + std::fabs(mh) / 2};
    const Bounds local = intersect(placed, maskRect);
    if (local.width() <= 0 || local.height() <= 0) return true;
    const std::string key = fmt::format(
        "{}|{},{},{},{}|{}|{},{},{},{}|{},{},{},{}|{},{},{},{},{},{}", source.path, source.srcX, source.srcY,
        source.srcW, source.srcH, o.mask->source().name, o.maskX, o.maskY, o.maskScaleX, o.maskScaleY,
        box.xMin, box.yMin, box.xMax, box.yMax, inner.a, inner.b, inner.c, inner.d, inner.tx, inner.ty);
    auto found = maskedPictures.find(key);
    if (found == maskedPictures.end()) {
      auto& seen = maskedSeen[&o];
      const bool steady = seen.first == key && seen.second == frameCount - 1;
      seen = {key, frameCount};
      if (!steady) return false;
      // At least one texel per pixel of the picture, so the masked copy is as sharp as the picture.
      const float k = std::max(1.f, float(source.srcW) / placed.width());
      const int w = std::max(1, int(std::ceil(local.width() * k))),
                h = std::max(1, int(std::ceil(local.height() * k)));
      SDL_Texture* target = SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!target) return false;
      const Affine toTarget = Affine::scale(float(w) / local.width(), float(h) / local.height()) *
                              Affine::translate(-local.xMin, -local.yMin);
      const Affine maskLocal =
          toTarget * Affine::translate(o.maskX, o.maskY) * Affine::scale(o.maskScaleX, o.maskScaleY);
      const float mw0 = o.mask->width(), mh0 = o.mask->height();
      pushLayer(target, 0, 0, w, h);
      clearTransparent();
      drawPicture(source, *shown, toTarget * inner, 1, Color{1, 1, 1, 1});
      flush();
      mesh.quad(maskLocal, {-mw0 / 2, -mh0 / 2, mw0 / 2, mh0 / 2}, {255, 255, 255, 255}, maskTex.u0,
                maskTex.v0, maskTex.u1, maskTex.v1);
      SDL_SetTextureBlendMode(maskTex.texture, maskMultiply);
      drawMesh(mesh, maskTex.texture);
      popLayer();
      found = maskedPictures.emplace(key, MaskedPicture{target, local, 0}).first;
    }
    MaskedPicture& picture = found->second;
    picture.lastUsed = frameCount;
    // The copy holds premultiplied colours: tint and alpha go on every channel.
    const float shownAlpha = alpha * innerAlpha;
    const float a = tint.a * shownAlpha;
    batch(picture.texture, BlendMode::Normal, true);
    mesh.quad(t, picture.local, toSdl({tint.r * a, tint.g * a, tint.b * a, tint.a}, shownAlpha), 0, 0, 1, 1);
    return true;
  }

  // The object drawn alone into a scratch target (premultiplied, since it starts transparent), its
  // pixels multiplied there by the mask's alpha, then laid onto the current target. Only the pixels
  // the upright mask quad covers are touched, so none outside it shows.
  void drawMultiplied(DisplayObject& o, const Affine& parentT, float parentAlpha,
                      const TextureRegion& maskTex, const Affine& maskT, const Bounds& maskBox) {
    const Layer& current = layers.back();
    Bounds objectBounds = o.contentBounds();
    objectBounds = {objectBounds.xMin - current.ox, objectBounds.yMin - current.oy,
                    objectBounds.xMax - current.ox, objectBounds.yMax - current.oy};
    SDL_Rect covered = inwardRect(transformedBounds(maskT, maskBox));
    const SDL_Rect limit = outwardRect(intersect(objectBounds, {0, 0, float(current.w), float(current.h)}));
    SDL_Rect rect;
    if (!SDL_IntersectRect(&covered, &limit, &rect) || rect.w <= 0 || rect.h <= 0) return;
    SDL_Texture* pictureTex = acquireScratch(rect.w, rect.h);
    if (!pictureTex) {
      drawObject(o, parentT, parentAlpha, true);
      return;
    }
    const Affine shift = Affine::translate(-float(rect.x), -float(rect.y));
    pushLayer(pictureTex, current.ox + float(rect.x), current.oy + float(rect.y), rect.w, rect.h);
    clearTransparent();
    drawObject(o, shift * parentT, parentAlpha, true);
    flush();
    mesh.quad(shift * maskT, maskBox, {255, 255, 255, 255}, maskTex.u0, maskTex.v0, maskTex.u1, maskTex.v1);
    SDL_SetTextureBlendMode(maskTex.texture, maskMultiply);
    drawMesh(mesh, maskTex.texture);
    popLayer();
    const SDL_Rect local{0, 0, rect.w, rect.h};
    SDL_SetTextureBlendMode(pictureTex, o.blendMode == BlendMode::Add ? premultipliedAdd : premultiplied);
    copy(pictureTex, &local, &rect);
    releaseScratch(pictureTex);
  }

  // The object drawn alone into a scratch target, cut by the mask's luminance in a second one, then
  // laid onto the current target with premultiplied blending.
  void drawCut(DisplayObject& o, const Affine& parentT, float parentAlpha, const TextureRegion& maskTex,
               const Affine& maskT, const Bounds& maskBox) {
    const Layer& current = layers.back();
    Bounds objectBounds = o.contentBounds();
    objectBounds = {objectBounds.xMin - current.ox, objectBounds.yMin - current.oy,
                    objectBounds.xMax - current.ox, objectBounds.yMax - current.oy};
    const Bounds region = intersect(intersect(objectBounds, transformedBounds(maskT, maskBox)),
                                    {0, 0, float(current.w), float(current.h)});
    const SDL_Rect rect = outwardRect(region);
    if (rect.w <= 0 || rect.h <= 0) return;

    SDL_Texture* pictureTex = acquireScratch(rect.w, rect.h);
    SDL_Texture* cutTex = acquireScratch(rect.w, rect.h);
    if (!pictureTex || !cutTex) {
      releaseScratch(pictureTex);
      releaseScratch(cutTex);
      drawObject(o, parentT, parentAlpha, true);
      return;
    }
    const Affine shift = Affine::translate(-float(rect.x), -float(rect.y));
    const float ox = current.ox + float(rect.x), oy = current.oy + float(rect.y);

    pushLayer(pictureTex, ox, oy, rect.w, rect.h);
    clearTransparent();
    drawObject(o, shift * parentT, parentAlpha, true);
    popLayer();

    pushLayer(cutTex, ox, oy, rect.w, rect.h);
    clearTransparent();
    mesh.quad(shift * maskT, maskBox, {255, 255, 255, 255}, maskTex.u0, maskTex.v0, maskTex.u1, maskTex.v1);
    SDL_SetTextureBlendMode(maskTex.texture, maskWrite);
    drawMesh(mesh, maskTex.texture);
    const SDL_Rect local{0, 0, rect.w, rect.h};
    SDL_SetTextureBlendMode(pictureTex, maskApply);
    copy(pictureTex, &local, &local);
    popLayer();

    SDL_SetTextureBlendMode(cutTex, o.blendMode == BlendMode::Add ? premultipliedAdd : premultiplied);
    copy(cutTex, &local, &rect);
    releaseScratch(pictureTex);
    releaseScratch(cutTex);
  }

  std::string driverName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(r, &info) != 0) return "unknown";
    return info.name;
  }

  bool readTarget(SDL_Texture* target, int w, int h, PixelBuffer& out) {
    flush();
    out.width = w;
    out.height = h;
    out.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
    const SDL_Rect all{0, 0, w, h};
    if (SDL_RenderReadPixels(r, target ? &all : nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4) !=
        0) {
      log::line("Renderer: cannot read pixels: {}", SDL_GetError());
      return false;
    }
    return true;
  }
};

namespace {
// The image files of the sheets named (logical names) that the resources know.
std::vector<std::string> sheetFiles(const Resources& resources, const std::vector<std::string>& prefetch) {
  std::vector<std::string> sheets;
  for (const std::string& name : prefetch) {
    if (const Sheet* sheet = resources.sheet(name)) sheets.push_back(sheet->image.string());
  }
  return sheets;
}
}  // namespace

std::shared_ptr<SdlPictureLoader> SdlRenderer::decodeSheetsAhead(const Resources& resources,
                                                                 const std::vector<std::string>& prefetch) {
  auto loader = std::make_shared<SdlPictureLoader>();
  loader->prefetch(sheetFiles(resources, prefetch));
  return loader;
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Size content, const Resources& resources,
                         std::shared_ptr<SdlPictureLoader> sheets)
    : impl_(std::make_unique<Impl>(renderer, resources, sheets)) {
  impl_->frameW = int(std::lround(content.width));
  impl_->frameH = int(std::lround(content.height));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, Size content, const Resources& resources,
                         const std::vector<std::string>& prefetch)
    : SdlRenderer(renderer, content, resources, decodeSheetsAhead(resources, prefetch)) {}

bool SdlRenderer::preparingSheets() const {
  return impl_->textures.prefetching() || !impl_->toWarm.empty();
}

void SdlRenderer::noteFramesDrawn() {
  impl_->textures.noteFramesIn(&impl_->framesDrawn);
}

std::map<std::string, std::set<std::string>, std::less<>> SdlRenderer::framesDrawn() const {
  return impl_->framesDrawn;
}

std::vector<DrawState> SdlRenderer::drawStates() const {
  const auto& seen = impl_->drawStates.seen();
  return {seen.begin(), seen.end()};
}

void SdlRenderer::warmUp(const std::vector<DrawState>& states) {
  // Pictures first, then plain colour, then copies, as a frame mostly draws them: SDL's GL renderer
  // leaves the texture coordinates' array as the last draw had it, and the driver builds the vertex
  // program of plain colour for the arrays it finds (warmed before any picture, level 7's first
  // plain shape built a second one).
  const auto rank = [](const DrawState& s) {
    return s.path == DrawState::Path::Copy ? 2 : s.texture ? 0 : 1;
  };
  std::vector<DrawState> ordered = states;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const DrawState& a, const DrawState& b) { return rank(a) < rank(b); });
  impl_->toWarm.insert(impl_->toWarm.end(), ordered.begin(), ordered.end());
}

int SdlRenderer::warmedUpCount() const {
  return impl_->warmDrawn;
}

bool SdlRenderer::warmingUp() const {
  return !impl_->toWarm.empty();
}

SdlRenderer::~SdlRenderer() = default;

std::string SdlRenderer::driverName() const {
  return impl_->driverName();
}

bool SdlRenderer::supportsMasks() const {
  return impl_->masks;
}

int SdlRenderer::maskedPictureCount() const {
  return int(impl_->maskedPictures.size());
}

int SdlRenderer::opaquePartCount() const {
  return impl_->opaqueParts;
}

void SdlRenderer::useGeneralMasks(bool on) {
  impl_->generalMasks = on;
}

int SdlRenderer::cachedTextureCount() const {
  return impl_->textures.textureCount() + impl_->texts.textureCount();
}

bool SdlRenderer::holdsPicture(const std::string& path) const {
  return impl_->textures.holds(path);
}

void SdlRenderer::showSoon(const std::vector<ImageSource>& pictures) {
  std::vector<std::string> files;
  for (const ImageSource& picture : pictures) {
    if (picture.kind == ImageSource::Kind::File) files.push_back(picture.path);
  }
  impl_->textures.wantSoon(files);
}

void SdlRenderer::useSheets(const std::vector<std::string>& sheets) {
  impl_->textures.useSheets(sheetFiles(impl_->resources, sheets));
}

bool SdlRenderer::sheetsReady(const std::vector<std::string>& sheets) const {
  return impl_->textures.ready(sheetFiles(impl_->resources, sheets));
}

bool SdlRenderer::soonShownReady() const {
  return impl_->textures.ready(impl_->textures.wanted());
}

void SdlRenderer::finishSheets() {
  impl_->textures.finishSheets();
}

void SdlRenderer::sceneChanged() {
  Impl& m = *impl_;
  m.textures.sceneChanged();
  m.texts.sceneChanged();
  // The last scene's sheets are gone: their memory leaves at the start of the next frame, before
  // the next scene's strips go into textures, and out of the update that changed the scene.
  m.releaseFreed = true;
}

void SdlRenderer::draw(Stage& stage) {
  Impl& m = *impl_;
  if (m.finishFrame) m.finishFrame();
  if (std::exchange(m.releaseFreed, false)) m.releaseFreedMemory();
  m.lastStage = &stage;
  m.frameW = int(std::lround(stage.contentSize().width));
  m.frameH = int(std::lround(stage.contentSize().height));
  ++m.frameCount;
  // What the worker has decoded of the sheets goes into their textures a few milliseconds a frame,
  // so that no frame (the splash's, say) waits long for it; a frame that draws a sheet before it
  // is whole puts the rest in at once. The first frame (the launch picture) puts in nothing: the
  // first strip makes the sheet's texture, and llvmpipe clears all of it then.
  if (m.frameCount > 1) m.textures.adoptPrefetched(kSheetUploadMsPerFrame);
  // Straight into the window: the renderer's logical size scales content units to the window's
  // pixels and letterboxes, and the clear covers the bars beside the frame.
  m.pushLayer(nullptr, 0, 0, m.frameW, m.frameH);
  m.cover = nullptr;
  if (m.fillsWindow()) m.findCover(stage, Affine{}, 1, m.frameW, m.frameH);
  const SDL_Color ground = m.cover ? toSdl(m.cover->fill, 1) : SDL_Color{0, 0, 0, 255};
  SDL_SetRenderDrawColor(m.r, ground.r, ground.g, ground.b, 255);
  SDL_RenderClear(m.r);
  // Under the stage, which draws over anything the warm-up could leave (it leaves nothing).
  if (m.frameCount > 1) m.warmSome(kWarmUpMsPerFrame);
  m.intoFrame = true;
  m.opaqueParts = 0;
  m.drawObject(stage, Affine{}, 1, false);
  m.intoFrame = false;
  m.cover = nullptr;
  m.popLayer();
  m.freedBytes += m.textures.endFrame();
  m.freedBytes += m.texts.endFrame();
  // Enough freed in the middle of the heap to be worth giving back.
  if (m.freedBytes >= kTrimBytes) m.releaseFreedMemory();
  m.freeIdleScratch();
}

void SdlRenderer::present() {
  Impl& m = *impl_;
  m.flush();
  SDL_SetRenderTarget(m.r, nullptr);
  SDL_RenderPresent(m.r);
}

std::optional<PixelBuffer> SdlRenderer::readPixels() {
  Impl& m = *impl_;
  if (!m.lastStage) return std::nullopt;
  // The window's pixels are gone once presented (and may be scaled): the last stage is drawn
  // again, as it stands, into a target of content size.
  if (m.frame && (m.frameTextureW != m.frameW || m.frameTextureH != m.frameH)) {
    SDL_DestroyTexture(m.frame);
    m.frame = nullptr;
  }
  if (!m.frame) {
    m.frame = SDL_CreateTexture(m.r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, m.frameW, m.frameH);
    if (!m.frame) {
      log::line("Renderer: cannot make the frame texture: {}", SDL_GetError());
      return std::nullopt;
    }
    m.frameTextureW = m.frameW;
    m.frameTextureH = m.frameH;
  }
  PixelBuffer out;
  m.pushLayer(m.frame, 0, 0, m.frameW, m.frameH);
  SDL_SetRenderDrawColor(m.r, 0, 0, 0, 255);
  SDL_RenderClear(m.r);
  m.intoFrame = true;
  m.opaqueParts = 0;
  m.drawObject(*m.lastStage, Affine{}, 1, false);
  m.intoFrame = false;
  const bool ok = m.readTarget(m.frame, m.frameW, m.frameH, out);
  m.popLayer();
  if (!ok) return std::nullopt;
  return out;
}

std::shared_ptr<const PixelBuffer> SdlRenderer::capture(DisplayObject& object, const Bounds& region) {
  Impl& m = *impl_;
  const SDL_Rect rect = outwardRect(region);
  const int w = std::max(1, rect.w), h = std::max(1, rect.h);
  SDL_Texture* target = SDL_CreateTexture(m.r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  if (!target) {
    log::line("Renderer: cannot capture: {}", SDL_GetError());
    return nullptr;
  }
  const Group* parent = object.parent();
  const Affine parentT =
      Affine::translate(-float(rect.x), -float(rect.y)) * (parent ? parent->contentTransform() : Affine{});
  const float parentAlpha = parent ? parent->effectiveAlpha() : 1.f;
  auto out = std::make_shared<PixelBuffer>();
  m.pushLayer(target, float(rect.x), float(rect.y), w, h);
  m.clearTransparent();
  m.drawObject(object, parentT, parentAlpha, false);
  if (m.masks) {
    // The target itself becomes the picture: nothing is read back or converted. Drawing it needs
    // premultiplied blending, which the renderers that can mask have.
    m.popLayer();
    out->width = w;
    out->height = h;
    m.textures.adoptRendered(out, target);
    return out;
  }
  const bool ok = m.readTarget(target, w, h, *out);
  m.popLayer();
  SDL_DestroyTexture(target);
  if (!ok) return nullptr;
  pixels::unpremultiply(out->rgba.data(), std::size_t(w) * std::size_t(h));
  return out;
}

std::optional<PixelBuffer> SdlRenderer::readCapture(const PixelBuffer& picture) {
  if (!picture.rgba.empty()) return picture;
  SDL_Surface* surface = impl_->textures.readRendered(picture);
  if (!surface) return std::nullopt;
  PixelBuffer out;
  out.width = surface->w;
  out.height = surface->h;
  out.rgba.resize(std::size_t(out.width) * std::size_t(out.height) * 4);
  for (int y = 0; y < surface->h; ++y) {
    std::copy_n(static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch,
                std::size_t(out.width) * 4, out.rgba.data() + std::size_t(y) * std::size_t(out.width) * 4);
  }
  SDL_FreeSurface(surface);
  return out;
}

}  // namespace hv
