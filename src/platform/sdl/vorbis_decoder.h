#pragma once
// An stb_vorbis decoder whose memory is one block of ours, opened only on headers that hold what
// they claim. stb_vorbis, left to malloc, loses what it took when a broken file fails to open, and
// it trusts the lengths in the comment header (a length near 4 GB makes it write outside its
// memory). In our block nothing is lost and no file makes a decoder take more than kMostBytes;
// the comment header is checked before stb_vorbis reads it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct stb_vorbis;

namespace hv {

class VorbisDecoder {
 public:
  static constexpr std::size_t kMostBytes = 8u << 20;
  // The identification and comment headers must lie within the first this many bytes.
  static constexpr std::size_t kHeadBytes = 256u << 10;

  // None, with a text saying why, when the bytes or the file hold no Ogg Vorbis stream we open.
  // Bytes opened must outlive the decoder.
  static std::unique_ptr<VorbisDecoder> open(std::span<const std::uint8_t> bytes, std::string& why);
  static std::unique_ptr<VorbisDecoder> open(const std::filesystem::path& file, std::string& why);
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  stb_vorbis* get() const { return decoder_; }

  // Empty when the first two packets are a Vorbis identification and a comment header whose
  // lengths fit; else what is wrong.
  static std::string checkHeaders(std::span<const std::uint8_t> head);

 private:
  VorbisDecoder() = default;
  template <typename Opener>
  static std::unique_ptr<VorbisDecoder> openWith(Opener opener, std::string& why);

  std::vector<std::max_align_t> arena_;
  stb_vorbis* decoder_ = nullptr;
};

}  // namespace hv
