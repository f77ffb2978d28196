// Recorded attempts played back headless end exactly as recorded: an autoplayed run, and attempts
// played in the game itself by a scripted finger with a suspend in the middle, one won and one the
// game closed on. A replay whose level data or version changed, or that was cut short, is refused.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app_context.h"
#include "app/replay_runner.h"
#include "app/version.h"
#include "autoplay/autoplay_strategy.h"
#include "autoplay/autoplayer.h"
#include "game/game_scene.h"
#include "game/keyboard_play.h"
#include "platform/display/resources.h"
#include "platform/log.h"
#include "replay/replay_archive.h"
#include "support/recorded_runs.h"
#include "support/temp_dir.h"

namespace hv {
namespace {

namespace fs = std::filesystem;

const fs::path kResources = fs::path(HARVORA_BUILD_DIR) / "res";

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives empty text,
// which readReplay refuses as no replay.
std::string readText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// ASSERT macros need a void function, so a bad file is recorded as a failure and an empty Replay
// is returned. The caller's comparisons then run on that instead of on an empty optional.
Replay readFile(const fs::path& file) {
  ReplayRead read = readReplay(readText(file));
  EXPECT_TRUE(read.replay) << file << ": " << read.message;
  return read.replay.value_or(Replay{});
}

struct Played {
  // Starts at a value that none of the tests expects: they look for 0 when the replay matches, 1
  // when it ends otherwise and 2 when it is refused.
  int status = -1;
  nlohmann::json line;
};

// Runs the replay through the same entry point with its output captured. The second getline has to
// fail, which holds the output to a single line.
Played replayHeadless(const fs::path& file) {
  std::ostringstream out;
  Played played;
  played.status = runReplay({.file = file, .headless = true, .resourceDir = kResources}, out);
  std::istringstream lines(out.str());
  std::string first, more;
  std::getline(lines, first);
  EXPECT_FALSE(std::getline(lines, more)) << "one line only: " << out.str();
  // With exceptions turned off, a line that is not JSON becomes a discarded value and does not
  // throw out of the test.
  played.line = nlohmann::json::parse(first, nullptr, false);
  return played;
}

// Checks the player's own verdict and also the numbers behind it, so a wrong "matches" cannot pass
// on its word alone.
void expectMatches(const Played& played, const Replay& recorded) {
  SCOPED_TRACE(played.line.dump());
  EXPECT_EQ(played.status, 0);
  EXPECT_EQ(played.line["matches"], true);
  EXPECT_EQ(played.line["result"], recorded.end.result);
  EXPECT_EQ(played.line["score"], recorded.end.score);
  EXPECT_EQ(played.line["frames"], recorded.end.frames);
  EXPECT_EQ(played.line["movesLeft"], recorded.end.movesLeft);
}

TEST(ReplayPlayback, AnAutoplayedRunReplaysToTheSameBoardScoreAndResult) {
  test::TempDir folder("replays");
  std::ostringstream out;
  // The arguments are the level, the number of runs, the first seed and the folder: level 2 is
  // played three times, with seeds 5, 6 and 7.
  AutoplayOptions options = test::recordedRuns(2, 3, 5, folder.path());
  ASSERT_EQ(runAutoplay(options, out), 0) << out.str();

  std::istringstream lines(out.str());
  // The autoplayer prints one JSON line for each run in seed order, so line r belongs to seed 5 +
  // r.
  for (int r = 0; r < 3; ++r) {
    std::string text;
    std::getline(lines, text);
    const auto line = nlohmann::json::parse(text);
    SCOPED_TRACE(text);
    ASSERT_TRUE(line.contains("replay"));
    const fs::path file = line["replay"].get<std::string>();
    const Replay recorded = readFile(file);
    EXPECT_EQ(recorded.end.result, line["result"]);
    EXPECT_EQ(recorded.end.score, line["score"]);
    EXPECT_EQ(recorded.seed, 5 + r);
    EXPECT_FALSE(recorded.events.empty());
    EXPECT_FALSE(recorded.end.board.empty());
    expectMatches(replayHeadless(file), recorded);
  }
}

TEST(ReplayPlayback, ARunThatHeldBoostersReplaysHoldingThemToo) {
  test::TempDir folder("replays");
  std::ostringstream out;
  // Level 19 lends a Blaster; with one of each held the run wins with boosters alone.
  AutoplayOptions options = test::recordedRuns(19, 1, 3, folder.path());
  options.boosters = true;
  ASSERT_EQ(runAutoplay(options, out), 0) << out.str();
  std::istringstream lines(out.str());
  std::string text;
  std::getline(lines, text);
  const auto line = nlohmann::json::parse(text);
  // A missing count reads as 0 and stops the test here, since a run that used no booster would
  // leave nothing to prove.
  ASSERT_GT(line.value("boosters", 0), 0) << text;
  const fs::path file = line["replay"].get<std::string>();
  const Replay recorded = readFile(file);
  // The replay has to carry this mark, because playback starts from the recorded setup and not
  // from the autoplay options.
  EXPECT_TRUE(recorded.setup.boosters);
  expectMatches(replayHeadless(file), recorded);
}

TEST(ReplayPlayback, RunsThatTappedOrKeyedTheirChainsReplayTheSameWay) {
  struct Case {
    AutoplayInput input;
    ReplayEvent::Kind key;  // an event only that way makes
  };
  // A Down event shows that the chain was tapped and a Select event that it was keyed. Without
  // this check a run that ignored the input option would still replay well and pass.
  for (const Case& c : {Case{AutoplayInput::Tap, ReplayEvent::Kind::Down},
                        Case{AutoplayInput::Keys, ReplayEvent::Kind::Select}}) {
    SCOPED_TRACE(std::string(autoplayInputName(c.input)));
    test::TempDir folder("replays");
    std::ostringstream out;
    // Level 28 teaches the Wheelbarrow: read steps, a booster step and chains after it.
    AutoplayOptions options = test::recordedRuns(28, 1, 3, folder.path());
    options.boosters = true;
    options.input = c.input;
    ASSERT_EQ(runAutoplay(options, out), 0) << out.str();
    // The file name is made of the level and the seed, so with a single run it can be named
    // without reading the output.
    const fs::path file = folder.path() / "level-28-seed-3.json";
    const Replay recorded = readFile(file);
    EXPECT_EQ(recorded.setup.tapToChain, c.input == AutoplayInput::Tap);
    EXPECT_TRUE(std::any_of(recorded.events.begin(), recorded.events.end(),
                            [&](const ReplayEvent& e) { return e.kind == c.key; }));
    expectMatches(replayHeadless(file), recorded);
  }
}

TEST(ReplayPlayback, AStuckRunIsKeptAsItStoodAndReplaysToThere) {
  test::TempDir folder("replays");
  std::ostringstream out;
  AutoplayOptions options = test::recordedRuns(5, 1, 2, folder.path());
  // Too few frames to finish the level, so the run is given up and runAutoplay returns 1.
  options.frameLimit = 400;
  ASSERT_EQ(runAutoplay(options, out), 1) << out.str();  // stuck
  const fs::path file = folder.path() / "level-5-seed-2.json";
  const Replay recorded = readFile(file);
  EXPECT_EQ(recorded.end.result, "unfinished");
  // The attempt's own count must lie strictly between 300 and 400: close to the limit, yet short
  // of it.
  EXPECT_GT(recorded.end.frames, 300);
  EXPECT_LT(recorded.end.frames, 400);
  expectMatches(replayHeadless(file), recorded);
}

TEST(ReplayPlayback, AReplayWithATouchMovedEndsOtherwiseAndSaysWhatDiffers) {
  test::TempDir folder("replays");
  std::ostringstream out;
  AutoplayOptions options = test::recordedRuns(1, 1, 3, folder.path());
  ASSERT_EQ(runAutoplay(options, out), 0) << out.str();
  const fs::path file = folder.path() / "level-1-seed-3.json";
  Replay replay = readFile(file);
  // The first chain starts one cell further right.
  ASSERT_FALSE(replay.events.empty());
  replay.events.front().x += 92;
  const fs::path changed = folder.path() / "changed.json";
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the playback opens it.
  std::ofstream(changed) << replayText(replay);

  const Played played = replayHeadless(changed);
  // Status 1 means that the replay was accepted and played but ended differently; a refused file
  // gives 2.
  EXPECT_EQ(played.status, 1) << played.line.dump();
  EXPECT_EQ(played.line["matches"], false);
  ASSERT_TRUE(played.line.contains("differences"));
  EXPECT_FALSE(played.line["differences"].empty());
}

// The game itself, headless, in a folder of its own, played by a finger that draws the greedy
// autoplayer's chains through the real touch path.
class GameAttempts : public ::testing::Test {
 protected:
  // Declared before the app, so it is destroyed after it: an app still running when a test ends
  // can write its last files into a folder that exists.
  test::TempDir docs{"replays"};
  log::Capture logs;
  std::unique_ptr<AppContext> app;

  // The app reads its data from the docs folder, so player data or settings that a test plants
  // must be written before this call.
  void start(int level) {
    app = std::make_unique<AppContext>(AppOptions{
        .headless = true, .dataDir = docs.path(), .level = level, .resourceDir = kResources, .sound = false});
    app->start();
  }
  Runtime& runtime() { return app->runtime(); }
  // Null while the current scene is not the level, for instance before it has come up, so callers
  // test the result or wait for it.
  GameScene* game() { return dynamic_cast<GameScene*>(runtime().scenes().current()); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) runtime().frame();
  }
  // Runs a frame after queueing, so successive phases of a gesture fall on successive frames.
  void touch(TouchPhase phase, Point p) {
    TouchEvent e;
    e.phase = phase;
    e.x = p.x;
    e.y = p.y;
    runtime().queueTouch(e);
    runtime().frame();
  }
  // Draws the greedy choice when the board takes one; returns false when it did not.
  bool move() {
    GameScene* scene = game();
    // Waits for a board that is ready and has no chain begun; drawing earlier would lose the move
    // or mix it into another chain.
    if (!scene || scene->state.sceneState != SceneState::Playing || !scene->state.chain.empty()) return false;
    return drag();
  }
  // Drags the greedy choice whatever the scene is doing.
  bool drag() {
    GameScene* scene = game();
    const ChainChoice choice = AutoplayStrategy().choose(scene->board, scene->state.objective);
    if (choice.cells.empty()) return false;
    // The places are worked out before the first touch, while the board still stands as it did
    // when the choice was made.
    std::vector<Point> points;
    for (const CellPosition& cell : choice.cells)
      points.push_back(scene->pieceAt(cell.row, cell.column)->localToContent({0, 0}));
    touch(TouchPhase::Began, points.front());
    for (std::size_t i = 1; i < points.size(); ++i) touch(TouchPhase::Moved, points[i]);
    // Lifts at the place of the last Moved, so a chain of three cells takes four frames: one
    // Began, two Moved and one Ended.
    touch(TouchPhase::Ended, points.back());
    return true;
  }
  // Plays until the level ends or `moves` moves were made, suspending the game for a second
  // after the first move.
  void play(int moves) {
    int made = 0;
    // A round without a move costs one frame, so a board that never becomes ready ends the loop
    // after 20,000 rounds and does not hang the test.
    for (int guard = 0; guard < 20'000 && made < moves; ++guard) {
      if (game() && game()->state.levelEnd != LevelEnd::None) break;
      if (!move()) {
        frames(1);
        continue;
      }
      // Counts the move and suspends just once, on the first. The 60 frames run between the two
      // system events, so the recording holds a stretch spent suspended.
      if (++made == 1) {
        runtime().sendSystemEvent(SystemEvent::Suspend);
        frames(60);
        runtime().sendSystemEvent(SystemEvent::Resume);
      }
    }
    frames(3);
  }
  // Taps the middle of the named object of the named popup.
  void tap(const std::string& popup, const std::string& name) {
    auto* group = dynamic_cast<Group*>(runtime().stage().findByName(popup));
    // A failed ASSERT leaves this helper but not the test that called it, so the caller carries on
    // after the failure is recorded.
    ASSERT_NE(group, nullptr) << popup;
    DisplayObject* object = group->findByName(name);
    ASSERT_NE(object, nullptr) << name;
    const Bounds b = object->contentBounds();
    touch(TouchPhase::Began, {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
    touch(TouchPhase::Ended, {(b.xMin + b.xMax) / 2, (b.yMin + b.yMax) / 2});
  }
  // Attempts are numbered from 1, and a fresh docs folder makes the first attempt of a test number
  // 1.
  fs::path keptAttempt(std::size_t n = 1) { return docs.path() / ReplayArchive::nameOf(n); }
};

TEST_F(GameAttempts, AWonAttemptWithASuspendInItReplaysExactly) {
  // Planted before start() so that the attempt begins with known amounts: the currency of 77 must
  // come back as the purse's gems, and the 3 tokens as its tokens.
  test::writeText(docs.path() / "player_data.json", R"({"currency": 77, "tokens": 3})");
  start(4);  // a level without a tutorial, whose chains the test's finger chooses
  // A hundred moves is a ceiling, not a target: play() stops as soon as the level has ended.
  play(100);
  ASSERT_NE(game(), nullptr);
  ASSERT_EQ(game()->state.levelEnd, LevelEnd::Completed);
  app.reset();  // the background saves are written

  const Replay recorded = readFile(keptAttempt());
  EXPECT_EQ(recorded.end.result, "won");
  EXPECT_EQ(recorded.level, 4);
  EXPECT_EQ(recorded.setup.kind, ReplaySetup::Kind::Game);
  EXPECT_EQ(recorded.setup.device, "desktop");
  EXPECT_TRUE(recorded.setup.hints);
  // The purse is optional, so its presence is asserted before the lines below dereference it.
  ASSERT_TRUE(recorded.setup.purse);
  EXPECT_EQ(recorded.setup.purse->gems, 77);
  EXPECT_EQ(recorded.setup.purse->tokens, 3);
  EXPECT_EQ(recorded.setup.purse->boosters.size(), 4u);
  const auto suspends =
      std::count_if(recorded.events.begin(), recorded.events.end(),
                    [](const ReplayEvent& e) { return e.kind == ReplayEvent::Kind::Suspend; });
  // Exactly the one suspend that play() sends after its first move.
  EXPECT_EQ(suspends, 1);
  expectMatches(replayHeadless(keptAttempt()), recorded);
}

TEST_F(GameAttempts, APauseByTheBackKeyAndItsResumeButtonReplay) {
  start(7);  // no tutorial: the pause button is there from the first move
  play(2);
  ASSERT_EQ(game()->state.levelEnd, LevelEnd::None);
  // Lets the second move settle, for at most 600 frames, so that Back reaches a level in play.
  for (int i = 0; i < 600 && game()->state.sceneState != SceneState::Playing; ++i) frames(1);
  ASSERT_EQ(game()->state.sceneState, SceneState::Playing);
  runtime().sendRequest(AppRequest::Back);  // Esc: the pause menu
  frames(40);
  ASSERT_NE(runtime().stage().findByName("PauseMenuPopup"), nullptr);
  // Behind the pause menu a chain drawn is no move: a replay without the pause would make it one.
  const int movesLeft = game()->state.movesLeft;
  // Uses drag() and not move(), since move() would decline while the scene is not in play and no
  // touch would be sent at all.
  ASSERT_TRUE(drag());
  frames(40);
  EXPECT_EQ(game()->state.movesLeft, movesLeft);
  tap("PauseMenuPopup", "resume");
  frames(40);
  EXPECT_EQ(runtime().stage().findByName("PauseMenuPopup"), nullptr);
  app.reset();

  const Replay recorded = readFile(keptAttempt());
  EXPECT_TRUE(std::any_of(recorded.events.begin(), recorded.events.end(),
                          [](const ReplayEvent& e) { return e.kind == ReplayEvent::Kind::Back; }));
  expectMatches(replayHeadless(keptAttempt()), recorded);
}

TEST_F(GameAttempts, TappedAndKeyedChainsReplayAndTheWheelIsNoClose) {
  test::writeText(docs.path() / "settings_data.json", R"({"tapToChain": true})");
  start(7);  // no tutorial, and the moves count
  // Also waits for the scene to exist, since game() is null until the level is up.
  for (int i = 0; i < 600 && !(game() && game()->state.sceneState == SceneState::Playing); ++i) frames(1);
  ASSERT_EQ(game()->state.sceneState, SceneState::Playing);
  // This reference is used down to the second move count, so the scene must stay the current one
  // until then; the app is reset after its last use.
  GameScene& scene = *game();
  // A wheel notch and a page key during the level: nothing moves, and nothing of it is kept.
  runtime().sendRequest(AppRequest::ScrollDown);
  runtime().sendRequest(AppRequest::PageUp);
  // One chain by taps: each piece, then the last again.
  ChainChoice choice = AutoplayStrategy().choose(scene.board, scene.state.objective);
  ASSERT_FALSE(choice.cells.empty());
  // A tap is a Began and an Ended at the same place, so each piece takes two frames and no Moved
  // is sent.
  for (const CellPosition& cell : choice.cells) {
    const Point p = scene.pieceAt(cell.row, cell.column)->localToContent({0, 0});
    touch(TouchPhase::Began, p);
    touch(TouchPhase::Ended, p);
  }
  const Point last =
      scene.pieceAt(choice.cells.back().row, choice.cells.back().column)->localToContent({0, 0});
  touch(TouchPhase::Began, last);
  touch(TouchPhase::Ended, last);
  for (int i = 0; i < 600 && scene.state.sceneState != SceneState::Playing; ++i) frames(1);
  ASSERT_EQ(scene.state.movesLeft, scene.level.Moves - 1);
  // One by keys: the cursor walked to each piece with space, then Enter.
  choice = AutoplayStrategy().choose(scene.board, scene.state.objective);
  ASSERT_FALSE(choice.cells.empty());
  // Puts the cursor on the board before the loop, which dereferences cursor() and needs it to hold
  // a place.
  runtime().sendRequest(AppRequest::Up);
  for (const CellPosition& cell : choice.cells) {
    // Walks the row first and then the column, one cell a request, where Up raises the row number.
    // From row 2, column 3 to row 4, column 2 that is Up, Up, Left. The guard gives up after 40
    // steps if the cursor never arrives.
    for (int guard = 0; guard < 40 && scene.keys->cursor() != cell; ++guard) {
      const CellPosition at = *scene.keys->cursor();
      runtime().sendRequest(at.row != cell.row
                                ? (at.row < cell.row ? AppRequest::Up : AppRequest::Down)
                                : (at.column < cell.column ? AppRequest::Right : AppRequest::Left));
    }
    runtime().sendRequest(AppRequest::Select);
    frames(1);
  }
  runtime().sendRequest(AppRequest::Confirm);
  frames(600);
  // Two moves fewer than the level grants: one tapped and one keyed. A wheel notch or page key
  // taken for a move would upset the count.
  EXPECT_EQ(scene.state.movesLeft, scene.level.Moves - 2);
  app.reset();

  const Replay recorded = readFile(keptAttempt());
  EXPECT_TRUE(recorded.setup.tapToChain);
  // The wheel notch and page key sent at the start must not have been recorded as Close, which
  // playback would act on.
  EXPECT_TRUE(std::none_of(recorded.events.begin(), recorded.events.end(),
                           [](const ReplayEvent& e) { return e.kind == ReplayEvent::Kind::Close; }));
  EXPECT_TRUE(std::any_of(recorded.events.begin(), recorded.events.end(),
                          [](const ReplayEvent& e) { return e.kind == ReplayEvent::Kind::Confirm; }));
  expectMatches(replayHeadless(keptAttempt()), recorded);
}

TEST_F(GameAttempts, AnAttemptTheGameClosedOnReplaysAsItStood) {
  start(4);
  play(2);
  ASSERT_NE(game(), nullptr);
  ASSERT_EQ(game()->state.levelEnd, LevelEnd::None);
  // What the crash report would attach: the attempt as it stands.
  const ReplayRead current = readReplay(app->currentAttemptReplay());
  ASSERT_TRUE(current.replay) << current.message;
  EXPECT_EQ(current.replay->end.result, "unfinished");
  EXPECT_EQ(current.replay->level, 4);
  EXPECT_GT(current.replay->end.frames, 60);
  frames(30);
  app.reset();

  const Replay recorded = readFile(keptAttempt());
  EXPECT_EQ(recorded.end.result, "unfinished");
  // Just 30 frames ran between the snapshot and the close, so the counts differ by exactly that
  // and closing adds no frame of its own.
  EXPECT_EQ(recorded.end.frames, current.replay->end.frames + 30);
  expectMatches(replayHeadless(keptAttempt()), recorded);
}

TEST_F(GameAttempts, KeepsTheLastTwentyAttemptsAndNumbersOn) {
  start(1);
  frames(5);
  app.reset();
  ASSERT_TRUE(fs::exists(keptAttempt(1)));
  // Twenty-two more attempts, kept through the archive as the game keeps them.
  {
    Files files({.resourceDir = kResources, .documentsDir = docs.path()});
    ReplayArchive archive(files);
    const Replay replay = readFile(keptAttempt(1));
    // The game kept attempt 1, so these become 2 to 23. Of the 23 the newest twenty stay, which
    // drops 1 to 3 and leaves 4 to 23.
    for (int i = 0; i < 22; ++i) archive.keep(replay);
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(docs.path() / ReplayArchive::kFolder))
    names.push_back(entry.path().filename().string());
  // A directory is listed in no particular order. The numbers are padded with zeros to six digits,
  // so sorting by name also sorts by number.
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names.size(), ReplayArchive::kKept);
  EXPECT_EQ(names.front(), "attempt-000004.json");
  EXPECT_EQ(names.back(), "attempt-000023.json");
  // A later run numbers on from what it finds.
  Files files({.resourceDir = kResources, .documentsDir = docs.path()});
  // A new archive has no count in memory, so 24 has to come from the highest number found in the
  // folder, 23.
  EXPECT_EQ(ReplayArchive(files).keep(readFile(keptAttempt(23))), ReplayArchive::nameOf(24));
}

TEST_F(GameAttempts, RefusesAReplayOfOtherLevelsAnotherVersionOrCutShortWithOneMessage) {
  start(1);
  frames(5);
  app.reset();
  const std::string text = readText(keptAttempt());
  // Parses the recorded text anew for each change, so the two altered replays differ from the kept
  // one in a single field.
  auto nlohmannChanged = [&](const char* key, const char* value) {
    auto j = nlohmann::json::parse(text);
    j[key] = value;
    return j.dump();
  };
  struct Case {
    std::string name;
    std::string text;
    std::string says;
  };
  const std::vector<Case> cases{
      {"other level data", nlohmannChanged("catalogue", "00000000deadbeef"), "the level data changed"},
      {"another version", nlohmannChanged("version", "0.9.0"), "recorded with version 0.9.0"},
      {"cut short", text.substr(0, text.size() / 2), "cut short"},
      {"not a replay", R"({"lives":5})", "not a replay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = docs.path() / "given.json";
    // Opening the stream empties the file, so nothing of a longer case before it remains, and the
    // end of the statement closes it for the playback.
    std::ofstream(file) << c.text;
    const Played played = replayHeadless(file);
    // Refusals share status 2, so it is the message that tells one from another.
    EXPECT_EQ(played.status, 2);
    ASSERT_TRUE(played.line.contains("error")) << played.line.dump();
    EXPECT_NE(played.line["error"].get<std::string>().find(c.says), std::string::npos) << played.line.dump();
  }
  // A path with no file behind it is answered the same way, with one JSON line holding an error,
  // and does not throw.
  const Played missing = replayHeadless(docs.path() / "none.json");
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.line["error"].get<std::string>().find("cannot be read"), std::string::npos);
}

}  // namespace
}  // namespace hv
