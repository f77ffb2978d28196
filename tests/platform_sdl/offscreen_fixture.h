#pragma once
// A small stage drawn through the real window code on SDL's offscreen driver, with helpers to put
// made-up pictures into the resources and to probe pixels of the drawn frame.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/display/renderer.h"
#include "platform/headless_runtime.h"
#include "platform/sdl/sdl_renderer.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "support/temp_dir.h"

namespace hv::testing {

struct Rgba {
  int r, g, b, a;
};

inline Rgba at(const PixelBuffer& p, int x, int y) {
  const std::uint8_t* q = p.rgba.data() + (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4;
  return {q[0], q[1], q[2], q[3]};
}

// A picture of one colour, or with a different colour in its left half.
inline PixelBuffer solid(int w, int h, Rgba c, std::optional<Rgba> left = std::nullopt) {
  PixelBuffer p;
  p.width = w;
  p.height = h;
  p.rgba.resize(std::size_t(w) * std::size_t(h) * 4);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const Rgba v = left && x < w / 2 ? *left : c;
      std::uint8_t* q = p.rgba.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 4;
      q[0] = std::uint8_t(v.r);
      q[1] = std::uint8_t(v.g);
      q[2] = std::uint8_t(v.b);
      q[3] = std::uint8_t(v.a);
    }
  }
  return p;
}

class OffscreenTest : public ::testing::Test {
 protected:
  static constexpr float kWidth = 200, kHeight = 160;

  void SetUp() override {
    metrics_ = std::make_unique<TtfFontMetrics>(resources_);
    window_ = SdlWindow::open({.content = {kWidth, kHeight}, .offscreen = true});
    ASSERT_TRUE(window_) << "the offscreen video driver did not start";
    renderer_ = std::make_unique<SdlRenderer>(window_->renderer(), Size{kWidth, kHeight}, resources_);
    runtime_ = std::make_unique<HeadlessRuntime>(Size{kWidth, kHeight}, resources_, *metrics_);
    runtime_->setRenderer(renderer_.get());
  }

  void TearDown() override {
    runtime_.reset();
    renderer_.reset();
    window_.reset();
  }

  // Writes `pixels` as a PNG and registers it under `logical`.
  ImageSource addPicture(const std::string& logical, const PixelBuffer& pixels) {
    const auto file = dir_ / (std::to_string(files_++) + ".png");
    EXPECT_TRUE(writePng(pixels, file));
    resources_.addFile(logical, file);
    return resources_.image(logical);
  }

  PixelBuffer drawFrame() {
    runtime_->advanceFrames(1);
    auto pixels = renderer_->readPixels();
    EXPECT_TRUE(pixels.has_value());
    return pixels ? *pixels : PixelBuffer{};
  }

  Display& display() { return runtime_->display(); }
  Group* stage() { return &runtime_->stage(); }

  test::TempDir root_{"sdl"};
  const std::filesystem::path dir_ = root_.path();
  Resources resources_;
  std::unique_ptr<TtfFontMetrics> metrics_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<HeadlessRuntime> runtime_;
  int files_ = 0;
};

// A pixel within 3 of the colour on each channel (renderers round differently).
MATCHER_P3(IsRgb, r, g, b, "") {
  const int tolerance = 3;
  *result_listener << "pixel is " << arg.r << "," << arg.g << "," << arg.b;
  return std::abs(arg.r - r) <= tolerance && std::abs(arg.g - g) <= tolerance &&
         std::abs(arg.b - b) <= tolerance;
}

}  // namespace hv::testing
