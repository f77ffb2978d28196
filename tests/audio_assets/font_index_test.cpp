// The three font families of the game map to installed fonts that SDL_ttf opens and that draw
// letters and digits.
#include <SDL_ttf.h>
#include <gtest/gtest.h>

#include "audio_assets/resource_index.h"

namespace {

TEST(FontIndex, EveryFamilyOpensAndHasLettersAndDigits) {
  const nlohmann::json index = hv::test::readIndex("fonts");
  ASSERT_TRUE(index.is_object() && index.contains("fonts")) << "res/fonts.index.json is missing";
  ASSERT_EQ(TTF_Init(), 0) << TTF_GetError();
  for (const char* family : {"GrilledCheeseBTNToasted", "debussy", "Stanberry"}) {
    SCOPED_TRACE(family);
    ASSERT_TRUE(index["fonts"].contains(family));
    const std::filesystem::path path = index["fonts"][family].get<std::string>();
    EXPECT_TRUE(path.is_absolute()) << path;
    TTF_Font* font = TTF_OpenFont(path.c_str(), 32);
    ASSERT_NE(font, nullptr) << path << ": " << TTF_GetError();
    for (char c : std::string("0123456789,+AZaz!?")) EXPECT_TRUE(TTF_GlyphIsProvided(font, Uint16(c))) << c;
    TTF_CloseFont(font);
  }
  TTF_Quit();
}

}  // namespace
