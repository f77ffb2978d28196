/*
 * Turns a Text into a tintable white texture and reuses it while the same request keeps coming.
 * render() builds a key, returns the stored texture on a hit, and otherwise has rasterise() draw
 * the wrapped lines into a surface that it uploads. Each hit stamps the entry with the current
 * frame number. endFrame() must follow each drawn frame, as it compares those stamps, frees what
 * is stale and advances the number.
 */
#include "platform/sdl/sdl_text_cache.h"

#include <SDL_ttf.h>
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/log.h"

namespace hv {

SdlTextCache::SdlTextCache(SDL_Renderer* renderer, const Resources& resources)
    : renderer_(renderer), fonts_(resources) {}

SdlTextCache::~SdlTextCache() {
  for (auto& [key, e] : entries_) SDL_DestroyTexture(e.rendered.texture);
}

SDL_Surface* SdlTextCache::rasterise(TTF_Font* font, const std::vector<std::string>& lines, TextAlign align) {
  const SDL_Color white{255, 255, 255, 255};
  // A single line needs no canvas: its surface is exactly as wide as the line, so alignment has no
  // effect here.
  if (lines.size() == 1) return TTF_RenderUTF8_Blended(font, lines[0].c_str(), white);
  const Size size = TtfFontCache::measureLines(font, lines);
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, int(size.width)), int(size.height), 32,
                                                    SDL_PIXELFORMAT_ARGB8888);
  if (!out) return nullptr;
  // Transparent white rather than transparent black, so that filtering at glyph edges does not
  // blend in dark colour.
  SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
  const int skip = TTF_FontLineSkip(font);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].empty()) continue;
    SDL_Surface* line = TTF_RenderUTF8_Blended(font, lines[i].c_str(), white);
    if (!line) continue;
    int x = 0;
    if (align == TextAlign::Center) x = (out->w - line->w) / 2;
    if (align == TextAlign::Right) x = out->w - line->w;
    // The row comes from the line's index, so skipped blank lines still take up their height.
    SDL_Rect at{x, int(i) * skip, line->w, line->h};
    // Without blending, the glyphs' alpha is copied as it is instead of being mixed with the
    // canvas.
    SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(line, nullptr, out, &at);
    SDL_FreeSurface(line);
  }
  return out;
}

std::optional<SdlTextCache::Rendered> SdlTextCache::render(const Text& text) {
  const auto& o = text.options();
  if (o.text.empty()) return std::nullopt;
  // Fonts open at whole pixel sizes and `scale` makes up the difference: size 13.4 opens at 13
  // with scale about 1.031, so a width of 100 wraps at 97 font pixels.
  const int pixels = std::max(1, int(std::lround(o.fontSize)));
  const float scale = o.fontSize / float(pixels);
  const int wrap = o.width > 0 ? std::max(1, int(std::floor(o.width / scale))) : 0;
  const std::string key =
      fmt::format("{}|{}|{}|{}|{}", fonts_.fileFor(o.font).string(), pixels, wrap, int(o.align), o.text);
  if (auto it = entries_.find(key); it != entries_.end()) {
    it->second.lastUsed = frame_;
    return it->second.rendered;
  }
  TTF_Font* font = fonts_.font(o.font, pixels);
  if (!font) return std::nullopt;
  SDL_Surface* surface = rasterise(font, TtfFontCache::lines(font, o.text, wrap), o.align);
  if (!surface) {
    log::line("Text: cannot render \"{}\": {}", o.text, TTF_GetError());
    return std::nullopt;
  }
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
  Rendered r{texture, float(surface->w) * scale, float(surface->h) * scale};
  const std::size_t bytes = std::size_t(surface->w) * std::size_t(surface->h) * 4;
  SDL_FreeSurface(surface);
  if (!texture) return std::nullopt;
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  entries_[key] = {r, frame_, bytes};
  bytes_ += bytes;
  return r;
}

std::size_t SdlTextCache::endFrame() {
  std::size_t freed = 0;
  const auto drop = [&](std::map<std::string, Entry>::iterator it) {
    SDL_DestroyTexture(it->second.rendered.texture);
    bytes_ -= it->second.bytes;
    freed += it->second.bytes;
    return entries_.erase(it);
  };
  // What the frame just drawn used stays, however much it is.
  if (bytes_ > kMaxBytes) {
    std::vector<std::map<std::string, Entry>::iterator> idle;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      // Runs before frame_ advances, so a text drawn in this frame has lastUsed equal to frame_
      // and is passed over.
      if (it->second.lastUsed < frame_) idle.push_back(it);
    }
    std::sort(idle.begin(), idle.end(),
              [](const auto& a, const auto& b) { return a->second.lastUsed < b->second.lastUsed; });
    for (auto it : idle) {
      if (bytes_ <= kMaxBytes) break;
      drop(it);
    }
  }
  ++frame_;
  // After a scene change, only what the frame just drawn used stays.
  const long long keep = sceneChanged_ ? 1 : kKeepFrames;
  sceneChanged_ = false;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (frame_ - it->second.lastUsed > keep) {
      it = drop(it);
    } else {
      ++it;
    }
  }
  return freed;
}

}  // namespace hv
