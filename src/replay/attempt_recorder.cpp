/*
 * Turns the runtime's frame, touch, system and request callbacks into a replay of one attempt, and
 * can play a stored event list back through the same runtime. atFrameEnd() decides when an attempt
 * starts and ends, and atFrameStart() advances the frame number that the listeners stamp on what
 * they note. Fed events go through the runtime's own queue and senders, so the listeners here hear
 * them like live ones. see() copies score, moves and board while the scene stands, and finish()
 * builds the result from those copies.
 */
#include "replay/attempt_recorder.h"

#include <fmt/format.h>

#include "board/board_model.h"
#include "game/game_scene.h"
#include "platform/log.h"

namespace hv {
namespace {

// A Rororo whose kind is 0 falls back to the name of its type. The marks are appended in a fixed
// order: kind 3 with special 2 under snow reads "3*2~".
std::string cellText(const BoardCell& cell) {
  if (!cell.isEnabled) return "#";
  const Piece* piece = cell.object.get();
  if (!piece) return ".";
  std::string text = piece->isRororo() && idKind(piece->id) != 0 ? std::to_string(idKind(piece->id))
                                                                 : std::string(pieceTypeName(piece->type));
  if (piece->hasSpecial()) text += fmt::format("*{}", piece->specialType());
  if (piece->hasSnowCover()) text += "~";
  return text;
}

ReplayEvent::Kind touchKind(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return ReplayEvent::Kind::Down;
    case TouchPhase::Moved:
      return ReplayEvent::Kind::Move;
    case TouchPhase::Ended:
      return ReplayEvent::Kind::Up;
    case TouchPhase::Cancelled:
      return ReplayEvent::Kind::Cancel;
  }
  return ReplayEvent::Kind::Cancel;
}

TouchPhase touchPhase(ReplayEvent::Kind kind) {
  switch (kind) {
    case ReplayEvent::Kind::Down:
      return TouchPhase::Began;
    case ReplayEvent::Kind::Move:
      return TouchPhase::Moved;
    case ReplayEvent::Kind::Up:
      return TouchPhase::Ended;
    default:
      return TouchPhase::Cancelled;
  }
}

// The requests an attempt keeps, in the order of their kinds from Back on.
constexpr AppRequest kKeptRequests[] = {AppRequest::Back,   AppRequest::Close,  AppRequest::Left,
                                        AppRequest::Right,  AppRequest::Up,     AppRequest::Down,
                                        AppRequest::Select, AppRequest::Confirm};

// The kind is Back's number plus the request's index in the list, so Left at index 2 becomes Back
// + 2. This holds only while the list and the enum keep the same order. A request outside the list
// gives nullopt and is not noted.
std::optional<ReplayEvent::Kind> requestKind(AppRequest request) {
  for (std::size_t i = 0; i < std::size(kKeptRequests); ++i)
    if (kKeptRequests[i] == request) return ReplayEvent::Kind(int(ReplayEvent::Kind::Back) + int(i));
  return std::nullopt;
}

// Inverse of requestKind(). The kind must be Back or one of the seven after it, or the index
// leaves the list; feed() calls it for those eight only.
AppRequest requestOf(ReplayEvent::Kind kind) {
  return kKeptRequests[std::size_t(int(kind) - int(ReplayEvent::Kind::Back))];
}

}  // namespace

std::vector<std::string> boardRows(const BoardModel& board) {
  std::vector<std::string> rows;
  for (int row = board.levelSize(); row >= 1; --row) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) {
      if (column > 1) text += ' ';
      text += cellText(board.at(row, column));
    }
    rows.push_back(std::move(text));
  }
  return rows;
}

AttemptRecorder::AttemptRecorder(Runtime& runtime, Options options)
    : runtime_(runtime), options_(std::move(options)) {
  frameStart_ = runtime_.addFrameStartListener([this] { atFrameStart(); });
  poller_ = runtime_.addPoller([this] { atFrameEnd(); });
  input_ = runtime_.touches().addInputListener([this](const TouchEvent& e) {
    if (isRecording()) note({.frame = frame_, .kind = touchKind(e.phase), .x = e.x, .y = e.y, .id = e.id});
  });
  system_ = runtime_.addSystemListener([this](SystemEvent e) {
    if (!isRecording()) return;
    if (e == SystemEvent::Suspend) note({.frame = frame_, .kind = ReplayEvent::Kind::Suspend});
    if (e == SystemEvent::Resume) note({.frame = frame_, .kind = ReplayEvent::Kind::Resume});
  });
  // Only hears: a request it passes on goes to the listeners after it as if it were not there.
  // Scrolls are not kept: a level moves nothing for them.
  requests_ = runtime_.addRequestListener([this](AppRequest request) {
    if (!isRecording()) return false;
    if (auto kind = requestKind(request)) note({.frame = frame_, .kind = *kind});
    return false;
  });
}

AttemptRecorder::~AttemptRecorder() = default;

// The events must stand in rising frame order, because feed() looks only at the next one and would
// wait on it for good if its frame had passed.
void AttemptRecorder::drive(std::vector<ReplayEvent> events) {
  driven_ = std::move(events);
  nextDriven_ = 0;
  driving_ = true;
}

// The first event past the limit is logged and marks the attempt; later ones are dropped silently,
// and finish() then keeps nothing of it.
void AttemptRecorder::note(ReplayEvent event) {
  if (overflowed_) return;
  if (replay_.events.size() >= kMaxReplayEvents) {
    overflowed_ = true;
    log::line("Replay: the attempt at level {} holds more than {} events; it is not kept", replay_.level,
              kMaxReplayEvents);
    return;
  }
  replay_.events.push_back(event);
}

void AttemptRecorder::feed(bool touches) {
  if (!driving_ || !isRecording()) return;
  // Stops at the first event of another frame or sort, so the list's order is kept. If frame 5
  // holds two touches and then a back, the frame's start queues the touches and its end sends the
  // back; within a frame the touches have to come first.
  while (nextDriven_ < driven_.size() && driven_[nextDriven_].frame == frame_ &&
         driven_[nextDriven_].isTouch() == touches) {
    // The index moves on before the event is sent, so listeners that run during the send already
    // find it counted as fed.
    const ReplayEvent& e = driven_[nextDriven_++];
    switch (e.kind) {
      case ReplayEvent::Kind::Suspend:
        runtime_.sendSystemEvent(SystemEvent::Suspend);
        break;
      case ReplayEvent::Kind::Resume:
        runtime_.sendSystemEvent(SystemEvent::Resume);
        break;
      case ReplayEvent::Kind::Back:
      case ReplayEvent::Kind::Close:
      case ReplayEvent::Kind::Left:
      case ReplayEvent::Kind::Right:
      case ReplayEvent::Kind::KeyUp:
      case ReplayEvent::Kind::KeyDown:
      case ReplayEvent::Kind::Select:
      case ReplayEvent::Kind::Confirm:
        runtime_.sendRequest(requestOf(e.kind));
        break;
      default: {
        TouchEvent touch;
        touch.phase = touchPhase(e.kind);
        touch.x = e.x;
        touch.y = e.y;
        touch.id = e.id;
        runtime_.queueTouch(touch);
      }
    }
  }
}

void AttemptRecorder::atFrameStart() {
  if (!isRecording()) return;
  // Raised before the touches are queued, so that they are noted under the number of the frame
  // that dispatches them.
  ++frame_;
  // Touches of a frame were queued before it in the recorded run: queued now, they are dispatched
  // in this frame, after its frame-start listeners.
  feed(true);
}

void AttemptRecorder::atFrameEnd() {
  if (isRecording()) {
    Scene* current = runtime_.scenes().current();
    // Once another scene is current, scene_ may point at a destroyed one, so it is compared but
    // not read, and the values see() kept last are used. Both endings fall through to the code
    // below, so a new game scene can start its attempt in this same frame.
    if (current != scene_) {
      finish("left");
    } else if (scene_->state.levelEnd != LevelEnd::None) {
      see(*scene_);
      finish(scene_->state.levelEnd == LevelEnd::Completed ? "won" : "lost");
    } else {
      see(*scene_);
      feed(false);
      return;
    }
  }
  auto* scene = dynamic_cast<GameScene*>(runtime_.scenes().current());
  // A finished scene may stay current for a while; comparing with the last one keeps it from
  // starting a second attempt.
  if (scene && scene != lastScene_) start(*scene);
}

void AttemptRecorder::start(GameScene& scene) {
  scene_ = &scene;
  lastScene_ = &scene;
  frame_ = 0;
  overflowed_ = false;
  replay_ = Replay{.version = options_.version,
                   .catalogue = options_.catalogue,
                   .level = scene.levelNumber(),
                   .seed = scene.state.seed,
                   .setup = options_.setup,
                   .events = {},
                   .end = {}};
  if (options_.tapToChain) replay_.setup.tapToChain = options_.tapToChain();
  if (replay_.setup.kind == ReplaySetup::Kind::Game) {
    // Hints count as on when no callback is given. An autoplay setup skips this block and keeps
    // the hints and purse of the options.
    replay_.setup.hints = options_.hintsOn ? options_.hintsOn() : true;
    if (options_.purse) replay_.setup.purse = options_.purse();
  }
  // Emptied first, because see() leaves the board alone when the scene is torn down, and the
  // previous attempt's board would stay.
  board_.clear();
  see(scene);
  // What came after the frame the scene was first seen in.
  feed(false);
}

void AttemptRecorder::see(const GameScene& scene) {
  // Held at 0 or above, the lowest score and move count that readReplay() accepts.
  score_ = std::max(0, scene.state.levelScore);
  movesLeft_ = std::max(0, scene.state.movesLeft);
  // A won level's board is taken down with its scene: the last board standing is kept.
  if (!scene.isTornDown()) board_ = boardRows(scene.board);
}

// Works on a copy and reads nothing from the scene, so it serves both an attempt still running and
// one whose scene is gone.
Replay AttemptRecorder::snapshot(std::string result) const {
  Replay replay = replay_;
  replay.end = {.result = std::move(result),
                .frames = frame_,
                .score = score_,
                .movesLeft = movesLeft_,
                .board = board_};
  return replay;
}

std::optional<Replay> AttemptRecorder::current() const {
  if (!isRecording()) return std::nullopt;
  return snapshot("unfinished");
}

void AttemptRecorder::finishNow() {
  if (isRecording()) finish("unfinished");
}

void AttemptRecorder::finish(std::string result) {
  Replay replay = snapshot(std::move(result));
  // Cleared before the callback runs, so isRecording() is already false inside it. Feeding stops
  // with the attempt too, and events not reached stay counted by eventsLeft().
  scene_ = nullptr;
  driving_ = false;
  // An overflowed attempt leaves last_ as it was and does not reach the callback.
  if (overflowed_) return;
  last_ = replay;
  if (options_.finished) options_.finished(*last_);
}

}  // namespace hv
