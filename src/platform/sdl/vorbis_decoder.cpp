#include "platform/sdl/vorbis_decoder.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace hv {

template <typename Opener>
std::unique_ptr<VorbisDecoder> VorbisDecoder::openWith(Opener opener, int& error) {
  // Most streams open in the first block; a larger one is tried only when stb_vorbis asks for it.
  for (std::size_t bytes = 256u << 10; bytes <= kMostBytes; bytes *= 2) {
    std::unique_ptr<VorbisDecoder> decoder(new VorbisDecoder());
    decoder->arena_.resize(bytes / sizeof(std::max_align_t));
    const stb_vorbis_alloc block{.alloc_buffer = reinterpret_cast<char*>(decoder->arena_.data()),
                                 .alloc_buffer_length_in_bytes = static_cast<int>(bytes)};
    error = 0;
    decoder->decoder_ = opener(&block, &error);
    if (decoder->decoder_) return decoder;
    if (error != VORBIS_outofmem) return nullptr;
  }
  return nullptr;
}

std::unique_ptr<VorbisDecoder> VorbisDecoder::open(std::span<const std::uint8_t> bytes, int& error) {
  return openWith(
      [&](const stb_vorbis_alloc* block, int* code) {
        return stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), code, block);
      },
      error);
}

std::unique_ptr<VorbisDecoder> VorbisDecoder::open(const std::filesystem::path& file, int& error) {
  return openWith(
      [&](const stb_vorbis_alloc* block, int* code) {
        return stb_vorbis_open_filename(file.string().c_str(), code, block);
      },
      error);
}

VorbisDecoder::~VorbisDecoder() {
  if (decoder_) stb_vorbis_close(decoder_);
}

}  // namespace hv
