/*
 * Converts a StereoBuffer to interleaved or mono samples and writes them in one call through
 * libsndfile, returning failures as text instead of throwing.
 */
#include "sound_file.h"

#include <fmt/format.h>
#include <sndfile.h>

#include <algorithm>
#include <vector>

namespace hv::sfx {

std::string writeSoundFile(const std::string& path, const std::string& format, const StereoBuffer& buffer,
                           bool stereo, int sampleRate) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = stereo ? 2 : 1;
  info.format = format == "ogg" ? (SF_FORMAT_OGG | SF_FORMAT_VORBIS) : (SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  // With no handle to ask, a null argument makes libsndfile report the error of the failed open.
  if (!file) return fmt::format("{}: cannot write: {}", path, sf_strerror(nullptr));
  if (format == "ogg") {
    double quality = 0.5;
    // The quality has to be set before the first samples are written.
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  }
  const std::size_t frames = buffer.frames();
  std::vector<float> interleaved(frames * info.channels);
  for (std::size_t i = 0; i < frames; ++i) {
    // Clamping keeps samples beyond full scale from wrapping round in the 16-bit conversion.
    const float l = std::clamp(buffer.left()[i], -1.0f, 1.0f);
    const float r = std::clamp(buffer.right()[i], -1.0f, 1.0f);
    if (stereo) {
      interleaved[2 * i] = l;
      interleaved[2 * i + 1] = r;
    } else {
      interleaved[i] = 0.5f * (l + r);
    }
  }
  const sf_count_t written = sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
  const int closed = sf_close(file);
  // Closing can still write buffered data, so its result counts as well as the number of frames.
  if (written != static_cast<sf_count_t>(frames) || closed != 0) {
    return fmt::format("{}: write failed after {} of {} frames", path, written, frames);
  }
  return {};
}

}  // namespace hv::sfx
