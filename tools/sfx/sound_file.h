#pragma once
// Writes a rendered sound as 16-bit WAV or Ogg Vorbis through libsndfile.
#include <string>

#include "stereo_buffer.h"

namespace hv::sfx {

// Writes mono (the mean of both sides) unless `stereo`; returns an error text, empty on success.
std::string writeSoundFile(const std::string& path, const std::string& format, const StereoBuffer& buffer,
                           bool stereo, int sampleRate);

}  // namespace hv::sfx
