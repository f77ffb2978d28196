/*
 * Measures text with whatever system font is installed, so the tests compare sizes with each other
 * or with wide limits instead of exact pixels. TtfFontMetrics gives the size of a whole text, and
 * TtfFontCache supplies the open fonts and the line breaking, which two tests also call directly.
 * A wrap width of 0 means that only explicit line breaks split the text.
 */
#include "platform/sdl/ttf_font_metrics.h"

#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include <memory>

#include "platform/display/resources.h"
#include "platform/log.h"

namespace hv {
namespace {

TEST(TtfFontMetricsTest, UnknownFamilyFallsBackToASystemFontWithOneLogLine) {
  ASSERT_FALSE(TtfFontCache::defaultFontFile().empty()) << "no system font installed";
  Resources resources;
  // Created before the metrics object, so a message logged at any point of its life is caught.
  log::Capture capture;
  TtfFontMetrics metrics(resources);
  const Size one = metrics.measure("Nowhere", 30, "Harvest", 0);
  const Size two = metrics.measure("Nowhere", 30, "Harvest Harvest", 0);
  EXPECT_GT(one.width, 30);
  // Two words and the space between them must be wider than twice one word.
  EXPECT_GT(two.width, 2 * one.width);
  EXPECT_GT(one.height, 25);
  EXPECT_LT(one.height, 50);
  int fallbackLines = 0;
  // Adds 1 for each line containing the phrase. Two measurements with the same unknown family must
  // still leave the count at 1.
  for (const auto& l : capture.lines()) fallbackLines += l.find("no font file") != std::string::npos;
  EXPECT_EQ(fallbackLines, 1);
}

TEST(TtfFontMetricsTest, WrappingKeepsLinesWithinTheWidth) {
  Resources resources;
  log::Capture capture;
  TtfFontMetrics metrics(resources);
  const std::string text = "the quick brown fox jumps over the lazy dog";
  const Size line = metrics.measure("", 20, text, 0);
  const Size wrapped = metrics.measure("", 20, text, 120);
  EXPECT_LE(wrapped.width, 120);
  // More than 2.5 line heights means that the text took at least three lines.
  EXPECT_GT(wrapped.height, 2.5f * line.height);
  // Explicit line breaks count too, and a word longer than the width keeps a line to itself.
  EXPECT_NEAR(metrics.measure("", 20, "a\nb", 0).height, 2 * line.height, line.height * 0.5f);
  TtfFontCache fonts(resources);
  TTF_Font* font = fonts.font("", 20);
  ASSERT_TRUE(font);
  const auto lines = TtfFontCache::lines(font, "tiny extraordinarily tiny", 40);
  // Stops the test before lines[1] is read from a shorter list.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "extraordinarily");
}

TEST(TtfFontMetricsTest, FractionalSizesScale) {
  Resources resources;
  log::Capture capture;
  TtfFontMetrics metrics(resources);
  const Size whole = metrics.measure("", 20, "Rororo", 0);
  const Size bigger = metrics.measure("", 40, "Rororo", 0);
  // The slack is 15% of the smaller width: for 60 pixels, anything within 9 of 120 passes.
  EXPECT_NEAR(bigger.width, 2 * whole.width, whole.width * 0.15f);
}

// The measurer and the renderer each keep a cache; a font opens once for both, and stays open for
// one while the other goes.
TEST(TtfFontMetricsTest, CachesShareAnOpenFontWhileEitherHoldsIt) {
  Resources resources;
  log::Capture capture;
  // Held by pointer so that this cache can be destroyed in the middle of the test.
  auto first = std::make_unique<TtfFontCache>(resources);
  TtfFontCache second(resources);
  TTF_Font* font = first->font("", 23);
  ASSERT_TRUE(font);
  EXPECT_EQ(second.font("", 23), font);
  EXPECT_NE(second.font("", 24), font);
  const int width = TtfFontCache::lineWidth(font, "Harvest");
  first.reset();
  ASSERT_EQ(second.font("", 23), font);
  // Measuring again uses the font after its first holder is gone, which shows more than an equal
  // pointer would.
  EXPECT_EQ(TtfFontCache::lineWidth(second.font("", 23), "Harvest"), width);
  EXPECT_GT(width, 0);
}

}  // namespace
}  // namespace hv
