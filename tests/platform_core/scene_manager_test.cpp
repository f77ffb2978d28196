/*
 * Checks how the scene manager changes from one scene to the next. Scenes that record their own
 * building, teardown and destruction in a journal let the tests compare the exact order of events.
 * In a plain change the new scene is built hidden at once, and 50 ms later the old one is removed
 * and the new one shown, with touches blocked in between. The later tests add a fake renderer that
 * decides when pictures are ready, which can delay either the building of a scene or its showing.
 */
#include "platform/scene/scene_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/display/renderer.h"
#include "platform/headless_runtime.h"
#include "platform/log.h"

namespace hv {
namespace {

// Kept outside the scenes, so that it can still be read after they are destroyed.
struct Journal {
  std::vector<std::string> events;
};

// A scene that writes down when it is built, torn down and destroyed.
class RecordingScene : public Scene {
 public:
  RecordingScene(Journal& journal, std::string name, const SceneParams& params)
      : journal_(journal), name_(std::move(name)) {
    // Without a "Level" parameter the entry reads level 0, as in "build map level 0".
    journal_.events.push_back("build " + name_ + " level " + std::to_string(params.get<int>("Level", 0)));
    // Naming the view lets the tests look the scene up with runtime.find.
    view().name = name_;
  }
  ~RecordingScene() override { journal_.events.push_back("destroy " + name_); }
  void teardown() override { journal_.events.push_back("teardown " + name_); }

 private:
  Journal& journal_;
  std::string name_;
};

class SceneManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"map", "game"}) {
      // Factories run only when a change is requested, so registering leaves the journal empty.
      scenes().registerScene(name, [this, name](const SceneParams& p) {
        return std::make_shared<RecordingScene>(journal, name, p);
      });
    }
  }
  SceneManager& scenes() { return runtime.scenes(); }
  // Must stay declared before the runtime: members are destroyed in reverse order, and a scene
  // that lives until the runtime goes still writes its "destroy" entry here.
  Journal journal;
  log::Capture capture;
  HeadlessRuntime runtime;
};

TEST_F(SceneManagerTest, NewSceneIsBuiltAtOnceAndShownWhenTheOldOneIsGone) {
  ASSERT_TRUE(scenes().gotoScene("map"));
  runtime.advance(100);
  // Drops the entries of the first change, so that the lists below hold the second one alone.
  journal.events.clear();
  capture.clear();

  ASSERT_TRUE(scenes().gotoScene("game", SceneParams().set("Level", 5)));
  EXPECT_EQ(journal.events, (std::vector<std::string>{"build game level 5"})) << "built at once";
  EXPECT_TRUE(scenes().isChanging());
  EXPECT_EQ(scenes().currentName(), "map");
  auto* game = runtime.find("game");
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->isVisible) << "hidden until the change is over";
  EXPECT_TRUE(runtime.find("map")->isVisible);

  // Two frames stop short of the 50 ms and the third reaches it, which pins the end of the change
  // to one frame.
  runtime.advanceFrames(2);  // 33 ms
  EXPECT_TRUE(scenes().isChanging());
  EXPECT_EQ(journal.events.size(), 1u);
  runtime.advanceFrames(1);  // 50 ms
  EXPECT_FALSE(scenes().isChanging());
  // The teardown runs while the scene is still whole; its destruction follows.
  EXPECT_EQ(journal.events, (std::vector<std::string>{"build game level 5", "teardown map", "destroy map"}));
  EXPECT_EQ(runtime.find("map"), nullptr);
  EXPECT_TRUE(runtime.find("game")->isVisible);
  EXPECT_EQ(scenes().currentName(), "game");
  EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Scene: game"})) << "one line naming the new scene";
}

// The very first change counts as one too, although there is no old scene to remove. A refused
// request must not reach the factory, so the journal shows a single build.
TEST_F(SceneManagerTest, RequestsDuringAChangeAreIgnored) {
  ASSERT_TRUE(scenes().gotoScene("map"));
  EXPECT_FALSE(scenes().gotoScene("game"));
  EXPECT_FALSE(scenes().gotoScene("map"));
  runtime.advance(100);
  EXPECT_EQ(journal.events, (std::vector<std::string>{"build map level 0"}));
  EXPECT_EQ(scenes().currentName(), "map");
  EXPECT_TRUE(scenes().gotoScene("game")) << "taken again once the change is over";
}

TEST_F(SceneManagerTest, TouchesAreBlockedDuringTheChange) {
  int touches = 0;
  runtime.touches().addRuntimeListener([&](const TouchEvent&) {
    ++touches;
    return true;
  });
  scenes().gotoScene("map");
  // Both frames of this tap fall inside the block, and its touches are dropped, not kept for
  // later: the count at the end is 2, from the second tap alone.
  runtime.tap(300, 300);  // two frames, within the 50 ms
  EXPECT_EQ(touches, 0);
  runtime.advance(50);
  runtime.tap(300, 300);
  EXPECT_EQ(touches, 2);
}

// The handler belongs to a button in the scene that is being left. That scene has to outlive the
// call, and it does, because the old scene goes only when the change ends.
TEST_F(SceneManagerTest, ChangeRequestedFromAButtonHandlerWorks) {
  scenes().gotoScene("map");
  runtime.advance(100);
  auto button = runtime.display().rect(&scenes().current()->view(), 300, 300, 100, 100);
  button->setTouchListener([&](const TouchEvent& e) {
    if (e.phase == TouchPhase::Ended) scenes().gotoScene("game");
    return true;
  });
  std::weak_ptr<DisplayObject> weak = button;
  // Gives up the test's own pointer, so the weak one expires when the scene's view lets go of the
  // button.
  button.reset();
  runtime.tap(300, 300);
  runtime.advance(100);
  EXPECT_EQ(scenes().currentName(), "game");
  EXPECT_TRUE(weak.expired()) << "the old scene and its button are gone";
}

TEST_F(SceneManagerTest, UnknownSceneIsLoggedAndIgnored) {
  EXPECT_FALSE(scenes().gotoScene("shop"));
  EXPECT_TRUE(capture.contains("Scene \"shop\" does not exist"));
  EXPECT_FALSE(scenes().isChanging());
  // A refused change must not leave the block behind, or the game would stop reacting to touches.
  EXPECT_FALSE(runtime.touches().isBlocked());
}

// A factory can fail by returning null or by throwing. Both must undo the started change, or later
// requests would be refused as coming during a change.
TEST_F(SceneManagerTest, SceneThatCannotBeBuiltLeavesTouchesFree) {
  struct Case {
    const char* what;
    SceneManager::Factory factory;
  };
  const Case cases[] = {
      {"null", [](const SceneParams&) { return std::shared_ptr<Scene>(); }},
      {"throws", [](const SceneParams&) -> std::shared_ptr<Scene> { throw std::runtime_error("no level"); }},
  };
  for (const auto& c : cases) {
    scenes().registerScene("broken", c.factory);
    // guarded catches the exception, so the throwing case can go on to the checks below.
    runtime.guarded([&] { scenes().gotoScene("broken"); });
    EXPECT_FALSE(scenes().isChanging()) << c.what;
    EXPECT_FALSE(runtime.touches().isBlocked()) << c.what;
    // In the second round the map is already shown, so this also takes a change from a scene to
    // itself.
    EXPECT_TRUE(scenes().gotoScene("map")) << c.what << ": the next change is taken";
    runtime.advance(100);
  }
}

TEST_F(SceneManagerTest, ClearTearsDownTheShownScene) {
  scenes().gotoScene("map");
  runtime.advance(100);
  // No frame runs after this, so clear has to tear down and destroy the scene within the call.
  scenes().clear();
  EXPECT_EQ(scenes().current(), nullptr);
  EXPECT_EQ(journal.events, (std::vector<std::string>{"build map level 0", "teardown map", "destroy map"}));
}

TEST(SceneParamsTest, TypedValuesWithFallbacks) {
  SceneParams p;
  p.set("Level", 5).set("showPlay", true).set("name", std::string("x"));
  EXPECT_EQ(p.get<int>("Level"), 5);
  EXPECT_EQ(p.get<bool>("showPlay"), true);
  // The stored type must match exactly: a bool is not converted to an int.
  EXPECT_FALSE(p.get<int>("showPlay").has_value()) << "a value of another type is not there";
  EXPECT_EQ(p.get<int>("Stars", 3), 3);
  EXPECT_TRUE(p.has("name"));
  EXPECT_FALSE(p.has("Stars"));
}

// A renderer whose sheets are ready when the test says so.
class SheetsRenderer : public Renderer {
 public:
  void draw(Stage&) override {}
  void present() override {}
  std::optional<PixelBuffer> readPixels() override { return std::nullopt; }
  std::shared_ptr<const PixelBuffer> capture(DisplayObject&, const Bounds&) override { return nullptr; }
  std::optional<PixelBuffer> readCapture(const PixelBuffer&) override { return std::nullopt; }
  bool sheetsReady(const std::vector<std::string>& sheets) const override {
    // An empty list counts as ready, since there is nothing to wait for.
    return std::all_of(sheets.begin(), sheets.end(), [this](const std::string& s) { return ready.count(s); });
  }
  bool soonShownReady() const override { return soonReady; }
  // The names of the sheets that count as decoded; tests add to it to let a waiting scene go on.
  std::set<std::string> ready;
  // Starts as true, so scenes show without delay unless a test turns it off.
  bool soonReady = true;
};

class SceneSheetsTest : public SceneManagerTest {
 protected:
  void SetUp() override {
    SceneManagerTest::SetUp();
    // The third argument tells which sheets a scene needs before it is built. No list at all, here
    // for levels above 100, means the scene can't be built, which is known without calling the
    // factory.
    scenes().registerScene(
        "level",
        [this](const SceneParams& p) { return std::make_shared<RecordingScene>(journal, "level", p); },
        [](const SceneParams& p) -> std::optional<std::vector<std::string>> {
          if (p.get<int>("Level", 0) > 100) return std::nullopt;
          return std::vector<std::string>{"level.png"};
        });
    scenes().setLoadingCover([this] {
      // Created without a parent; it is found in the tree only after the manager has put it there.
      auto cover = runtime.display().group(nullptr);
      cover->name = "cover";
      return cover;
    });
    runtime.setRenderer(&renderer);
    runtime.display().setWaitsForSheets(true);
    ASSERT_TRUE(scenes().gotoScene("map"));
    runtime.advance(100);
    journal.events.clear();
  }
  // The runtime is a member of the base fixture and outlives the renderer, so it must drop its
  // pointer before the renderer is destroyed.
  void TearDown() override { runtime.setRenderer(nullptr); }
  SheetsRenderer renderer;
};

// The slow path: gotoScene accepts the change but builds nothing. After the 50 ms the map goes,
// the cover takes its place and the manager waits, with no current scene, until the sheets are
// ready. The next frame then builds the level, removes the cover and ends the change.
TEST_F(SceneSheetsTest, ASceneIsBuiltOnlyOnceTheOneBeforeHasGoneAndItsSheetsAreReady) {
  ASSERT_TRUE(scenes().gotoScene("level", SceneParams().set("Level", 3)));
  EXPECT_TRUE(journal.events.empty()) << "not built while the map shows";
  EXPECT_EQ(scenes().currentName(), "map");
  runtime.advance(100);
  EXPECT_EQ(journal.events, (std::vector<std::string>{"teardown map", "destroy map"}))
      << "the map goes first, so its pictures are freed before the level's decode";
  // The level's sheets are already listed as in use while its scene does not exist yet.
  EXPECT_EQ(runtime.display().sheetsInUse(), (std::vector<std::string>{"level.png"}));
  ASSERT_NE(runtime.find("cover"), nullptr);
  EXPECT_TRUE(scenes().isLoading());
  EXPECT_FALSE(scenes().gotoScene("map")) << "a change is running";
  runtime.advance(500);
  EXPECT_EQ(scenes().current(), nullptr) << "still waiting for the sheets";

  renderer.ready.insert("level.png");
  runtime.advanceFrames(1);
  EXPECT_EQ(journal.events.back(), "build level level 3");
  EXPECT_EQ(scenes().currentName(), "level");
  EXPECT_EQ(runtime.find("cover"), nullptr);
  EXPECT_FALSE(scenes().isChanging());
  EXPECT_TRUE(capture.contains("Scene: level"));
}

TEST_F(SceneSheetsTest, ASceneWhoseSheetsAreReadyOrCannotBeBuiltChangesAsAnyOther) {
  // 101 is above the limit of 100, so the request is refused right away and the map stays.
  EXPECT_FALSE(scenes().gotoScene("level", SceneParams().set("Level", 101)));
  EXPECT_TRUE(capture.contains("Scene \"level\" could not be built"));
  EXPECT_EQ(scenes().currentName(), "map");
  EXPECT_FALSE(scenes().isChanging());

  // With its sheet ready the level takes the plain path: built at once, no cover.
  renderer.ready.insert("level.png");
  ASSERT_TRUE(scenes().gotoScene("level", SceneParams().set("Level", 4)));
  EXPECT_EQ(journal.events, (std::vector<std::string>{"build level level 4"})) << "built at once";
  runtime.advance(100);
  EXPECT_EQ(scenes().currentName(), "level");
  EXPECT_EQ(runtime.find("cover"), nullptr);
}

// The sheet is not marked ready here, so the setting alone is what lets the level be built without
// waiting.
TEST_F(SceneSheetsTest, ADisplayThatDoesNotWaitDecodesInPlaceAndBuildsAtOnce) {
  runtime.display().setWaitsForSheets(false);
  ASSERT_TRUE(scenes().gotoScene("level", SceneParams().set("Level", 5)));
  EXPECT_EQ(journal.events, (std::vector<std::string>{"build level level 5"}));
  runtime.advance(100);
  EXPECT_EQ(scenes().currentName(), "level");
}

// Here the sheets are ready and the level is built at once, but showing it waits for
// soonShownReady. At 300 ms, well past the usual 50, the change is still open; one frame after the
// renderer says yes it is over.
TEST_F(SceneSheetsTest, ANewSceneShowsOnlyOnceThePicturesItWantsSoonAreIn) {
  renderer.ready.insert("level.png");
  renderer.soonReady = false;
  ASSERT_TRUE(scenes().gotoScene("level", SceneParams().set("Level", 6)));
  runtime.advance(300);
  EXPECT_EQ(journal.events, (std::vector<std::string>{"build level level 6"}));
  EXPECT_EQ(scenes().currentName(), "map") << "the map stays while the level's pictures decode";
  EXPECT_TRUE(scenes().isChanging());

  renderer.soonReady = true;
  runtime.advanceFrames(1);
  EXPECT_EQ(scenes().currentName(), "level");
  EXPECT_TRUE(HeadlessRuntime::isShown(*runtime.find("level")));
  EXPECT_EQ(runtime.find("map"), nullptr);
}

}  // namespace
}  // namespace hv
