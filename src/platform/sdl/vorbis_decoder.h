#pragma once
// An stb_vorbis decoder whose memory is one block of ours. stb_vorbis, left to malloc, loses what
// it took when a broken file fails to open; in our block nothing is lost, and no file can make a
// decoder take more than kMostBytes.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

struct stb_vorbis;

namespace hv {

class VorbisDecoder {
 public:
  static constexpr std::size_t kMostBytes = 8u << 20;

  // None when the bytes or the file are no Ogg Vorbis stream; `error` is stb_vorbis's code.
  // Bytes opened must outlive the decoder.
  static std::unique_ptr<VorbisDecoder> open(std::span<const std::uint8_t> bytes, int& error);
  static std::unique_ptr<VorbisDecoder> open(const std::filesystem::path& file, int& error);
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  stb_vorbis* get() const { return decoder_; }

 private:
  VorbisDecoder() = default;
  template <typename Opener>
  static std::unique_ptr<VorbisDecoder> openWith(Opener opener, int& error);

  std::vector<std::max_align_t> arena_;
  stb_vorbis* decoder_ = nullptr;
};

}  // namespace hv
