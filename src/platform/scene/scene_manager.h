#pragma once
// Changes between scenes by name. A change builds the new scene at once (hidden), and about 50 ms
// later discards the current scene and shows the new one. On a display that waits for sheets (see
// Display::setWaitsForSheets), a scene registered with its sprite sheets, when they are not all
// textures, is built only then: the current scene goes first, so that its pictures are freed before
// the new one's sheets decode, and while they decode a loading cover shows; the new scene is built,
// and its animations start, once they are ready. There, a new scene also shows only once the loose
// pictures it asked for (Display::showSoon) are textures; the scene before, or the cover, stays
// until then. A request made while a change is running is ignored, and
// touches are blocked until the change is over. Each change writes one log line.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/scene/scene.h"

namespace hv {

class Display;
class DisplayObject;
class Timers;
class TouchDispatcher;

class SceneManager {
 public:
  using Factory = std::function<std::shared_ptr<Scene>(const SceneParams&)>;
  // The sprite sheets a scene with these parameters draws (what it names with Display::useSheets);
  // none when no such scene can be built (no such level), which refuses the change.
  using Sheets = std::function<std::optional<std::vector<std::string>>(const SceneParams&)>;
  using Cover = std::function<std::shared_ptr<DisplayObject>()>;
  static constexpr double kChangeDelayMs = 50;

  // `changed` hears each time the scene on screen has gone (and the new one shows, or its sheets
  // are about to decode). `display` is where the sheets of scenes registered with theirs are named.
  SceneManager(Group& root, Timers& timers, TouchDispatcher& touches, std::function<void()> changed = {},
               Display* display = nullptr);
  ~SceneManager();

  void registerScene(const std::string& name, Factory factory, Sheets sheets = {});
  // What shows while a scene waits for its sheets: a new cover each time; none shows nothing.
  void setLoadingCover(Cover cover) { cover_ = std::move(cover); }
  // Returns false when the request is ignored (a change is running, or the name is unknown).
  bool gotoScene(const std::string& name, SceneParams params = {});

  bool isChanging() const { return bool(next_) || bool(waiting_); }
  // True while the cover shows, the scene before gone and the next one's sheets decoding.
  bool isLoading() const { return (waiting_ && waiting_->leftOld) || (next_ && !current_); }
  Scene* current() const { return current_.get(); }
  const std::string& currentName() const { return currentName_; }
  // The group that holds the shown scene (what a crash report photographs).
  Group& view() { return *view_; }
  // Discards the shown scene (at exit).
  void clear();

 private:
  struct Registered {
    Factory factory;
    Sheets sheets;
  };
  // A change to a scene registered with its sheets, not yet built.
  struct Waiting {
    std::string name;
    SceneParams params;
    std::vector<std::string> sheets;
    bool leftOld = false;  // the scene before has gone
    int id = 0;
  };
  void finishChange();
  // Tears `scene` down, takes it off the screen and lets it go.
  static void discard(std::shared_ptr<Scene>& scene);
  // A scene that could not be built must not leave the game deaf to touches or behind the cover:
  // both go; `name` (empty: none) is logged as the scene that failed.
  void abandonChange(const std::string& name);
  // The scene before goes; the waiting one is built once its sheets are ready.
  void leaveForWaiting();
  void showWaiting(int id);
  void removeCover();
  Group& root_;
  Timers& timers_;
  TouchDispatcher& touches_;
  std::function<void()> changed_;
  Display* display_;
  std::shared_ptr<Group> view_;
  std::map<std::string, Registered> factories_;
  std::shared_ptr<Scene> current_, next_;
  std::string currentName_, nextName_;
  std::optional<Waiting> waiting_;
  int waits_ = 0;
  Cover cover_;
  std::shared_ptr<DisplayObject> shownCover_;
};

}  // namespace hv
