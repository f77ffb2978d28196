// The replay file: what is written reads back the same, touches land on the very same float, and
// every file that is not a sound replay is refused with a message that says what it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "replay/replay.h"

namespace hv {
namespace {

using Kind = ReplayEvent::Kind;

// The tests below lean on this exact order: they reach into events by index, and the third entry
// must be a suspend. Frames never go down, several events share one, and the last events fall on
// frame 12, the same as the end's frame count, which is the latest allowed. The coordinates
// include values with no exact binary form, such as 0.1 and a third, besides a negative and a very
// small one.
Replay sample() {
  return Replay{.version = "1.1.0",
                .catalogue = "0123456789abcdef",
                .level = 7,
                .seed = -42,
                .setup = {.kind = ReplaySetup::Kind::Game,
                          .device = "iphone5",
                          .hints = false,
                          .purse = ReplayPurse{.gems = 35, .tokens = 2, .boosters = {0, 3, 1, 0}},
                          .tapToChain = true},
                .events = {{.frame = 3, .kind = Kind::Down, .x = 123.45679f, .y = 0.1f, .id = 0},
                           {.frame = 4, .kind = Kind::Move, .x = 1.0f / 3.0f, .y = 901.25f, .id = 0},
                           {.frame = 4, .kind = Kind::Suspend},
                           {.frame = 9, .kind = Kind::Resume},
                           {.frame = 10, .kind = Kind::Up, .x = -2.5f, .y = 1e-7f, .id = 2},
                           {.frame = 11, .kind = Kind::Cancel, .x = 5, .y = 6, .id = 2},
                           {.frame = 12, .kind = Kind::Back},
                           {.frame = 12, .kind = Kind::Close},
                           {.frame = 12, .kind = Kind::Left},
                           {.frame = 12, .kind = Kind::Right},
                           {.frame = 12, .kind = Kind::KeyUp},
                           {.frame = 12, .kind = Kind::KeyDown},
                           {.frame = 12, .kind = Kind::Select},
                           {.frame = 12, .kind = Kind::Confirm}},
                .end = {.result = "won",
                        .frames = 12,
                        .score = 1450,
                        .movesLeft = 3,
                        .board = {"1 2 . # weed*2 3~ gem", "4 4 4 4 4 4 4"}}};
}

TEST(ReplayFormat, ReadsBackWhatItWroteToTheBit) {
  const Replay written = sample();
  const std::string text = replayText(written);
  const ReplayRead read = readReplay(text);
  ASSERT_TRUE(read.replay) << read.message;
  const Replay& back = *read.replay;
  EXPECT_EQ(back.version, written.version);
  EXPECT_EQ(back.catalogue, written.catalogue);
  EXPECT_EQ(back.level, written.level);
  EXPECT_EQ(back.seed, written.seed);
  EXPECT_EQ(back.setup, written.setup);
  EXPECT_EQ(back.end, written.end);
  // Exact float equality: a touch a hair away may land on another piece.
  EXPECT_EQ(back.events, written.events);
  // The shortest text that reads back as the float keeps files small.
  EXPECT_NE(text.find("123.45679"), std::string::npos) << text;
  // Writing the replay again must give the same text, which would show up a written field that was
  // lost in reading yet not compared above.
  EXPECT_EQ(replayText(back), text);
}

TEST(ReplayFormat, AnAutoplayedRunKeepsNoDeviceOrHints) {
  Replay replay = sample();
  // Assigning a whole new setup resets the device, hints, purse and tap setting of the sample, not
  // just the kind.
  replay.setup = {.kind = ReplaySetup::Kind::Autoplay};
  const auto json = nlohmann::json::parse(replayText(replay));
  // An exact comparison, so a default written out beside the kind would fail it.
  EXPECT_EQ(json["setup"], (nlohmann::json{{"kind", "autoplay"}}));
  // Reads the parsed object's own dump, so reading must not depend on the layout or key order the
  // writer chose.
  const ReplayRead read = readReplay(json.dump());
  ASSERT_TRUE(read.replay) << read.message;
  EXPECT_EQ(read.replay->setup.kind, ReplaySetup::Kind::Autoplay);
}

TEST(ReplayFormat, ACutShortFileIsCalledSoWhereverItEnds) {
  const std::string text = replayText(sample());
  // The cuts run from a single character left to a single character lost. One character must
  // already count as cut short, whereas empty text is no replay at all. The last cut needs the
  // written text to end in a character that JSON cannot do without; after a trailing newline it
  // would still be whole.
  for (std::size_t keep :
       {std::size_t(1), std::size_t(20), text.size() / 3, text.size() / 2, text.size() - 1}) {
    SCOPED_TRACE(keep);
    const ReplayRead read = readReplay(text.substr(0, keep));
    EXPECT_FALSE(read.replay);
    EXPECT_EQ(read.problem, ReplayRead::Problem::Truncated) << read.message;
    EXPECT_NE(read.message.find("cut short"), std::string::npos) << read.message;
  }
}

TEST(ReplayFormat, RefusesWhatIsNotASoundReplayNamingWhatIsWrong) {
  using Problem = ReplayRead::Problem;
  const nlohmann::json good = nlohmann::json::parse(replayText(sample()));
  // Works on a fresh copy of the sound replay each time, so a case carries its own fault and none
  // from the cases before it.
  auto changed = [&](auto change) {
    nlohmann::json j = good;
    change(j);
    return j.dump();
  };
  struct Case {
    std::string name;
    std::string text;
    Problem problem;
    std::string says;
  };
  // Messages count events from 1, so index 1 is event 2. An event is a list of frame, kind, and
  // for a touch x, y and finger. Moving the first event from frame 3 to 8 makes the second, at 4,
  // run backwards, so event 2 is blamed. Ending at frame 10 still admits event 5, which is on
  // frame 10, and event 6 at 11 is the first one past it. Blank text is no replay either, so
  // TooLarge for the last case shows that size is reported ahead of content.
  const std::vector<Case> cases{
      {"empty", "", Problem::NotAReplay, "not a replay"},
      {"a save file", R"({"lives":5,"currency":10})", Problem::NotAReplay, "not a replay"},
      {"a list", "[1,2,3]", Problem::NotAReplay, "not a replay"},
      {"not JSON", "level 7, seed 3", Problem::NotAReplay, "not JSON"},
      {"a later format", changed([](auto& j) { j["Harvora replay"] = 2; }), Problem::Broken, "format 2"},
      {"no events", changed([](auto& j) { j.erase("events"); }), Problem::Broken, "\"events\""},
      {"level 0", changed([](auto& j) { j["level"] = 0; }), Problem::Broken, "\"level\""},
      {"an unknown event", changed([](auto& j) { j["events"][1][1] = "jump"; }), Problem::Broken, "event 2"},
      {"events out of order", changed([](auto& j) { j["events"][0][0] = 8; }), Problem::Broken, "event 2"},
      {"an event after the end", changed([](auto& j) { j["end"]["frames"] = 10; }), Problem::Broken,
       "event 6"},
      {"a touch far off", changed([](auto& j) { j["events"][0][2] = 1e9; }), Problem::Broken, "event 1 x"},
      {"a touch without a finger", changed([](auto& j) { j["events"][0].erase(4); }), Problem::Broken,
       "event 1"},
      {"a suspend with a place", changed([](auto& j) { j["events"][2].push_back(1); }), Problem::Broken,
       "event 3"},
      {"an unknown result", changed([](auto& j) { j["end"]["result"] = "draw"; }), Problem::Broken, "draw"},
      {"a negative score", changed([](auto& j) { j["end"]["score"] = -1; }), Problem::Broken, "end.score"},
      {"an unknown setup", changed([](auto& j) { j["setup"]["kind"] = "robot"; }), Problem::Broken, "robot"},
      {"negative gems", changed([](auto& j) { j["setup"]["purse"]["gems"] = -5; }), Problem::Broken,
       "setup.purse.gems"},
      {"a board of many rows",
       changed([](auto& j) { j["end"]["board"] = std::vector<std::string>(65, "1"); }), Problem::Broken,
       "65 rows"},
      {"too large", std::string(kMaxReplayBytes + 1, ' '), Problem::TooLarge, "at most"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReplayRead read = readReplay(c.text);
    EXPECT_FALSE(read.replay);
    EXPECT_EQ(read.problem, c.problem) << read.message;
    // Checks a fragment, not the whole message, so the wording may change as long as the faulty
    // part is still named.
    EXPECT_NE(read.message.find(c.says), std::string::npos) << read.message;
  }
}

}  // namespace
}  // namespace hv
