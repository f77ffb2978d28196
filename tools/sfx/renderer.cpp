/*
 * Mixes a recipe into one stereo buffer, with the score first, then the free layers, echo, mono
 * mix, peak scaling and tail trimming. The order matters, because each step works on the level or
 * length left by the one before. A loop must keep exactly loopFrames frames, so its overhang is
 * folded back to the start and it skips the trimming, while a one-shot sound grows as needed.
 * Renderer keeps a reference to the RecipeFile, which must outlive it.
 */
#include "renderer.h"

#include <cmath>
#include <functional>

#include "score_parser.h"
#include "voice.h"

namespace hv::sfx {

namespace {

// Gives each layer of a note its own noise, derived from the sound's name and its position, so
// that layered noises do not simply double each other. Renaming a sound changes its noise.
std::uint32_t seedOf(const std::string& name, std::size_t salt) {
  return static_cast<std::uint32_t>(std::hash<std::string>{}(name)*2654435761u + salt * 40503u + 1u);
}

// Folds what rings past the end of a loop back onto its start, as it sounds when the loop repeats.
void foldLoop(StereoBuffer& buffer, std::size_t loopFrames) {
  // The modulo also handles a tail longer than the loop: with 1000 loop frames, frame 2300 lands
  // on 300.
  for (std::size_t i = loopFrames; i < buffer.frames(); ++i) {
    buffer.left()[i % loopFrames] += buffer.left()[i];
    buffer.right()[i % loopFrames] += buffer.right()[i];
  }
  buffer.resize(loopFrames);
  buffer.left().resize(loopFrames);
  buffer.right().resize(loopFrames);
}

}  // namespace

std::size_t Renderer::framesOf(double ms) const {
  return static_cast<std::size_t>(std::llround(ms * file_.sampleRate / 1000.0));
}

// Adds the notes of all tracks to `out`, growing it as needed, and sets `loopFrames` to the length
// of the score. Notes may ring beyond that length.
std::size_t Renderer::renderScore(const Recipe& recipe, StereoBuffer& out, std::size_t& loopFrames) const {
  const Score& score = recipe.score;
  const double beatMs = 60000.0 / score.bpm;
  std::vector<ParsedTrack> parsed;
  double lengthBeats = score.beats;
  for (const Track& track : score.tracks) {
    parsed.push_back(parseTrack(track.notes));
    // Without a given length the longest track decides. At 120 bpm a beat is 500 ms, so 8 beats
    // make 4000 ms.
    if (score.beats <= 0.0) lengthBeats = std::max(lengthBeats, parsed.back().lengthBeats);
  }
  loopFrames = framesOf(lengthBeats * beatMs);
  std::size_t end = 0;
  for (std::size_t t = 0; t < score.tracks.size(); ++t) {
    const Track& track = score.tracks[t];
    const auto& layers = file_.instruments.at(track.instrument);
    {
      for (std::size_t n = 0; n < parsed[t].notes.size(); ++n) {
        const ScoreNote& note = parsed[t].notes[n];
        // Each start is computed from its beat rather than from the previous note, so rounding
        // errors do not add up.
        const std::size_t start = framesOf(note.beat * beatMs);
        for (double freq : note.freqs) {
          NoteOn on{.freq = freq,
                    .gateMs = note.beats * beatMs * track.legato,
                    .velocity = note.velocity * track.gain,
                    .transpose = track.transpose + recipe.transpose,
                    .pan = track.pan};
          for (std::size_t l = 0; l < layers.size(); ++l) {
            Voice voice(file_.sampleRate, seedOf(recipe.name, (t * 7919 + n) * 31 + l));
            // The buffer must grow before the voice renders, because StereoBuffer::add drops
            // frames past the end.
            const std::size_t last = start + voice.lengthFrames(layers[l], on);
            if (last > out.frames()) out.resize(last);
            voice.render(layers[l], on, out, start);
            end = std::max(end, last);
          }
        }
      }
    }
  }
  return end;
}

StereoBuffer Renderer::render(const Recipe& recipe) const {
  StereoBuffer out;
  std::size_t loopFrames = 0;
  const bool loop = recipe.hasScore && recipe.score.loop;
  if (recipe.hasScore) {
    renderScore(recipe, out, loopFrames);
    if (loop) foldLoop(out, loopFrames);
  }
  for (std::size_t l = 0; l < recipe.layers.size(); ++l) {
    Voice voice(file_.sampleRate, seedOf(recipe.name, 100000 + l));
    NoteOn on{.freq = 440.0, .gateMs = 0.0, .velocity = 1.0, .transpose = recipe.transpose, .pan = 0.0};
    const std::size_t last = voice.lengthFrames(recipe.layers[l], on);
    // Layers laid over a loop may not lengthen it; what passes its end is dropped.
    if (!loop && last > out.frames()) out.resize(last);
    voice.render(recipe.layers[l], on, out, 0);
  }
  if (recipe.echo.delayMs > 0.0 && recipe.echo.mix > 0.0) {
    if (loop) {
      // Echo two rounds of the loop and keep the second, whose start hears the end of the first.
      StereoBuffer twice(2 * loopFrames);
      for (std::size_t i = 0; i < 2 * loopFrames; ++i) {
        twice.left()[i] = out.left()[i % loopFrames];
        twice.right()[i] = out.right()[i % loopFrames];
      }
      out = std::move(twice);
    } else {
      // Room for the repeats to die away below -60 dB.
      const double repeats =
          recipe.echo.feedback > 0.0 ? std::log(0.001) / std::log(recipe.echo.feedback) : 1.0;
      out.resize(out.frames() + framesOf(recipe.echo.delayMs * (repeats + 1.0)));
    }
    out.echo(framesOf(recipe.echo.delayMs), static_cast<float>(recipe.echo.feedback),
             static_cast<float>(recipe.echo.mix));
  }
  // Without echo the loop already has its exact length, so the second round is cut out just when
  // the doubled buffer was made.
  if (loop && out.frames() > loopFrames) out = out.slice(loopFrames, loopFrames);
  if (!recipe.stereo) {
    // Normalise what will be written: the mono mix, not the louder of two sides.
    for (std::size_t i = 0; i < out.frames(); ++i) {
      const float mean = 0.5f * (out.left()[i] + out.right()[i]);
      out.left()[i] = mean;
      out.right()[i] = mean;
    }
  }
  const float peak = out.peak();
  // A silent sound has a peak of 0 and is left alone, which avoids a division by zero.
  if (peak > 0.0f) out.scale(static_cast<float>(recipe.peak) / peak);
  // Trimming comes after scaling, so the threshold relates to the final level and not to how loud
  // the layers happened to add up.
  if (!loop) out.trimTail(0.0005f, framesOf(8.0));
  return out;
}

}  // namespace hv::sfx
