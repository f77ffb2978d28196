#include "platform/sdl/sdl_picture_loader.h"

#include <png.h>
#include <sys/mman.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/display/resources.h"

namespace hv {
namespace {

// libpng reports a fault by a long jump back into the function that set it up: the reader keeps
// only plain data, and every call that can fail sits in a function of its own with its own setjmp.
struct PngReader {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  bool notPng = false;  // the file does not start as a PNG does
  char error[256] = {};
};

void onPngError(png_structp png, png_const_charp message) {
  auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
  std::snprintf(reader->error, sizeof reader->error, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Opens the file and reads its header, set to give RGBA rows of 8 bits a channel (all passes of
// an interlaced picture at once when `whole`; else `interlaced` says it is one).
bool pngBegin(PngReader& r, const char* path, bool whole, int& width, int& height, bool& interlaced) {
  r.file = std::fopen(path, "rb");
  if (!r.file) {
    std::snprintf(r.error, sizeof r.error, "cannot open it: %s", std::strerror(errno));
    return false;
  }
  unsigned char signature[8];
  if (std::fread(signature, 1, 8, r.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
    r.notPng = true;
    std::snprintf(r.error, sizeof r.error, "not a PNG file");
    return false;
  }
  r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, onPngError, onPngWarning);
  if (!r.png) return false;
  r.info = png_create_info_struct(r.png);
  if (!r.info) return false;
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_init_io(r.png, r.file);
  png_set_sig_bytes(r.png, 8);
  png_set_user_limits(r.png, png_uint_32(kMaxImageSide), png_uint_32(kMaxImageSide));
  // Texts, colour profiles and the like are not used: they are skipped unread, so that a chunk
  // claiming gigabytes does not have them allocated (libpng takes such a text chunk's length on trust).
  static const png_byte kUnread[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf\0pCAL\0sCAL";
  png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, kUnread, int(sizeof kUnread / 5));
  png_read_info(r.png, r.info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(r.png, r.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
  if (static_cast<long long>(w) * h > kMaxImagePixels) {
    std::snprintf(r.error, sizeof r.error, "its %u x %u pixels are more than the game loads", unsigned(w),
                  unsigned(h));
    return false;
  }
  png_set_expand(r.png);  // palette and low grey depths to 8 bits, transparency to alpha
  png_set_strip_16(r.png);
  png_set_gray_to_rgb(r.png);
  png_set_add_alpha(r.png, 0xff, PNG_FILLER_AFTER);  // only where there is no alpha
  if (whole) png_set_interlace_handling(r.png);
  png_read_update_info(r.png, r.info);
  if (png_get_rowbytes(r.png, r.info) != std::size_t(w) * 4) {
    std::snprintf(r.error, sizeof r.error, "its rows do not come out as RGBA");
    return false;
  }
  width = int(w);
  height = int(h);
  interlaced = interlace != PNG_INTERLACE_NONE;
  return true;
}

bool pngRows(PngReader& r, std::uint8_t* rgba, int rows, int width) {
  png_bytep pointers[SdlPictureLoader::kStripRows];
  for (int i = 0; i < rows; ++i) pointers[i] = rgba + std::size_t(i) * std::size_t(width) * 4;
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_rows(r.png, pointers, nullptr, png_uint_32(rows));
  return true;
}

bool pngImage(PngReader& r, SDL_Surface* surface) {
  std::vector<png_bytep> rows(std::size_t(surface->h));
  for (int y = 0; y < surface->h; ++y)
    rows[std::size_t(y)] = static_cast<png_bytep>(surface->pixels) + y * surface->pitch;
  png_bytepp pointers = rows.data();
  if (setjmp(png_jmpbuf(r.png))) return false;
  png_read_image(r.png, pointers);
  return true;
}

void pngEnd(PngReader& r) {
  if (r.png) png_destroy_read_struct(&r.png, r.info ? &r.info : nullptr, nullptr);
  if (r.file) std::fclose(r.file);
  r.file = nullptr;
}

// A friend's picture is a few kilobytes; a JPEG of the most pixels the game loads fits well within.
constexpr long long kMaxJpegBytes = 64LL << 20;

// The whole file, or an empty vector and `error` saying why.
std::vector<unsigned char> readWhole(const std::string& path, std::string& error) {
  std::vector<unsigned char> bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = std::string("cannot open it: ") + std::strerror(errno);
    return bytes;
  }
  long long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    error = std::string("cannot read it: ") + std::strerror(errno);
  } else if (size > kMaxJpegBytes) {
    error = "its " + std::to_string(size) + " bytes are more than the game reads for a picture";
  } else {
    bytes.resize(std::size_t(size));
    if (size > 0 && std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      error = "cannot read it: it ended early";
      bytes.clear();
    }
  }
  std::fclose(f);
  return bytes;
}

// Decodes a JPEG whole into a new RGBA32 surface; null, with `error` saying why, when it cannot.
SDL_Surface* decodeJpeg(const std::string& path, std::string& error) {
  const std::vector<unsigned char> bytes = readWhole(path, error);
  if (bytes.empty()) {
    if (error.empty()) error = "it is empty";
    return nullptr;
  }
  tjhandle tj = tjInitDecompress();
  if (!tj) {
    error = std::string("the JPEG decoder cannot start: ") + tjGetErrorStr2(nullptr);
    return nullptr;
  }
  SDL_Surface* surface = nullptr;
  int width = 0, height = 0, subsampling = 0, colours = 0;
  if (tjDecompressHeader3(tj, bytes.data(), static_cast<unsigned long>(bytes.size()), &width, &height,
                          &subsampling, &colours) != 0) {
    error = std::string("it is not a JPEG picture: ") + tjGetErrorStr2(tj);
  } else if (width < 1 || height < 1) {
    // A file cut short before its frame, or one of tables only: the decoder finds no fault in it.
    error = "it is not a JPEG picture: its header gives no size";
  } else if (width > kMaxImageSide || height > kMaxImageSide ||
             static_cast<long long>(width) * height > kMaxImagePixels) {
    error = "its " + std::to_string(width) + " x " + std::to_string(height) +
            " pixels are more than the game loads";
  } else if (!(surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32))) {
    error = SDL_GetError();
  } else {
    // Printing inks have no conversion to RGB in the decoder: they come as stored and are mixed here.
    const bool inks = colours == TJCS_CMYK || colours == TJCS_YCCK;
    // A progressive file's scans are bounded, so that a crafted one cannot keep the decoder busy.
    // A warning (a file cut short, a damaged stretch) leaves the picture shown as far as it goes.
    if (tjDecompress2(tj, bytes.data(), static_cast<unsigned long>(bytes.size()),
                      static_cast<unsigned char*>(surface->pixels), width, surface->pitch, height,
                      inks ? TJPF_CMYK : TJPF_RGBA, TJFLAG_LIMITSCANS) != 0 &&
        tjGetErrorCode(tj) != TJERR_WARNING) {
      error = std::string("it is not a JPEG picture: ") + tjGetErrorStr2(tj);
      SDL_FreeSurface(surface);
      surface = nullptr;
    } else if (inks) {
      // Stored inverted (as Adobe's programs write them): each channel is how much light is left.
      for (int y = 0; y < height; ++y) {
        auto* p = static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < width; ++x, p += 4) {
          const unsigned k = p[3];
          p[0] = std::uint8_t(p[0] * k / 255);
          p[1] = std::uint8_t(p[1] * k / 255);
          p[2] = std::uint8_t(p[2] * k / 255);
          p[3] = 255;
        }
      }
    }
  }
  tjDestroy(tj);
  return surface;
}

}  // namespace

template <class T>
T* SdlPictureLoader::MappedAllocator<T>::allocate(std::size_t n) {
  void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  return static_cast<T*>(p);
}

template <class T>
void SdlPictureLoader::MappedAllocator<T>::deallocate(T* p, std::size_t n) {
  munmap(p, n * sizeof(T));
}

template struct SdlPictureLoader::MappedAllocator<std::uint8_t>;

SdlPictureLoader::SdlPictureLoader() = default;

SdlPictureLoader::~SdlPictureLoader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

SdlPictureLoader::Picture SdlPictureLoader::decode(const std::string& path) {
  Picture out;
  PngReader reader;
  int width = 0, height = 0;
  bool interlaced = false;
  if (pngBegin(reader, path.c_str(), true, width, height, interlaced)) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
      out.error = SDL_GetError();
    } else if (!pngImage(reader, surface)) {
      out.error = reader.error;
      SDL_FreeSurface(surface);
    } else {
      out.blocks = std::make_shared<const OpaqueBlocks>(static_cast<const std::uint8_t*>(surface->pixels),
                                                        surface->w, surface->h, surface->pitch);
      out.surface = surface;
    }
    pngEnd(reader);
    return out;
  }
  pngEnd(reader);
  if (!reader.notPng) {
    out.error = reader.error[0] ? reader.error : "it cannot be read as a PNG";
    return out;
  }
  // The only other pictures the game meets are JPEG friends' pictures; nothing else is read.
  unsigned char head[3] = {};
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    if (std::fread(head, 1, 3, f) != 3) head[0] = 0;
    std::fclose(f);
  }
  if (head[0] != 0xFF || head[1] != 0xD8 || head[2] != 0xFF) {
    out.error = "it is neither a PNG nor a JPEG picture";
    return out;
  }
  SDL_Surface* rgba = decodeJpeg(path, out.error);
  if (!rgba) return out;
  out.blocks = std::make_shared<const OpaqueBlocks>(static_cast<const std::uint8_t*>(rgba->pixels), rgba->w,
                                                    rgba->h, rgba->pitch);
  out.surface = rgba;
  return out;
}

void SdlPictureLoader::prefetch(const std::vector<std::string>& paths) {
  std::unique_lock lock(mutex_);
  for (const auto& path : paths) {
    if (path.empty() || streams_.count(path)) continue;
    if (std::find(queue_.begin(), queue_.end(), path) != queue_.end()) continue;
    queue_.push_back(path);
  }
  if (running_ || queue_.empty()) return;
  // A worker that ran out of files has left its loop; it takes the lock no more.
  if (worker_.joinable()) worker_.join();
  running_ = true;
  worker_ = std::thread([this] { work(); });
}

void SdlPictureLoader::unqueue(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::lock_guard lock(mutex_);
  std::erase_if(queue_, [&](const std::string& queued) {
    return std::find(paths.begin(), paths.end(), queued) != paths.end();
  });
  changed_.notify_all();  // a takeStrips waiting for one of them to begin
}

void SdlPictureLoader::work() {
  std::unique_lock lock(mutex_);
  while (!stop_ && !queue_.empty()) {
    const std::string path = queue_.front();
    queue_.pop_front();
    streams_[path] = Stream{};
    changed_.notify_all();
    lock.unlock();
    decodeInStrips(path);
    lock.lock();
  }
  running_ = false;
  changed_.notify_all();
  lock.unlock();
  // SDL keeps a failed decode's error message per thread; a thread SDL did not start frees it so.
  SDL_TLSCleanup();
}

bool SdlPictureLoader::hand(const std::string& path, Strip strip) {
  std::unique_lock lock(mutex_);
  Stream& s = streams_[path];
  const std::size_t bytes = strip.rgba.size();
  // One strip always fits, however large: a picture that could not be decoded in strips is one.
  changed_.wait(lock,
                [&] { return stop_ || s.waitingBytes == 0 || s.waitingBytes + bytes <= kMaxWaitingBytes; });
  if (stop_) return false;
  s.waitingBytes += bytes;
  s.waiting.push_back(std::move(strip));
  changed_.notify_all();
  return true;
}

void SdlPictureLoader::decodeInStrips(const std::string& path) {
  const auto finish = [&](std::string error, std::shared_ptr<const OpaqueBlocks> blocks) {
    std::lock_guard lock(mutex_);
    Stream& s = streams_[path];
    s.finished = true;
    s.error = std::move(error);
    s.blocks = std::move(blocks);
    changed_.notify_all();
  };
  PngReader reader;
  int width = 0, height = 0;
  bool interlaced = false;
  const bool begun = pngBegin(reader, path.c_str(), false, width, height, interlaced);
  if (!begun && !reader.notPng) {
    pngEnd(reader);
    finish(reader.error[0] ? reader.error : "it cannot be read as a PNG", nullptr);
    return;
  }
  if (!begun || interlaced) {
    pngEnd(reader);
    // Not a PNG that can be read row by row (interlaced, or another format): decoded whole and
    // handed over as one strip.
    Picture whole = decode(path);
    if (!whole.surface) {
      finish(whole.error.empty() ? std::string(reader.error) : whole.error, nullptr);
      return;
    }
    Strip strip{0, whole.surface->h, {}};
    strip.rgba.resize(std::size_t(whole.surface->w) * std::size_t(whole.surface->h) * 4);
    for (int y = 0; y < whole.surface->h; ++y) {
      std::memcpy(strip.rgba.data() + std::size_t(y) * std::size_t(whole.surface->w) * 4,
                  static_cast<const std::uint8_t*>(whole.surface->pixels) + y * whole.surface->pitch,
                  std::size_t(whole.surface->w) * 4);
    }
    {
      std::lock_guard lock(mutex_);
      streams_[path].width = whole.surface->w;
      streams_[path].height = whole.surface->h;
    }
    SDL_FreeSurface(whole.surface);
    if (hand(path, std::move(strip))) finish({}, whole.blocks);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    streams_[path].width = width;
    streams_[path].height = height;
  }
  auto blocks = std::make_shared<OpaqueBlocks>(width, height);
  for (int y = 0; y < height; y += kStripRows) {
    Strip strip{y, std::min(kStripRows, height - y), {}};
    strip.rgba.resize(std::size_t(width) * std::size_t(strip.rows) * 4);
    if (!pngRows(reader, strip.rgba.data(), strip.rows, width)) {
      pngEnd(reader);
      finish(reader.error, nullptr);
      return;
    }
    blocks->addRows(strip.rgba.data(), y, strip.rows, width * 4);
    if (!hand(path, std::move(strip))) {
      pngEnd(reader);
      return;
    }
  }
  pngEnd(reader);
  finish({}, std::move(blocks));
}

std::vector<std::string> SdlPictureLoader::begun() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [path, stream] : streams_) out.push_back(path);
  return out;
}

bool SdlPictureLoader::hasBegun(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return streams_.count(path) != 0;
}

bool SdlPictureLoader::isQueued(const std::string& path) const {
  std::lock_guard lock(mutex_);
  return std::find(queue_.begin(), queue_.end(), path) != queue_.end();
}

bool SdlPictureLoader::ready(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = streams_.find(path);
  return it != streams_.end() && (!it->second.waiting.empty() || it->second.finished);
}

SdlPictureLoader::Strips SdlPictureLoader::takeStrips(const std::string& path, bool wait, std::size_t most) {
  std::unique_lock lock(mutex_);
  Strips out;
  auto it = streams_.find(path);
  const auto queued = [&] { return std::find(queue_.begin(), queue_.end(), path) != queue_.end(); };
  if (it == streams_.end() && queued()) {
    // Next in line for the worker: nothing yet, or wait for it to begin.
    if (!wait) return out;
    changed_.wait(lock, [&] { return stop_ || streams_.count(path) || !queued(); });
    it = streams_.find(path);
  }
  if (it == streams_.end()) {
    out.finished = true;
    out.error = "it is not being decoded";
    return out;
  }
  Stream& s = it->second;
  if (wait) changed_.wait(lock, [&] { return stop_ || !s.waiting.empty() || s.finished; });
  out.width = s.width;
  out.height = s.height;
  while (!s.waiting.empty() && out.strips.size() < most) {
    s.waitingBytes -= s.waiting.front().rgba.size();
    out.strips.push_back(std::move(s.waiting.front()));
    s.waiting.pop_front();
  }
  if ((s.finished && s.waiting.empty()) || stop_) {
    out.finished = true;
    out.error = stop_ && !s.finished ? "the loader stopped" : s.error;
    out.blocks = s.blocks;
    streams_.erase(it);
  }
  changed_.notify_all();  // the worker may be waiting for room
  return out;
}

SdlPictureLoader::Picture SdlPictureLoader::load(const std::string& path) {
  {
    std::unique_lock lock(mutex_);
    if (auto q = std::find(queue_.begin(), queue_.end(), path); q != queue_.end()) {
      // Not started yet: decoding it here is sooner than waiting behind the worker's file.
      queue_.erase(q);
    } else if (!streams_.count(path)) {
      lock.unlock();
      return decode(path);
    } else {
      lock.unlock();
      // Begun by the worker: its strips make the picture.
      Picture out;
      for (;;) {
        Strips part = takeStrips(path, true);
        if (!out.surface && part.width > 0 && part.height > 0) {
          out.surface =
              SDL_CreateRGBSurfaceWithFormat(0, part.width, part.height, 32, SDL_PIXELFORMAT_RGBA32);
          if (!out.surface) out.error = SDL_GetError();
        }
        for (const Strip& strip : part.strips) {
          if (!out.surface) break;
          for (int row = 0; row < strip.rows; ++row) {
            std::memcpy(
                static_cast<std::uint8_t*>(out.surface->pixels) + (strip.y + row) * out.surface->pitch,
                strip.rgba.data() + std::size_t(row) * std::size_t(part.width) * 4,
                std::size_t(part.width) * 4);
          }
        }
        if (!part.finished) continue;
        if (!part.error.empty() || !out.surface) {
          SDL_FreeSurface(out.surface);
          out.surface = nullptr;
          if (!part.error.empty()) out.error = part.error;
        } else {
          out.blocks = part.blocks;
        }
        return out;
      }
    }
  }
  return decode(path);
}

bool SdlPictureLoader::busy() const {
  std::lock_guard lock(mutex_);
  return !queue_.empty() || !streams_.empty();
}

}  // namespace hv
