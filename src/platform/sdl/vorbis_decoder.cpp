/*
 * Opens Ogg Vorbis data from memory or from a file in two stages. The first two packets are joined
 * from the start of the data and their lengths checked; only when they hold does stb_vorbis get
 * the data. It is then tried with memory blocks of growing size until one is large enough. A
 * failure returns null with a text in `why`; a success leaves `why` untouched.
 */
#include "platform/sdl/vorbis_decoder.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace hv {
namespace {

std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
         std::uint32_t(p[3]) << 24;
}

// The first `count` packets of an Ogg stream, joined from the pages' segments in file order (as
// stb_vorbis reads them); fewer when the bytes end first.
std::vector<std::vector<std::uint8_t>> firstPackets(std::span<const std::uint8_t> bytes, std::size_t count) {
  // The last entry is the packet still being joined, kept from page to page, so `count` whole
  // packets are there once the size passes `count`.
  std::vector<std::vector<std::uint8_t>> packets(1);
  std::size_t at = 0;
  while (packets.size() <= count && at + 27 <= bytes.size()) {
    if (std::memcmp(bytes.data() + at, "OggS", 4) != 0) break;
    const std::size_t segments = bytes[at + 26];
    const std::size_t table = at + 27;
    if (table + segments > bytes.size()) break;
    std::size_t data = table + segments;
    for (std::size_t s = 0; s < segments && packets.size() <= count; ++s) {
      const std::size_t lace = bytes[table + s];
      if (data + lace > bytes.size()) return {packets.begin(), packets.end() - 1};
      packets.back().insert(packets.back().end(), bytes.begin() + std::ptrdiff_t(data),
                            bytes.begin() + std::ptrdiff_t(data + lace));
      data += lace;
      // A segment of 255 bytes means the packet goes on, and a shorter one ends it: 600 bytes come
      // as 255, 255, 90, and 510 bytes as 255, 255, 0.
      if (lace < 255) packets.emplace_back();
    }
    at = table + segments;
    for (std::size_t s = 0; s < segments; ++s) at += bytes[table + s];
  }
  packets.pop_back();  // the one being joined
  if (packets.size() > count) packets.resize(count);
  return packets;
}

}  // namespace

std::string VorbisDecoder::checkHeaders(std::span<const std::uint8_t> head) {
  const auto packets = firstPackets(head, 2);
  if (packets.size() < 2) return "its Vorbis headers are cut short";
  const auto& id = packets[0];
  if (id.size() < 30 || id[0] != 1 || std::memcmp(id.data() + 1, "vorbis", 6) != 0) {
    return "its first packet is no Vorbis identification header";
  }
  const auto& comment = packets[1];
  if (comment.size() < 7 || comment[0] != 3 || std::memcmp(comment.data() + 1, "vorbis", 6) != 0) {
    return "its second packet is no Vorbis comment header";
  }
  // Each length must fit in what is left of the packet.
  std::size_t at = 7;
  // Moves `at` past the length it reads, so the checks below compare with what follows. `at` never
  // passes the packet's end, which keeps the unsigned subtractions from wrapping.
  auto length = [&](std::uint32_t& value) {
    if (at + 4 > comment.size()) return false;
    value = le32(comment.data() + at);
    at += 4;
    return true;
  };
  std::uint32_t vendor = 0, comments = 0;
  if (!length(vendor) || vendor > comment.size() - at) return "its comment header claims more than it holds";
  at += vendor;
  // Each comment takes at least its own 4-byte length, which bounds the count before the loop. In
  // a packet of 20 bytes with a vendor text of 5, `at` is 7 + 4 + 5 + 4 = 20, so only a count of 0
  // passes.
  if (!length(comments) || comments > (comment.size() - at) / 4)
    return "its comment header claims more than it holds";
  for (std::uint32_t i = 0; i < comments; ++i) {
    std::uint32_t n = 0;
    if (!length(n) || n > comment.size() - at) return "its comment header claims more than it holds";
    at += n;
  }
  return {};
}

template <typename Opener>
std::unique_ptr<VorbisDecoder> VorbisDecoder::openWith(Opener opener, std::string& why) {
  // Most streams open in the first block; a larger one is tried only when stb_vorbis asks for it.
  int error = 0;
  for (std::size_t bytes = 256u << 10; bytes <= kMostBytes; bytes *= 2) {
    std::unique_ptr<VorbisDecoder> decoder(new VorbisDecoder());
    // Elements of max_align_t align the block for whatever stb_vorbis places in it.
    decoder->arena_.resize(bytes / sizeof(std::max_align_t));
    const stb_vorbis_alloc block{.alloc_buffer = reinterpret_cast<char*>(decoder->arena_.data()),
                                 .alloc_buffer_length_in_bytes = static_cast<int>(bytes)};
    error = 0;
    decoder->decoder_ = opener(&block, &error);
    if (decoder->decoder_) return decoder;
    if (error != VORBIS_outofmem) break;
  }
  // Still out of memory here means that all six sizes, from 256 KB doubled up to 8 MB, were too
  // small.
  why = error == VORBIS_outofmem ? "its decoder would need more than 8 MB"
                                 : "not an Ogg Vorbis file (stb_vorbis error " + std::to_string(error) + ")";
  return nullptr;
}

std::unique_ptr<VorbisDecoder> VorbisDecoder::open(std::span<const std::uint8_t> bytes, std::string& why) {
  if (auto wrong = checkHeaders(bytes.first(std::min(bytes.size(), kHeadBytes))); !wrong.empty()) {
    why = "not an Ogg Vorbis file we open: " + wrong;
    return nullptr;
  }
  return openWith(
      [&](const stb_vorbis_alloc* block, int* code) {
        return stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), code, block);
      },
      why);
}

std::unique_ptr<VorbisDecoder> VorbisDecoder::open(const std::filesystem::path& file, std::string& why) {
  std::vector<std::uint8_t> head(kHeadBytes);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    why = "not an Ogg Vorbis file: it cannot be read";
    return nullptr;
  }
  // A file shorter than the head sets the stream's fail state, which is no error here: gcount()
  // tells how much arrived.
  in.read(reinterpret_cast<char*>(head.data()), std::streamsize(head.size()));
  head.resize(std::size_t(in.gcount()));
  if (auto wrong = checkHeaders(head); !wrong.empty()) {
    why = "not an Ogg Vorbis file we open: " + wrong;
    return nullptr;
  }
  return openWith([&](const stb_vorbis_alloc* block,
                      int* code) { return stb_vorbis_open_filename(file.string().c_str(), code, block); },
                  why);
}

// Runs before arena_ is freed, since the decoder lives inside it. A failed try has no decoder to
// close.
VorbisDecoder::~VorbisDecoder() {
  if (decoder_) stb_vorbis_close(decoder_);
}

}  // namespace hv
