/*
 * Turns track text into notes with absolute beat positions in two stages: tokenize splits the
 * text, then Reader walks the tokens with one shared position, a running beat and the last length
 * used. Groups recurse through readGroup and readRepeat. The first error is stored in the result
 * and stops the walk, so callers must look at it before using the notes.
 */
#include "score_parser.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdlib>

#include "note_name.h"

namespace hv::sfx {

namespace {

std::vector<std::string> tokenize(std::string_view text) {
  std::vector<std::string> tokens;
  std::string current;
  auto flush = [&] {
    if (!current.empty()) tokens.push_back(current);
    current.clear();
  };
  for (char c : text) {
    if (c == '[' || c == ']') {
      flush();
      // Brackets are tokens of their own, so "]*4" becomes "]" and "*4", which is where readRepeat
      // looks for the count.
      tokens.emplace_back(1, c);
    } else if (c == ' ' || c == '\t' || c == '\n' || c == '|') {
      flush();
    } else {
      current += c;
    }
  }
  flush();
  return tokens;
}

// Accepts the text just when strtod uses all of it, so "0.5x" fails. The copy is needed because
// strtod wants a terminated string and a view into a token has none at its end.
bool parseNumber(std::string_view text, double& out) {
  if (text.empty()) return false;
  std::string copy(text);
  char* end = nullptr;
  out = std::strtod(copy.c_str(), &end);
  return end == copy.c_str() + copy.size();
}

class Reader {
 public:
  explicit Reader(std::vector<std::string> tokens) : tokens_(std::move(tokens)) {}

  ParsedTrack run() {
    ParsedTrack result;
    readGroup(result, false);
    if (result.error.empty() && pos_ < tokens_.size()) result.error = "a ']' without its '['";
    result.lengthBeats = beat_;
    return result;
  }

 private:
  void readGroup(ParsedTrack& out, bool nested) {
    while (pos_ < tokens_.size() && out.error.empty()) {
      const std::string& token = tokens_[pos_];
      if (token == "]") {
        // At the top level the bracket is left unread, and run reports it because tokens remain.
        if (!nested) return;
        ++pos_;
        return;
      }
      ++pos_;
      if (token == "[") {
        readRepeat(out);
      } else {
        readNote(token, out);
      }
    }
    if (nested && out.error.empty()) out.error = "a '[' without its ']'";
  }

  // Reads the group once, then appends shifted copies of its notes. "[x:0.5 r:0.5]*4" at beat 0 is
  // one beat long, so the hits fall on 0, 1, 2 and 3 and the next token starts at 4. Copies keep
  // the lengths of the first pass: in "[C5 E5:0.5]*2" after a length of 1, both C5 last 1 beat.
  void readRepeat(ParsedTrack& out) {
    const std::size_t first = out.notes.size();
    const double startBeat = beat_;
    readGroup(out, true);
    if (!out.error.empty()) return;
    int times = 1;
    if (pos_ < tokens_.size() && tokens_[pos_].starts_with('*')) {
      const std::string& count = tokens_[pos_];
      auto [ptr, ec] = std::from_chars(count.data() + 1, count.data() + count.size(), times);
      if (ec != std::errc() || ptr != count.data() + count.size() || times < 1) {
        out.error = fmt::format("bad repeat count '{}'", count);
        return;
      }
      ++pos_;
    }
    const std::size_t last = out.notes.size();
    const double groupBeats = beat_ - startBeat;
    for (int k = 1; k < times; ++k) {
      // Indices are used because push_back may move the notes, and `last` is fixed beforehand so
      // that copies are not copied again.
      for (std::size_t i = first; i < last; ++i) {
        ScoreNote copy = out.notes[i];
        copy.beat += groupBeats * k;
        out.notes.push_back(copy);
      }
    }
    beat_ = startBeat + groupBeats * times;
  }

  void readNote(std::string_view token, ParsedTrack& out) {
    ScoreNote note;
    std::string_view pitch = token;
    const auto at = pitch.find('@');
    if (at != std::string_view::npos) {
      if (!parseNumber(pitch.substr(at + 1), note.velocity) || note.velocity < 0.0) {
        out.error = fmt::format("bad velocity in '{}'", token);
        return;
      }
      pitch = pitch.substr(0, at);
    }
    const auto colon = pitch.find(':');
    if (colon != std::string_view::npos) {
      if (!parseNumber(pitch.substr(colon + 1), lastBeats_) || lastBeats_ <= 0.0) {
        out.error = fmt::format("bad length in '{}'", token);
        return;
      }
      pitch = pitch.substr(0, colon);
    }
    note.beat = beat_;
    note.beats = lastBeats_;
    beat_ += lastBeats_;
    // A rest has already moved the beat and set the carried length by now, so it needs no note.
    if (pitch == "r") return;
    if (pitch == "x") {
      note.freqs.push_back(0.0);
    } else {
      std::size_t start = 0;
      while (start <= pitch.size()) {
        const auto plus = pitch.find('+', start);
        const auto name = pitch.substr(start, plus == std::string_view::npos ? pitch.npos : plus - start);
        const auto freq = noteFrequency(name);
        if (!freq) {
          out.error = fmt::format("'{}' is not a note in '{}'", name, token);
          return;
        }
        note.freqs.push_back(*freq);
        if (plus == std::string_view::npos) break;
        start = plus + 1;
      }
    }
    out.notes.push_back(note);
  }

  std::vector<std::string> tokens_;
  std::size_t pos_ = 0;
  double beat_ = 0.0;
  double lastBeats_ = 1.0;
};

}  // namespace

ParsedTrack parseTrack(std::string_view text) {
  return Reader(tokenize(text)).run();
}

}  // namespace hv::sfx
