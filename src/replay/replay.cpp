/*
 * Writes a replay as compact JSON and reads such text back, checking presence, type and range on
 * the way. replayText() dumps what replayJson() builds. readReplay() checks the size, parses,
 * looks for the mark and hands the root to readFields(), which calls a reader for each part. These
 * readers stop at the first fault by throwing a Refusal, which readReplay() catches and turns into
 * a result with a problem and a message. The end is read before the events, because its frame
 * count bounds theirs.
 */
#include "replay/replay.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/json_reader.h"

namespace hv {
namespace {

using nlohmann::json;

// The first key of every replay file (capitals sort before the other keys), whose value is the
// file's format: what tells a replay from any other JSON file.
constexpr std::string_view kMarkKey = "Harvora replay";
// Files with another number are refused, so changing this shuts out the replays already written.
constexpr int kFormat = 1;
// Limits for numbers read from a file. A value past its limit refuses the whole replay; it is not
// clamped.
constexpr int kMaxLevelNumber = 100'000;
constexpr int kMaxScore = 999'999'999;
constexpr int kMaxMoves = 1'000'000;
constexpr int kMaxFinger = 1000;

// Indexed by the number of the event kind, both to write a name and to turn a name back into its
// kind: "up" at index 2 is kind 2. A new kind needs the same place here as in the enum.
constexpr std::array<std::string_view, 14> kEventNames{"down",   "move",    "up",     "cancel", "suspend",
                                                       "resume", "back",    "close",  "left",   "right",
                                                       "keyUp",  "keyDown", "select", "confirm"};
// The recorder passes these same words to its snapshots, so a new result must be added here too,
// or its replays will not read back.
constexpr std::array<std::string_view, 4> kResults{"won", "lost", "left", "unfinished"};

// A coordinate as the shortest decimal that reads back as the same float, so files stay small
// and a replayed touch lands exactly where the recorded one did.
json coordinate(float value) {
  // to_chars writes no terminator and strtod needs one. The shortest form of a float is well under
  // 32 characters, which leaves room for it.
  std::array<char, 32> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
  if (error == std::errc()) {
    *end = '\0';
    // The double nearest to the short text is itself written short: 0.1f comes out as 0.1, where
    // widening it directly would give 0.10000000149011612.
    const double shortest = std::strtod(text.data(), nullptr);
    // strtod follows the C locale and may stop at the point where that locale uses a comma. The
    // comparison catches this, and the widened value, longer but exact, is used instead.
    if (float(shortest) == value) return shortest;
  }
  return double(value);
}

// Carries the reader's message up to readReplay(). It has no base class, so it needs its own catch
// beside the one for JSON exceptions.
struct Refusal {
  std::string message;
};

[[noreturn]] void refuse(std::string message) {
  throw Refusal{std::move(message)};
}

// The result refers into the object passed in and must not outlive it. `where` is the part's name
// as the message shows it, with its quotes if it has any.
const json& member(const json& object, std::string_view key, std::string_view where) {
  auto it = object.find(key);
  if (it == object.end()) refuse(fmt::format("{} has no \"{}\"", where, key));
  return *it;
}

template <typename T>
T wholeNumber(const json& value, std::string_view name, T min, T max) {
  // Tests how the number was written, not its value: 5 passes, 5.0 is a float and is refused.
  if (!value.is_number_integer()) refuse(fmt::format("\"{}\" is not a whole number", name));
  // The parser keeps numbers without a minus sign as unsigned, and these can exceed int64.
  // Compared as unsigned, 18446744073709551615 is refused as too large; read as int64 it would
  // turn into -1. The max must not be negative, as the cast would make it a huge limit.
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > std::uint64_t(max)) refuse(fmt::format("\"{}\" is {}, beyond {}", name, n, max));
    // An unsigned value cannot lie below a min of zero or less, so the test is skipped there.
    // Casting a negative min, such as the seed's, would give a huge number and refuse valid
    // values.
    if (min > T(0) && n < std::uint64_t(min)) refuse(fmt::format("\"{}\" is {}, below {}", name, n, min));
    return T(n);
  }
  // From parsed text, only numbers with a minus sign get here.
  const auto n = value.get<std::int64_t>();
  if (n < std::int64_t(min) || n > std::int64_t(max))
    refuse(fmt::format("\"{}\" is {}, outside {} to {}", name, n, min, max));
  return T(n);
}

std::string text(const json& value, std::string_view name) {
  if (!value.is_string()) refuse(fmt::format("\"{}\" is not a text", name));
  // Taken by reference so that the length is checked before the text is copied.
  const auto& s = value.get_ref<const std::string&>();
  if (s.size() > kMaxTextBytes)
    refuse(fmt::format("\"{}\" is {} bytes long, beyond {}", name, s.size(), kMaxTextBytes));
  return s;
}

float touchCoordinate(const json& value, std::string_view name) {
  if (!value.is_number()) refuse(fmt::format("{} is not a number", name));
  // Checked as a double before narrowing, because converting a double beyond the range of float is
  // undefined.
  const double d = value.get<double>();
  if (!std::isfinite(d) || std::abs(d) > kMaxTouchCoordinate)
    refuse(fmt::format("{} is {}, outside {} to {}", name, d, -kMaxTouchCoordinate, kMaxTouchCoordinate));
  return float(d);
}

ReplaySetup readSetup(const json& value) {
  if (!value.is_object()) refuse("\"setup\" is not an object");
  ReplaySetup setup;
  // Recorded only when on; older replays were all dragged.
  if (auto taps = value.find("tapToChain"); taps != value.end()) {
    if (!taps->is_boolean()) refuse("\"setup.tapToChain\" is not true or false");
    setup.tapToChain = taps->get<bool>();
  }
  // The kind decides which other keys are read: autoplay returns early with at most its boosters,
  // so anything both kinds share has to be read above this line. Keys that do not belong to the
  // kind are ignored.
  const std::string kind = text(member(value, "kind", "\"setup\""), "setup.kind");
  if (kind == "autoplay") {
    setup.kind = ReplaySetup::Kind::Autoplay;
    if (auto boosters = value.find("boosters"); boosters != value.end()) {
      if (!boosters->is_boolean()) refuse("\"setup.boosters\" is not true or false");
      setup.boosters = boosters->get<bool>();
    }
    return setup;
  }
  if (kind != "game")
    refuse(fmt::format("\"setup.kind\" is \"{}\", neither \"game\" nor \"autoplay\"", kind));
  setup.kind = ReplaySetup::Kind::Game;
  setup.device = text(member(value, "device", "\"setup\""), "setup.device");
  const json& hints = member(value, "hints", "\"setup\"");
  if (!hints.is_boolean()) refuse("\"setup.hints\" is not true or false");
  setup.hints = hints.get<bool>();
  // A missing purse leaves the field empty, which differs from a purse of zeros. Once the key is
  // present, gems, tokens and boosters are all needed.
  if (auto purse = value.find("purse"); purse != value.end()) {
    if (!purse->is_object()) refuse("\"setup.purse\" is not an object");
    ReplayPurse read;
    read.gems =
        wholeNumber<int>(member(*purse, "gems", "\"setup.purse\""), "setup.purse.gems", 0, kMaxPurseAmount);
    read.tokens = wholeNumber<int>(member(*purse, "tokens", "\"setup.purse\""), "setup.purse.tokens", 0,
                                   kMaxPurseAmount);
    const json& boosters = member(*purse, "boosters", "\"setup.purse\"");
    if (!boosters.is_array() || boosters.size() > kMaxPurseBoosters)
      refuse(fmt::format("\"setup.purse.boosters\" is not a list of at most {} counts", kMaxPurseBoosters));
    for (const json& count : boosters)
      read.boosters.push_back(wholeNumber<int>(count, "setup.purse.boosters", 0, kMaxPurseAmount));
    setup.purse = std::move(read);
  }
  return setup;
}

ReplayEnd readEnd(const json& value) {
  if (!value.is_object()) refuse("\"end\" is not an object");
  ReplayEnd end;
  end.result = text(member(value, "result", "\"end\""), "end.result");
  if (std::find(kResults.begin(), kResults.end(), end.result) == kResults.end())
    refuse(fmt::format("\"end.result\" is \"{}\", not a result of an attempt", end.result));
  // Zero is allowed, since an attempt can be ended before its first frame.
  end.frames = wholeNumber<long long>(member(value, "frames", "\"end\""), "end.frames", 0, kMaxReplayFrames);
  end.score = wholeNumber<int>(member(value, "score", "\"end\""), "end.score", 0, kMaxScore);
  end.movesLeft = wholeNumber<int>(member(value, "movesLeft", "\"end\""), "end.movesLeft", 0, kMaxMoves);
  const json& board = member(value, "board", "\"end\"");
  if (!board.is_array()) refuse("\"end.board\" is not a list of rows");
  if (board.size() > kMaxBoardRows)
    refuse(fmt::format("\"end.board\" has {} rows, beyond {}", board.size(), kMaxBoardRows));
  // An empty list is accepted too: the recorder has no rows if it never saw the board standing.
  for (const json& row : board) end.board.push_back(text(row, "end.board row"));
  return end;
}

ReplayEvent readEvent(const json& value, std::size_t index, long long lastFrame, long long endFrame) {
  // Messages count events from 1, the index from 0.
  const std::string where = fmt::format("event {}", index + 1);
  if (!value.is_array() || value.size() < 2) refuse(fmt::format("{} is not [frame, kind, ...]", where));
  ReplayEvent event;
  event.frame = wholeNumber<long long>(value[0], where + " frame", 0, kMaxReplayFrames);
  // Frames may repeat but not fall, because the recorder feeds events from the front of the list
  // only. With the previous event at 12 and the end at 40, frames 12 to 40 pass, while 11 and 41
  // are refused.
  if (event.frame < lastFrame)
    refuse(fmt::format("{} comes at frame {}, before the one ahead of it", where, event.frame));
  if (event.frame > endFrame)
    refuse(fmt::format("{} comes at frame {}, after the attempt ended (frame {})", where, event.frame,
                       endFrame));
  const std::string kind = text(value[1], where + " kind");
  const auto named = std::find(kEventNames.begin(), kEventNames.end(), kind);
  if (named == kEventNames.end())
    refuse(fmt::format("{} is \"{}\", not an event of an attempt", where, kind));
  // The position of the name is the number of the kind.
  event.kind = ReplayEvent::Kind(named - kEventNames.begin());
  // Events other than touches must have exactly two elements, and x, y and id keep their defaults.
  if (!event.isTouch()) {
    if (value.size() != 2) refuse(fmt::format("{} ({}) takes nothing more", where, kind));
    return event;
  }
  if (value.size() != 5) refuse(fmt::format("{} ({}) is not [frame, kind, x, y, finger]", where, kind));
  event.x = touchCoordinate(value[2], where + " x");
  event.y = touchCoordinate(value[3], where + " y");
  event.id = wholeNumber<int>(value[4], where + " finger", 0, kMaxFinger);
  return event;
}

Replay readFields(const json& root) {
  // Checked before the other fields, so a file of another format is refused for its format and not
  // for a field it happens to lack.
  const int format = wholeNumber<int>(member(root, kMarkKey, "the replay"), "format", 1, 1'000'000);
  if (format != kFormat)
    refuse(fmt::format("it is of format {}; this game reads format {}", format, kFormat));
  Replay replay;
  replay.version = text(member(root, "version", "the replay"), "version");
  replay.catalogue = text(member(root, "catalogue", "the replay"), "catalogue");
  replay.level = wholeNumber<int>(member(root, "level", "the replay"), "level", 1, kMaxLevelNumber);
  // Any int64 is a valid seed, so the limits only turn away unsigned numbers too large for the
  // type.
  replay.seed = wholeNumber<std::int64_t>(member(root, "seed", "the replay"), "seed",
                                          std::numeric_limits<std::int64_t>::min(),
                                          std::numeric_limits<std::int64_t>::max());
  replay.setup = readSetup(member(root, "setup", "the replay"));
  replay.end = readEnd(member(root, "end", "the replay"));
  const json& events = member(root, "events", "the replay");
  if (!events.is_array()) refuse("\"events\" is not a list");
  // Checked before the reserve, so a file cannot make it set aside room for more events than the
  // limit. The recorder stops at the same limit, so what it keeps can be read back.
  if (events.size() > kMaxReplayEvents)
    refuse(fmt::format("it holds {} events, beyond {}", events.size(), kMaxReplayEvents));
  replay.events.reserve(events.size());
  long long last = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    replay.events.push_back(readEvent(events[i], i, last, replay.end.frames));
    last = replay.events.back().frame;
  }
  return replay;
}

// Finds where the text stops being JSON, without building anything.
struct ErrorPlace : nlohmann::json_sax<json> {
  // Stays 0 when no error is met. The other handlers return true to keep the parser going, and
  // parse_error returns false to end it.
  std::size_t position = 0;
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t at, const std::string&, const nlohmann::detail::exception&) override {
    position = at;
    return false;
  }
};

// A text that starts as a replay does and stops being JSON only where it ends was cut short.
bool cutShort(std::string_view text) {
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) return false;
  const std::string opening = fmt::format("{{\"{}\":", kMarkKey);
  // Matched without spaces, as replayText() writes it, and only as far as the text reaches: a text
  // that ends after {"Harv still counts as the start of a replay.
  if (text.substr(start, opening.size()) != opening.substr(0, std::min(opening.size(), text.size() - start)))
    return false;
  ErrorPlace place;
  // The last argument turns strict parsing off, so text after a complete value raises no error,
  // the position stays 0 and the answer is no.
  json::sax_parse(text.begin(), text.end(), &place, nlohmann::detail::input_format_t::json, false);
  // The position counts the characters read up to the error. In a text of 100 characters an error
  // at 40 is a fault in the middle, while running out of text puts it at the end or beyond.
  return place.position >= text.size();
}

ReplayRead refused(ReplayRead::Problem problem, std::string message) {
  ReplayRead read;
  read.problem = problem;
  read.message = std::move(message);
  return read;
}

}  // namespace

std::string_view replayEventName(ReplayEvent::Kind kind) {
  // The kind is the index itself, so it must be one of the named kinds.
  return kEventNames[std::size_t(kind)];
}

nlohmann::json replayJson(const Replay& replay) {
  json events = json::array();
  // Each event becomes an array of the exact length readEvent() asks for: a touch reads
  // [12,"down",100.5,40.0,1] and a back [30,"back"].
  for (const ReplayEvent& e : replay.events) {
    if (e.isTouch())
      events.push_back({e.frame, replayEventName(e.kind), coordinate(e.x), coordinate(e.y), e.id});
    else
      events.push_back({e.frame, replayEventName(e.kind)});
  }
  json setup{{"kind", replay.setup.kind == ReplaySetup::Kind::Game ? "game" : "autoplay"}};
  if (replay.setup.kind == ReplaySetup::Kind::Game) {
    setup["device"] = replay.setup.device;
    setup["hints"] = replay.setup.hints;
    if (const auto& purse = replay.setup.purse)
      setup["purse"] = {{"gems", purse->gems}, {"tokens", purse->tokens}, {"boosters", purse->boosters}};
  } else if (replay.setup.boosters) {
    // Written only when on. Without the key, readSetup() keeps the default of the setup.
    setup["boosters"] = true;
  }
  if (replay.setup.tapToChain) setup["tapToChain"] = true;
  // Keys sort as written: the mark first, the end before the long list of events.
  return json{{kMarkKey, kFormat},
              {"version", replay.version},
              {"catalogue", replay.catalogue},
              {"level", replay.level},
              {"seed", replay.seed},
              {"setup", setup},
              {"end",
               {{"result", replay.end.result},
                {"frames", replay.end.frames},
                {"score", replay.end.score},
                {"movesLeft", replay.end.movesLeft},
                {"board", replay.end.board}}},
              {"events", events}};
}

std::string replayText(const Replay& replay) {
  // Bytes that are not valid UTF-8 are written as the replacement character, where the default
  // handler would throw. Such a text reads back changed, but the rest of the replay is kept.
  return replayJson(replay).dump(-1, ' ', false, json::error_handler_t::replace);
}

ReplayRead readReplay(std::string_view text) {
  using Problem = ReplayRead::Problem;
  // Comes before the parser, so an oversized text costs no parsing.
  if (text.size() > kMaxReplayBytes)
    return refused(Problem::TooLarge,
                   fmt::format("it is {} bytes; a replay holds at most {}", text.size(), kMaxReplayBytes));
  JsonRead parsed = readJson(text);
  if (!parsed.value) {
    // Parsing again just to find the place of the error happens only on this failure path, so a
    // good replay is parsed once.
    if (cutShort(text))
      return refused(Problem::Truncated, "it is cut short: the file ends in the middle of the replay");
    return refused(Problem::NotAReplay, fmt::format("it is not a replay (not JSON: {})", parsed.error));
  }
  const json& root = *parsed.value;
  // Only an object is searched for the mark; an array or a plain value gets the same refusal as an
  // object without it.
  const auto mark = root.is_object() ? root.find(kMarkKey) : root.end();
  if (!root.is_object() || mark == root.end())
    return refused(Problem::NotAReplay, "it is not a replay (JSON, but not of a recorded attempt)");
  // The mark has been found by now, so a fault from here on is reported as a damaged replay and no
  // longer as some other file.
  try {
    ReplayRead read;
    read.replay = readFields(root);
    return read;
  } catch (const Refusal& refusal) {
    return refused(Problem::Broken, fmt::format("it is a damaged replay: {}", refusal.message));
  } catch (const json::exception& error) {
    return refused(Problem::Broken, fmt::format("it is a damaged replay: {}", error.what()));
  }
}

}  // namespace hv
