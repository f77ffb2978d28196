/*
 * Parses the recipe JSON into a RecipeFile; its own checks throw a RecipeError that says where the
 * mistake sits. readRecipes loads the instruments before the sounds, because readScore looks up
 * each track's instrument in the partly filled RecipeFile. The helpers take a `where` text that
 * grows from path to sound to score to track, and put it in front of their messages. Many defaults
 * come from freshly built Layer, Score, Track and Recipe objects, so changing a default there
 * changes what a missing key means. A sound with a series is spread into separate recipes just
 * before the check for repeated names.
 */
#include "recipe_reader.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>

#include "note_name.h"
#include "score_parser.h"

namespace hv::sfx {

namespace {

using nlohmann::json;

// Rejects unknown keys instead of ignoring them, so a misspelt "atack" stops the run rather than
// silently leaving the default in force. A new recipe field must therefore be added to the set at
// the matching call. "comment" is listed in several sets but never read, which gives recipe
// authors a place for notes.
void checkKeys(const json& object, const std::set<std::string>& known, const std::string& where) {
  if (!object.is_object()) throw RecipeError(fmt::format("{}: expected an object", where));
  for (const auto& [key, value] : object.items()) {
    if (!known.contains(key)) throw RecipeError(fmt::format("{}: unknown key \"{}\"", where, key));
  }
}

// A missing key yields the fallback, but a key that is present with another type, null included,
// is an error.
double number(const json& object, const char* key, double fallback, const std::string& where) {
  if (!object.contains(key)) return fallback;
  // The contains test has to come first: operator[] on a const json object must not be given a
  // missing key.
  const json& value = object[key];
  if (!value.is_number()) throw RecipeError(fmt::format("{}: \"{}\" must be a number", where, key));
  return value.get<double>();
}

// A frequency in Hz or a note name such as "C5".
double pitch(const json& object, const char* key, const std::string& where) {
  // Zero stands for "not given": Voice::render then takes the note's own pitch for "freq" and the
  // bend for "freqEnd".
  if (!object.contains(key)) return 0.0;
  const json& value = object[key];
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) {
    // A string that noteFrequency does not recognise falls through to the same error as a value of
    // the wrong type.
    if (auto freq = noteFrequency(value.get<std::string>())) return *freq;
  }
  throw RecipeError(fmt::format("{}: \"{}\" must be Hz or a note name", where, key));
}

// Builds one layer from its JSON object, starting from the defaults in Layer and overwriting what
// the recipe gives. It serves both the layers of an instrument and those placed directly in a
// sound.
Layer readLayer(const json& j, const std::string& where) {
  checkKeys(j, {"wave",  "freq",   "freqEnd", "ratio", "glide",  "bend",    "sweep",   "detune",
                "start", "length", "attack",  "hold",  "decay",  "sustain", "release", "gain",
                "pan",   "duty",   "vibrato", "fm",    "filter", "comment"},
            where);
  Layer layer;
  const std::string wave = j.value("wave", "sine");
  static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                     {"triangle", Wave::Triangle},
                                                     {"square", Wave::Square},
                                                     {"saw", Wave::Saw},
                                                     {"noise", Wave::Noise}};
  if (!kWaves.contains(wave)) throw RecipeError(fmt::format("{}: unknown wave \"{}\"", where, wave));
  layer.wave = kWaves.at(wave);
  layer.freq = pitch(j, "freq", where);
  layer.freqEnd = pitch(j, "freqEnd", where);
  // Passing the field's current value as the fallback keeps the defaults in Layer alone, so none
  // is repeated here.
  layer.ratio = number(j, "ratio", layer.ratio, where);
  layer.glide = number(j, "glide", layer.glide, where);
  layer.bend = number(j, "bend", layer.bend, where);
  layer.sweepMs = number(j, "sweep", layer.sweepMs, where);
  layer.detuneCents = number(j, "detune", layer.detuneCents, where);
  layer.startMs = number(j, "start", layer.startMs, where);
  layer.lengthMs = number(j, "length", layer.lengthMs, where);
  layer.attackMs = number(j, "attack", layer.attackMs, where);
  layer.holdMs = number(j, "hold", layer.holdMs, where);
  layer.decayMs = number(j, "decay", layer.decayMs, where);
  layer.sustain = number(j, "sustain", layer.sustain, where);
  layer.releaseMs = number(j, "release", layer.releaseMs, where);
  layer.gain = number(j, "gain", layer.gain, where);
  layer.pan = number(j, "pan", layer.pan, where);
  layer.duty = number(j, "duty", layer.duty, where);
  if (j.contains("vibrato")) {
    const json& v = j["vibrato"];
    // Both numbers are required, since a rate without a depth would have no effect.
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) {
      throw RecipeError(fmt::format("{}: \"vibrato\" must be [rate in Hz, depth in cents]", where));
    }
    layer.vibratoHz = v[0].get<double>();
    layer.vibratoCents = v[1].get<double>();
  }
  if (j.contains("fm")) {
    const json& fm = j["fm"];
    const std::string at = where + " fm";
    checkKeys(fm, {"ratio", "index", "indexEnd"}, at);
    // An empty "fm" object already switches modulation on: Voice::render tests for a ratio above
    // 0, and the ratio here falls back to 1.
    layer.fmRatio = number(fm, "ratio", 1.0, at);
    layer.fmIndex = number(fm, "index", 1.0, at);
    // A negative end index means "not given", and the voice then holds "index" for the whole
    // sound. Zero cannot serve as that mark, because fading the modulation out to 0 is a valid
    // wish.
    layer.fmIndexEnd = number(fm, "indexEnd", -1.0, at);
  }
  if (j.contains("filter")) {
    const json& f = j["filter"];
    const std::string at = where + " filter";
    checkKeys(f, {"type", "cutoff", "cutoffEnd", "q"}, at);
    // There is no entry for "none": a layer goes unfiltered by leaving the "filter" object out.
    static const std::map<std::string, FilterType> kTypes = {{"lowpass", FilterType::Lowpass},
                                                             {"highpass", FilterType::Highpass},
                                                             {"bandpass", FilterType::Bandpass}};
    const std::string type = f.value("type", "lowpass");
    if (!kTypes.contains(type)) throw RecipeError(fmt::format("{}: unknown filter type \"{}\"", at, type));
    layer.filter = kTypes.at(type);
    layer.cutoff = number(f, "cutoff", layer.cutoff, at);
    // An end of 0 means the cutoff stays where it is.
    layer.cutoffEnd = number(f, "cutoffEnd", 0.0, at);
    layer.q = number(f, "q", layer.q, at);
  }
  return layer;
}

std::vector<Layer> readLayers(const json& list, const std::string& where) {
  if (!list.is_array() || list.empty())
    throw RecipeError(fmt::format("{}: expected a list of layers", where));
  std::vector<Layer> layers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Messages count from 1, so a mistake in list[1] is reported as "layer 2".
    layers.push_back(readLayer(list[i], fmt::format("{} layer {}", where, i + 1)));
  }
  return layers;
}

// Reads the score and checks it against the instruments loaded so far. The notes are parsed here
// just to find errors and the length; the track keeps the text, and the renderer parses it again
// without looking at the error field.
Score readScore(const json& j, const RecipeFile& file, const std::string& where) {
  checkKeys(j, {"bpm", "beats", "loop", "tracks", "comment"}, where);
  Score score;
  score.bpm = number(j, "bpm", score.bpm, where);
  score.beats = number(j, "beats", 0.0, where);
  score.loop = j.value("loop", false);
  // The renderer divides 60000 by the tempo to get the milliseconds of a beat, so zero must not
  // get through.
  if (score.bpm <= 0.0) throw RecipeError(fmt::format("{}: \"bpm\" must be above 0", where));
  if (!j.contains("tracks") || !j["tracks"].is_array()) {
    throw RecipeError(fmt::format("{}: \"tracks\" must be a list", where));
  }
  for (std::size_t i = 0; i < j["tracks"].size(); ++i) {
    const json& t = j["tracks"][i];
    const std::string at = fmt::format("{} track {}", where, i + 1);
    checkKeys(t, {"instrument", "notes", "gain", "pan", "transpose", "legato", "comment"}, at);
    Track track;
    track.instrument = t.value("instrument", "");
    // The renderer fetches the instrument with at(), which would throw std::out_of_range for an
    // unknown name.
    if (!file.instruments.contains(track.instrument)) {
      throw RecipeError(fmt::format("{}: unknown instrument \"{}\"", at, track.instrument));
    }
    track.notes = t.value("notes", "");
    const ParsedTrack parsed = parseTrack(track.notes);
    if (!parsed.error.empty()) throw RecipeError(fmt::format("{}: notes: {}", at, parsed.error));
    // In a loop each track must fill the whole length: notes lasting 7.5 beats in a loop of 8 are
    // refused. The tolerance is there because lengths such as 0.1 are not exact in binary, and ten
    // of them do not add up to exactly 1.
    if (score.loop && score.beats > 0.0 && std::abs(parsed.lengthBeats - score.beats) > 1e-6) {
      throw RecipeError(
          fmt::format("{}: the notes last {} beats, the loop {}", at, parsed.lengthBeats, score.beats));
    }
    track.gain = number(t, "gain", track.gain, at);
    track.pan = number(t, "pan", track.pan, at);
    track.transpose = number(t, "transpose", track.transpose, at);
    track.legato = number(t, "legato", track.legato, at);
    score.tracks.push_back(track);
  }
  // The length check above is skipped when "beats" is 0, so a loop without a length has to be
  // caught here.
  if (score.loop && score.beats <= 0.0) throw RecipeError(fmt::format("{}: a loop needs \"beats\"", where));
  return score;
}

// The search resumes behind the inserted text, so a replacement that contains the pattern is not
// replaced again. The pattern must not be empty, as it would match at each position without end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size())) {
    text.replace(pos, from.size(), to);
  }
  return text;
}

}  // namespace

RecipeFile readRecipes(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw RecipeError(fmt::format("{}: cannot open the file", path));
  json root;
  try {
    root = json::parse(in, nullptr, true, true);
  } catch (const json::parse_error& e) {
    throw RecipeError(fmt::format("{}: not valid JSON: {}", path, e.what()));
  }
  checkKeys(root, {"sampleRate", "instruments", "sounds", "comment"}, path);
  RecipeFile file;
  file.sampleRate = number(root, "sampleRate", file.sampleRate, path);
  if (root.contains("instruments")) {
    for (const auto& [name, layers] : root["instruments"].items()) {
      file.instruments[name] = readLayers(layers, fmt::format("{}: instrument \"{}\"", path, name));
    }
  }
  if (!root.contains("sounds") || !root["sounds"].is_array()) {
    throw RecipeError(fmt::format("{}: \"sounds\" must be a list", path));
  }
  // Holds the final names, after a series has been spread out, so a member can also clash with an
  // ordinary sound.
  std::set<std::string> seen;
  for (const json& s : root["sounds"]) {
    // An entry that is not an object gets an empty name here, so that checkKeys below can report
    // it.
    const std::string name = s.is_object() ? s.value("name", "") : "";
    const std::string where = fmt::format("{}: sound \"{}\"", path, name);
    checkKeys(s, {"name", "file", "format", "stereo", "peak", "layers", "score", "echo", "series", "comment"},
              where);
    if (name.empty() || !s.contains("file"))
      throw RecipeError(fmt::format("{}: needs \"name\" and \"file\"", where));
    Recipe recipe;
    recipe.name = name;
    recipe.file = s["file"].get<std::string>();
    recipe.format = s.value("format", "wav");
    if (recipe.format != "wav" && recipe.format != "ogg") {
      throw RecipeError(fmt::format("{}: \"format\" must be \"wav\" or \"ogg\"", where));
    }
    recipe.stereo = s.value("stereo", false);
    recipe.peak = number(s, "peak", recipe.peak, where);
    // The renderer scales the loudest sample to this value: 0 would silence the sound, and more
    // than 1 would be clipped on writing.
    if (recipe.peak <= 0.0 || recipe.peak > 1.0)
      throw RecipeError(fmt::format("{}: \"peak\" must be in (0, 1]", where));
    if (s.contains("layers")) recipe.layers = readLayers(s["layers"], where);
    if (s.contains("score")) {
      recipe.hasScore = true;
      recipe.score = readScore(s["score"], file, where + " score");
    }
    // readLayers refuses an empty list, so no layers at this point means that the key was absent.
    if (recipe.layers.empty() && !recipe.hasScore) {
      throw RecipeError(fmt::format("{}: needs \"layers\" or a \"score\"", where));
    }
    if (s.contains("echo")) {
      const std::string at = where + " echo";
      checkKeys(s["echo"], {"delay", "feedback", "mix"}, at);
      recipe.echo.delayMs = number(s["echo"], "delay", 0.0, at);
      recipe.echo.feedback = number(s["echo"], "feedback", 0.0, at);
      recipe.echo.mix = number(s["echo"], "mix", 0.0, at);
      // The renderer adds room for the repeats to fade to a thousandth, which takes log(0.001) /
      // log(feedback) of them: about 10 at 0.5 and 135 at 0.95. At 1 they would never fade.
      if (recipe.echo.feedback < 0.0 || recipe.echo.feedback >= 0.95) {
        throw RecipeError(fmt::format("{}: \"feedback\" must be in [0, 0.95)", at));
      }
    }
    std::vector<Recipe> members;
    if (s.contains("series")) {
      const std::string at = where + " series";
      checkKeys(s["series"], {"semitones"}, at);
      const json& steps = s["series"].value("semitones", json::array());
      if (!steps.is_array() || steps.empty())
        throw RecipeError(fmt::format("{}: \"semitones\" must be a list", at));
      // Each step copies the finished recipe and changes its name, file and transpose. With the
      // name "step{n}" and semitones [0, 2, 4] the result is step1, step2 and step3, raised by 0,
      // 2 and 4. A name without "{n}" gives equal members, and the second one then fails the check
      // for repeated names.
      for (std::size_t i = 0; i < steps.size(); ++i) {
        Recipe member = recipe;
        const std::string n = std::to_string(i + 1);
        member.name = replaceAll(recipe.name, "{n}", n);
        member.file = replaceAll(recipe.file, "{n}", n);
        member.transpose = steps[i].get<double>();
        members.push_back(member);
      }
    } else {
      members.push_back(recipe);
    }
    for (auto& member : members) {
      if (!seen.insert(member.name).second) {
        throw RecipeError(fmt::format("{}: \"{}\" is given twice", path, member.name));
      }
      file.sounds.push_back(std::move(member));
    }
  }
  return file;
}

}  // namespace hv::sfx
