/*
 * Reads a note name from left to right as letter, accidentals and octave, turns it into a MIDI
 * note number and that into a frequency; text that breaks the pattern yields nothing.
 */
#include "note_name.h"

#include <cctype>
#include <cmath>

namespace hv::sfx {

std::optional<double> noteFrequency(std::string_view name) {
  if (name.size() < 2) return std::nullopt;
  // Counted from C, where the octave number changes.
  static constexpr int kSemitoneOfLetter[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = kSemitoneOfLetter[letter - 'A'];
  std::size_t pos = 1;
  while (pos < name.size() && (name[pos] == '#' || name[pos] == 'b')) {
    semitone += name[pos] == '#' ? 1 : -1;
    ++pos;
  }
  if (pos >= name.size()) return std::nullopt;
  int octave = 0;
  bool negative = false;
  if (name[pos] == '-') {
    negative = true;
    ++pos;
  }
  if (pos >= name.size()) return std::nullopt;
  for (; pos < name.size(); ++pos) {
    if (!std::isdigit(static_cast<unsigned char>(name[pos]))) return std::nullopt;
    octave = octave * 10 + (name[pos] - '0');
  }
  if (negative) octave = -octave;
  // "Bb3" has semitone 11 - 1 = 10, so the number is 4 * 12 + 10 = 58, eleven below A4: about
  // 233.1 Hz.
  const int midi = (octave + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace hv::sfx
