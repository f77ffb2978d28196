/*
 * Records which combinations of texture format, scaling, blend and target a renderer draws with,
 * and replays such combinations invisibly so that the driver's work for them is done ahead of
 * time. note() reads the current state off the SDL renderer and keeps it; at destruction the kept
 * states are written out as C++ initializers, in the form of the entries warmUp() takes. Both
 * directions rest on sdlBlend(), which turns a DrawBlend into an SDL mode and which blendOf()
 * searches in reverse.
 */
#include "platform/sdl/draw_states.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "platform/log.h"

namespace hv {

// Composing the same factors gives the same SDL mode each time, which lets blendOf() recognise the
// custom modes by comparing values. Each custom mode lists its colour factors first, then its
// alpha factors.
SDL_BlendMode sdlBlend(DrawBlend blend) {
  using F = SDL_BlendFactor;
  const auto op = SDL_BLENDOPERATION_ADD;
  switch (blend) {
    case DrawBlend::None:
      return SDL_BLENDMODE_NONE;
    case DrawBlend::Normal:
      return SDL_BLENDMODE_BLEND;
    case DrawBlend::Add:
      return SDL_BLENDMODE_ADD;
    case DrawBlend::Multiply:
      return SDL_BLENDMODE_MUL;
    case DrawBlend::Screen:
      // Colour becomes src * (1 - dst) + dst, so 0.5 over 0.5 gives 0.75; the target's alpha is
      // kept.
      return SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_ONE_MINUS_DST_COLOR, F::SDL_BLENDFACTOR_ONE, op,
                                        F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, op);
    case DrawBlend::Premultiplied:
      // The source colour already carries its alpha, so it is added whole: white at half alpha
      // (0.5) over white gives 0.5 + 1 * 0.5 = 1.
      return SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, op,
                                        F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, op);
    case DrawBlend::PremultipliedAdd:
      return SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ONE, op,
                                        F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ONE, op);
    case DrawBlend::MaskWrite:
      // Clears the target's colour to zero and replaces its alpha with the source's.
      return SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_ZERO, op,
                                        F::SDL_BLENDFACTOR_ONE, F::SDL_BLENDFACTOR_ZERO, op);
    case DrawBlend::MaskApply:
      // The source replaces the target, scaled by the alpha found there: colour 0.8 over alpha 0.5
      // leaves 0.4.
      return SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_DST_ALPHA, F::SDL_BLENDFACTOR_ZERO, op,
                                        F::SDL_BLENDFACTOR_DST_ALPHA, F::SDL_BLENDFACTOR_ZERO, op);
    case DrawBlend::MaskMultiply:
      // Scales the target's colour and alpha by the source's alpha; the source's colour plays no
      // part.
      return SDL_ComposeCustomBlendMode(F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_SRC_ALPHA, op,
                                        F::SDL_BLENDFACTOR_ZERO, F::SDL_BLENDFACTOR_SRC_ALPHA, op);
  }
  return SDL_BLENDMODE_BLEND;
}

const char* nameOf(DrawBlend blend) {
  // Indexed by the enumerator's value, so the order must follow DrawBlend; kBlends in
  // initializerOf() has the same rule.
  static constexpr const char* kNames[kDrawBlendCount] = {
      "none",       "normal",     "add",          "multiply", "screen", "premultiplied", "premultiplied-add",
      "mask-write", "mask-apply", "mask-multiply"};
  return kNames[int(blend)];
}

namespace {
// Tries each DrawBlend until one maps to `mode`. For a mode that sdlBlend() does not produce it
// returns false and leaves `out` alone.
bool blendOf(SDL_BlendMode mode, DrawBlend& out) {
  for (int i = 0; i < kDrawBlendCount; ++i) {
    if (sdlBlend(DrawBlend(i)) == mode) {
      out = DrawBlend(i);
      return true;
    }
  }
  return false;
}

const char* formatName(Uint32 format) {
  const char* name = SDL_GetPixelFormatName(format);
  const std::string_view prefix = "SDL_PIXELFORMAT_";
  // Skips the prefix by moving the pointer within SDL's own string, so nothing is copied:
  // SDL_PIXELFORMAT_ARGB8888 becomes ARGB8888.
  return std::string_view(name).starts_with(prefix) ? name + prefix.size() : name;
}

// Whether a draw of no colour at all leaves the target's pixels as they are under `blend`.
bool invisibleWhenTransparent(DrawBlend blend) {
  // With a source of all zeros, Screen gives 0 * (1 - d) + d = d, while MaskMultiply gives d * 0 =
  // 0 and None overwrites the pixel.
  switch (blend) {
    case DrawBlend::Normal:
    case DrawBlend::Add:
    case DrawBlend::Multiply:
    case DrawBlend::Screen:
    case DrawBlend::Premultiplied:
    case DrawBlend::PremultipliedAdd:
      return true;
    default:
      return false;
  }
}
}  // namespace

// A zero texture format reads as a plain colour draw and a zero target as the window, for example
// "geometry colour normal -> window clipped".
std::string describe(const DrawState& s) {
  std::string out = s.path == DrawState::Path::Copy ? "copy" : "geometry";
  if (s.texture) {
    out += fmt::format(" {} {}{} {}x{}", formatName(s.texture), s.nearest ? "nearest" : "linear",
                       s.targetTexture ? " target" : "", s.potWidth ? "2^n" : "n", s.potHeight ? "2^n" : "n");
  } else {
    out += " colour";
  }
  out += fmt::format(" {} -> {}{}", nameOf(s.blend), s.target ? formatName(s.target) : "window",
                     s.clipped ? " clipped" : "");
  return out;
}

// Must be called while the renderer and texture are set up as for the draw, since everything is
// read back from them. False means the blend is none of DrawBlend's; the other fields are filled
// in even then.
bool currentDrawState(SDL_Renderer* renderer, SDL_Texture* texture, DrawState::Path path, DrawState& out) {
  out = {};
  out.path = path;
  if (SDL_Texture* target = SDL_GetRenderTarget(renderer)) {
    SDL_QueryTexture(target, &out.target, nullptr, nullptr, nullptr);
  }
  out.clipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  // SDL keeps one blend mode on each texture and another on the renderer for colour draws, so the
  // mode is read from whichever applies.
  if (texture) {
    int access = 0, w = 0, h = 0;
    SDL_QueryTexture(texture, &out.texture, &access, &w, &h);
    SDL_ScaleMode scale = SDL_ScaleModeLinear;
    SDL_GetTextureScaleMode(texture, &scale);
    out.nearest = scale == SDL_ScaleModeNearest;
    out.targetTexture = access == SDL_TEXTUREACCESS_TARGET;
    // A power of two shares no bit with the number below it: 64 & 63 is 0, but 48 & 47 is 32. The
    // test above zero keeps out a size that could not be read.
    out.potWidth = w > 0 && (w & (w - 1)) == 0;
    out.potHeight = h > 0 && (h & (h - 1)) == 0;
    SDL_GetTextureBlendMode(texture, &mode);
  } else {
    SDL_GetRenderDrawBlendMode(renderer, &mode);
  }
  return blendOf(mode, out.blend);
}

// Writes a designated initializer, leaving out false flags and zero formats. C++ wants designators
// in declaration order, so these lines must follow the order of DrawState's fields.
std::string initializerOf(const DrawState& s) {
  static constexpr const char* kBlends[kDrawBlendCount] = {
      "None",          "Normal",           "Add",       "Multiply",  "Screen",
      "Premultiplied", "PremultipliedAdd", "MaskWrite", "MaskApply", "MaskMultiply"};
  std::string out = s.path == DrawState::Path::Copy ? "{.path = DrawState::Path::Copy"
                                                    : "{.path = DrawState::Path::Geometry";
  if (s.texture) out += fmt::format(", .texture = SDL_PIXELFORMAT_{}", formatName(s.texture));
  if (s.nearest) out += ", .nearest = true";
  if (s.targetTexture) out += ", .targetTexture = true";
  if (s.potWidth) out += ", .potWidth = true";
  if (s.potHeight) out += ", .potHeight = true";
  out += fmt::format(", .blend = DrawBlend::{}", kBlends[int(s.blend)]);
  if (s.target) out += fmt::format(", .target = SDL_PIXELFORMAT_{}", formatName(s.target));
  if (s.clipped) out += ", .clipped = true";
  return out + "}";
}

DrawStates::DrawStates() {
  // Unset and empty are treated alike: no folder is taken, and the destructor then writes nothing.
  if (const char* folder = std::getenv("HARVORA_DRAW_STATES"); folder && *folder) folder_ = folder;
}

DrawStates::~DrawStates() {
  if (folder_.empty() || seen_.empty()) return;
  // The process id keeps programs running at the same time out of each other's file; opening to
  // append adds to what the file already holds.
  const auto file = std::filesystem::path(folder_) / ("draw_states." + std::to_string(getpid()) + ".txt");
  std::ofstream stream(file, std::ios::app);
  for (const DrawState& s : seen_) stream << initializerOf(s) << ",  // " << describe(s) << "\n";
  // A failed open is caught here too, since writes to a failed stream do nothing and leave it
  // failed.
  if (!stream) log::line("Cannot write the draw states to {}", file.string());
}

void DrawStates::note(SDL_Renderer* renderer, SDL_Texture* texture, DrawState::Path path) {
  DrawState state;
  if (currentDrawState(renderer, texture, path, state)) seen_.insert(state);
}

// Draws each state once without visible effect and returns how many draws SDL accepted; states
// that cannot be set up are skipped and not counted. The target, clip, draw colour and blend the
// caller had are put back at the end.
int warmUp(SDL_Renderer* renderer, const std::vector<DrawState>& states) {
  if (states.empty()) return 0;
  SDL_Texture* previousTarget = SDL_GetRenderTarget(renderer);
  SDL_Rect previousClip{};
  SDL_RenderGetClipRect(renderer, &previousClip);
  const bool wasClipped = SDL_RenderIsClipEnabled(renderer) == SDL_TRUE;
  Uint8 cr = 0, cg = 0, cb = 0, ca = 0;
  SDL_GetRenderDrawColor(renderer, &cr, &cg, &cb, &ca);
  SDL_BlendMode previousBlend = SDL_BLENDMODE_NONE;
  SDL_GetRenderDrawBlendMode(renderer, &previousBlend);

  // Pictures of two texels a side for a power of two, three for any other size; targets of one
  // pixel (their size is no part of what the driver builds).
  using PictureKey = std::tuple<Uint32, bool, bool, bool, bool>;
  std::map<PictureKey, SDL_Texture*> pictures;
  std::map<Uint32, SDL_Texture*> targets;
  const auto picture = [&](const DrawState& s) -> SDL_Texture* {
    const PictureKey key{s.texture, s.nearest, s.targetTexture, s.potWidth, s.potHeight};
    if (auto it = pictures.find(key); it != pictures.end()) return it->second;
    SDL_Texture* t = SDL_CreateTexture(renderer, s.texture,
                                       s.targetTexture ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
                                       s.potWidth ? 2 : 3, s.potHeight ? 2 : 3);
    if (t) SDL_SetTextureScaleMode(t, s.nearest ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // A failed creation is stored as null as well, so later states with the same key skip at once
    // instead of trying again.
    return pictures[key] = t;
  };
  const auto target = [&](Uint32 format) -> SDL_Texture* {
    if (auto it = targets.find(format); it != targets.end()) return it->second;
    return targets[format] = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, 1, 1);
  };

  int drawn = 0;
  for (const DrawState& s : states) {
    SDL_Texture* tex = s.texture ? picture(s) : nullptr;
    SDL_Texture* into = s.target ? target(s.target) : nullptr;
    if ((s.texture && !tex) || (s.target && !into)) continue;
    const bool intoWindow = !into;
    // A copy covers a real pixel of the window, so only blends that leave it unchanged may run
    // there. Geometry needs no such test, as its triangle has no area in the window.
    if (intoWindow && s.path == DrawState::Path::Copy && !invisibleWhenTransparent(s.blend)) continue;
    SDL_SetRenderTarget(renderer, into);
    const SDL_Rect corner{0, 0, 1, 1};
    SDL_RenderSetClipRect(renderer, s.clipped ? &corner : nullptr);
    // A renderer that cannot blend so (the software one) would draw with another blend: skipped.
    const SDL_BlendMode mode = sdlBlend(s.blend);
    if ((tex ? SDL_SetTextureBlendMode(tex, mode) : SDL_SetRenderDrawBlendMode(renderer, mode)) != 0)
      continue;
    // Stays false for a copy state without a texture, which has nothing to draw.
    bool ok = false;
    if (s.path == DrawState::Path::Geometry) {
      // In the window, a triangle of no area: the driver builds its programs for the draw, and
      // no pixel is covered.
      const float size = intoWindow ? 0.f : 1.f;
      const SDL_Color none{0, 0, 0, 0};
      const SDL_Vertex v[3] = {{{0, 0}, none, {0, 0}}, {{size, 0}, none, {1, 0}}, {{0, size}, none, {0, 1}}};
      ok = SDL_RenderGeometry(renderer, tex, v, 3, nullptr, 0) == 0;
    } else if (tex) {
      // Colour is zeroed as well as alpha because Premultiplied adds the source colour in full
      // whatever its alpha. Both go back to 255 afterwards, as the picture is shared by other
      // states with its key.
      SDL_SetTextureColorMod(tex, 0, 0, 0);
      SDL_SetTextureAlphaMod(tex, 0);
      ok = SDL_RenderCopy(renderer, tex, nullptr, &corner) == 0;
      SDL_SetTextureColorMod(tex, 255, 255, 255);
      SDL_SetTextureAlphaMod(tex, 255);
    }
    if (ok) ++drawn;
  }
  // The target comes back before the clip, because a clip rectangle is set for the current target.
  SDL_SetRenderTarget(renderer, previousTarget);
  SDL_RenderSetClipRect(renderer, wasClipped ? &previousClip : nullptr);
  SDL_SetRenderDrawColor(renderer, cr, cg, cb, ca);
  SDL_SetRenderDrawBlendMode(renderer, previousBlend);
  // Destroying a texture draws what waits for it, so everything is built by the time this returns.
  for (auto& [key, t] : pictures) {
    if (t) SDL_DestroyTexture(t);
  }
  for (auto& [format, t] : targets) {
    if (t) SDL_DestroyTexture(t);
  }
  return drawn;
}

}  // namespace hv
