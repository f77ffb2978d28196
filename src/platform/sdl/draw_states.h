#pragma once
// The combinations of state a GL driver builds programs for, as this renderer sets them: how the
// geometry comes (SDL_RenderGeometry's triangles or SDL_RenderCopy's quad), the texture's pixel
// format, filtering, access and whether each side is a power of two, the blend, the target's format
// and the clip. A rasteriser on the processor (Mesa's llvmpipe) compiles code for each combination
// the first time it is drawn: 20-50 ms on one core each, and a level's first frame drew a dozen new
// ones. The renderer notes every combination it draws (DrawStates); warmUp() draws a list of them
// once where it shows nothing (into a one-pixel target, or into the window as triangles of no area
// or a fully transparent copy), so they are built behind the launch picture instead.
#include <SDL.h>

#include <compare>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace hv {

// The blends the renderer draws with; sdlBlend() makes each one, for drawing and for warming up.
enum class DrawBlend : std::uint8_t {
  None,              // opaque parts and read-backs: the source replaces the target
  Normal,            // straight alpha
  Add,               // straight alpha, added
  Multiply,          // SDL's multiply
  Screen,            // 1 - (1 - source) * (1 - target) on colour; the target's alpha kept
  Premultiplied,     // colours already multiplied by alpha (captures, masked copies)
  PremultipliedAdd,  // the same, added; the target's alpha kept
  MaskWrite,         // a mask's luminance, as alpha, into an empty target
  MaskApply,         // a picture times the target's alpha
  MaskMultiply,      // the target times a mask's alpha
};
inline constexpr int kDrawBlendCount = 10;
SDL_BlendMode sdlBlend(DrawBlend blend);
const char* nameOf(DrawBlend blend);

struct DrawState {
  enum class Path : std::uint8_t { Geometry, Copy };
  Path path = Path::Geometry;
  Uint32 texture = 0;  // the texture's pixel format; 0: plain colour
  bool nearest = false;
  bool targetTexture = false;  // the texture is itself a render target
  bool potWidth = false, potHeight = false;
  DrawBlend blend = DrawBlend::Normal;
  Uint32 target = 0;  // the render target's pixel format; 0: the window
  bool clipped = false;

  auto operator<=>(const DrawState&) const = default;
};

// "copy ARGB8888 nearest target 2^n x n premultiplied -> ARGB8888 clipped", for logs and tests.
std::string describe(const DrawState& state);

// The state as a C++ initializer (designated, defaults left out), for the list the game warms up.
std::string initializerOf(const DrawState& state);

// The state a draw of `texture` (null: plain colour) by `path` would have now. False when the
// blend is none the renderer makes (it is then not noted).
bool currentDrawState(SDL_Renderer* renderer, SDL_Texture* texture, DrawState::Path path, DrawState& out);

// Every combination drawn, as the renderer draws it. With HARVORA_DRAW_STATES naming a folder,
// they are written there when this goes (draw_states.PID.txt, one initializer a line), so that
// several runs can be merged into the game's list.
class DrawStates {
 public:
  DrawStates();
  ~DrawStates();
  DrawStates(const DrawStates&) = delete;
  DrawStates& operator=(const DrawStates&) = delete;
  void note(SDL_Renderer* renderer, SDL_Texture* texture, DrawState::Path path);
  const std::set<DrawState>& seen() const { return seen_; }

 private:
  std::set<DrawState> seen_;
  std::string folder_;
};

// Draws each of `states` once so that the driver builds it, without changing a visible pixel:
// into a 1x1 target of the state's format, or, for the window, triangles without area (a copy:
// a fully transparent one at the top left pixel, only for blends that leave the target as it is
// then). The renderer's target, clip and draw colour are put back. Returns the states drawn.
int warmUp(SDL_Renderer* renderer, const std::vector<DrawState>& states);

}  // namespace hv
