// The command line is read without starting the game: every refusal names what was wrong.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"

namespace hv {
namespace {

// Gives lists of arguments to parseCommandLine and checks the CommandLine that comes back, without
// building an application. Its action tells which part to read: message for a refusal or for help,
// app for a game, autoplay for the autoplayer and replay for a replay. The tests take these in
// turn: first the refused lines with their messages, then good lines for each kind of run with the
// defaults of what they leave out, and last the help text.
CommandLine parse(std::vector<std::string_view> arguments) {
  return parseCommandLine(arguments);
}

// Quotes each argument so that empty ones and stray spaces can be seen when a case fails:
// "--level" and " 5" become '--level' ' 5'.
std::string joined(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (auto a : arguments) text += std::string(text.empty() ? "" : " ") + "'" + std::string(a) + "'";
  return text;
}

// Messages are compared whole, so a change of wording, limit or device list has to be made here
// too. Besides bad values, the cases cover options that exclude each other, options that belong to
// one kind of run only, missing or empty values, values given to a switch, repeated options and
// unknown ones.
TEST(CommandLine, RefusesEveryBadLineWithAShortTrueMessage) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string message;
  };
  // Numbers fail in three ways. Text that does not start as a number, such as "abc", "+5" or " 5",
  // is "not a number". Text that starts with digits and goes on with something else, such as
  // "0x10" or "1e3", is "not a whole decimal number". A whole number outside the limits, even one
  // too long for 64 bits, is "out of range". "-3" is taken as a value and found out of range,
  // while "--demo" after "--level" counts as the next option and leaves the value missing. Seeds
  // rise by one per run, so the largest seed leaves no room for a second run.
  const std::vector<Case> cases{
      {{"--level", "0"}, "--level: 0 is out of range (1 to 100000)"},
      {{"--level", "abc"}, "--level: \"abc\" is not a number"},
      {{"--level", "0x10"}, "--level: \"0x10\" is not a whole decimal number"},
      {{"--level", "1e3"}, "--level: \"1e3\" is not a whole decimal number"},
      {{"--level", "+5"}, "--level: \"+5\" is not a number"},
      {{"--level", " 5"}, "--level: \" 5\" is not a number"},
      {{"--level", "-3"}, "--level: -3 is out of range (1 to 100000)"},
      {{"--level", "99999999999999999999999"},
       "--level: 99999999999999999999999 is out of range (1 to 100000)"},
      {{"--level="}, "--level: \"\" is not a number"},
      {{"--level"}, "--level needs a value (N)"},
      {{"--level", "--demo"}, "--level needs a value (N)"},
      {{"--level", "2", "--level", "3"}, "--level is given twice"},
      {{"--frames", "0"}, "--frames: 0 is out of range (1 to 1000000000)"},
      {{"--autoplay", "--level", "1", "--runs", "0"}, "--runs: 0 is out of range (1 to 1000000)"},
      {{"--autoplay", "--level", "1", "--runs", "abc"}, "--runs: \"abc\" is not a number"},
      {{"--autoplay", "--level", "1", "--seed", "-1"},
       "--seed: -1 is out of range (0 to 18446744073709551615)"},
      {{"--autoplay", "--level", "1", "--seed", "18446744073709551616"},
       "--seed: 18446744073709551616 is out of range (0 to 18446744073709551615)"},
      {{"--autoplay", "--level", "1", "--seed", "18446744073709551615", "--runs", "2"},
       "--seed 18446744073709551615 with --runs 2 goes past the largest seed (18446744073709551615)"},
      {{"--demo", "--level", "3"}, "--demo and --level cannot go together"},
      {{"--data-dir", ""}, "--data-dir is empty"},
      {{"--data-dir="}, "--data-dir is empty"},
      {{"--res", ""}, "--res is empty"},
      {{"--screenshot", ""}, "--screenshot is empty"},
      {{"--device", "toaster"},
       "unknown device \"toaster\" (known: desktop, iphone3gs, iphone4, iphone5, iphone6, ipad, ipad-retina, "
       "android, android-hvga, android-tablet)"},
      {{"--autoplay"}, "--autoplay needs --level N"},
      {{"--autoplay", "--demo"}, "--autoplay does not take --demo"},
      {{"--autoplay", "--level", "1", "--frames", "9"}, "--autoplay does not take --frames"},
      {{"--autoplay", "--level", "1", "--screenshot", "a.png"}, "--autoplay does not take --screenshot"},
      {{"--autoplay", "--level", "1", "--device", "ipad"}, "--autoplay does not take --device"},
      {{"--runs", "3"}, "--runs is for --autoplay only"},
      {{"--seed", "3"}, "--seed is for --autoplay only"},
      {{"--boosters"}, "--boosters is for --autoplay only"},
      {{"--record", "runs"}, "--record is for --autoplay only"},
      {{"--input", "tap"}, "--input is for --autoplay only"},
      {{"--autoplay", "--level", "1", "--input", "swipe"}, "--input is \"swipe\", not drag, tap or keys"},
      {{"--autoplay", "--level", "1", "--input", ""}, "--input is empty"},
      {{"--autoplay", "--level", "1", "--record", ""}, "--record is empty"},
      {{"--replay", ""}, "--replay is empty"},
      {{"--replay", "a.json", "--level", "3"}, "--replay does not take --level"},
      {{"--replay", "a.json", "--autoplay"}, "--replay does not take --autoplay"},
      {{"--replay", "a.json", "--data-dir", "saves"}, "--replay does not take --data-dir"},
      {{"--replay", "a.json", "--device", "ipad"}, "--replay does not take --device"},
      {{"--replay", "a.json", "--screenshot", "end.png"}, "--replay takes --screenshot with --headless only"},
      {{"--demo=yes"}, "--demo takes no value"},
      {{"--colour"}, "unknown option \"--colour\" (see --help)"},
      {{"-x"}, "unknown option \"-x\" (see --help)"},
      {{"level"}, "unexpected argument \"level\" (see --help)"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.action, CommandLine::Action::Refused) << joined(c.arguments);
    EXPECT_EQ(line.message, c.message) << joined(c.arguments);
  }
}

TEST(CommandLine, ReadsAGoodLineIntoTheOptionsOfTheRun) {
  // Both ways of giving a value are used, "--device=ipad" and "--level" followed by its number.
  // "016" must read as decimal 16; taken as octal it would be 14.
  const CommandLine line = parse({"--level", "016", "--device=ipad", "--data-dir", "saves", "--res", "r",
                                  "--headless", "--frames", "120", "--screenshot", "s.png"});
  ASSERT_EQ(line.action, CommandLine::Action::Play) << line.message;
  EXPECT_EQ(line.app.level, 16);
  EXPECT_EQ(line.app.device, "ipad");
  EXPECT_EQ(line.app.dataDir, "saves");
  EXPECT_EQ(line.app.resourceDir, "r");
  EXPECT_TRUE(line.app.headless);
  EXPECT_FALSE(line.app.sound);  // a headless run has no sound
  EXPECT_EQ(line.app.frames, 120);
  EXPECT_EQ(line.app.screenshot, "s.png");
  EXPECT_FALSE(line.app.demo);

  // An empty line is a good one: it plays on the desktop device with sound, with no level asked
  // for and no data folder named.
  const CommandLine plain = parse({});
  ASSERT_EQ(plain.action, CommandLine::Action::Play);
  EXPECT_FALSE(plain.app.level);
  EXPECT_EQ(plain.app.device, "desktop");
  EXPECT_TRUE(plain.app.sound);
  EXPECT_TRUE(plain.app.dataDir.empty());
  EXPECT_FALSE(parse({"--no-sound"}).app.sound);
  EXPECT_TRUE(parse({"--demo"}).app.demo);
}

TEST(CommandLine, ReadsAnAutoplayLineWithTheWholeRangeOfSeeds) {
  // Twenty runs from this seed use it and the 19 after it: 18446744073709551596 + 19 =
  // 18446744073709551615, the largest there is. One run more would go past it, as in the refused
  // case with two runs from the largest seed.
  const CommandLine line = parse({"--autoplay", "--level", "6", "--runs", "20", "--seed",
                                  "18446744073709551596", "--data-dir", "runs", "--res", "r"});
  ASSERT_EQ(line.action, CommandLine::Action::Autoplay) << line.message;
  EXPECT_EQ(line.autoplay.level, 6);
  EXPECT_EQ(line.autoplay.runs, 20);
  EXPECT_EQ(line.autoplay.seed, 18446744073709551596ull);  // the last run has the largest seed
  EXPECT_EQ(line.autoplay.dataDir, std::filesystem::path("runs"));
  // The levels folder is not an option of its own; it is derived from --res.
  EXPECT_EQ(line.autoplay.levelsDir, std::filesystem::path("r") / "levels");

  EXPECT_FALSE(line.autoplay.boosters);
  EXPECT_TRUE(parse({"--autoplay", "--level", "12", "--boosters"}).autoplay.boosters);
  EXPECT_EQ(line.autoplay.input, AutoplayInput::Drag);
  // Each input's name must parse back to the same input. The string made from the name is a
  // temporary that the argument list only views; it lasts until the whole expression is done, so
  // the result is read within it.
  for (AutoplayInput input : {AutoplayInput::Drag, AutoplayInput::Tap, AutoplayInput::Keys})
    EXPECT_EQ(parse({"--autoplay", "--level", "1", "--input", std::string(autoplayInputName(input))})
                  .autoplay.input,
              input);

  const CommandLine plain = parse({"--autoplay", "--level", "1"});
  ASSERT_EQ(plain.action, CommandLine::Action::Autoplay);
  EXPECT_EQ(plain.autoplay.runs, 1);
  // No seed given is kept apart from seed 0: here the optional is empty, while "--seed 0" below
  // must leave it holding 0.
  EXPECT_FALSE(plain.autoplay.seed);
  EXPECT_FALSE(plain.autoplay.dataDir);
  EXPECT_EQ(parse({"--autoplay", "--level", "1", "--seed", "0"}).autoplay.seed, 0u);
}

TEST(CommandLine, ReadsAReplayLineAndTheAutoplayersRecordFolder) {
  // The file is given as a relative path and comes back unchanged; the parser is not asked to open
  // it.
  const CommandLine replay = parse({"--replay", "replays/attempt-000003.json", "--headless", "--res", "r"});
  ASSERT_EQ(replay.action, CommandLine::Action::Replay) << replay.message;
  EXPECT_EQ(replay.replay.file, std::filesystem::path("replays/attempt-000003.json"));
  EXPECT_TRUE(replay.replay.headless);
  EXPECT_EQ(replay.replay.resourceDir, std::filesystem::path("r"));
  EXPECT_FALSE(parse({"--replay", "a.json"}).replay.headless);
  EXPECT_FALSE(parse({"--replay", "a.json", "--no-sound"}).replay.sound);
  // Accepted because --headless stands beside it; the same screenshot without it is among the
  // refused lines.
  EXPECT_EQ(parse({"--replay", "a.json", "--headless", "--screenshot", "end.png"}).replay.screenshot,
            std::filesystem::path("end.png"));

  const CommandLine autoplay = parse({"--autoplay", "--level", "2", "--record", "stuck"});
  ASSERT_EQ(autoplay.action, CommandLine::Action::Autoplay) << autoplay.message;
  EXPECT_EQ(autoplay.autoplay.recordDir, std::filesystem::path("stuck"));
  // No option sets the version, so the parser has to fill it in itself.
  EXPECT_FALSE(autoplay.autoplay.version.empty());
  EXPECT_FALSE(parse({"--autoplay", "--level", "2"}).autoplay.recordDir);
}

TEST(CommandLine, HelpNamesEveryOptionAndDeviceWithItsContentSize) {
  // The last list has a bad level before --help, and help still wins over the refusal.
  for (std::vector<std::string_view> arguments :
       {std::vector<std::string_view>{"--help"}, {"-h"}, {"--level", "abc", "--help"}}) {
    const CommandLine line = parse(arguments);
    ASSERT_EQ(line.action, CommandLine::Action::Help) << joined(arguments);
    EXPECT_EQ(line.message, commandLineHelp());
  }
  const std::string help = commandLineHelp();
  // The device rows are searched for with their exact spacing, so these strings also fix the
  // column layout of the table; a longer device name that widens the column would need them
  // changed.
  for (const char* text :
       {"--level N", "--device NAME", "--data-dir DIR", "--res DIR", "--no-sound", "--demo", "--headless",
        "--frames N", "--screenshot PNG", "--autoplay", "--runs K", "--seed S", "--record DIR",
        "--replay FILE", "desktop           640x1136", "iphone4           680x1024",
        "ipad              768x1024", "android-tablet    640x1136"}) {
    EXPECT_NE(help.find(text), std::string::npos) << text;
  }
  // The autoplayer keeps its saves apart from the player's.
  EXPECT_NE(help.find("its saves are its own: a temporary folder, or --data-dir naming an empty folder"),
            std::string::npos);
}

}  // namespace
}  // namespace hv
