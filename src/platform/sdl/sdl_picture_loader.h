#pragma once
// Decodes picture files to RGBA32 pixels, and can decode a list of them ahead of time on a worker
// thread (the big sprite sheets while the launch picture shows). A prefetched picture is handed over
// in strips of rows as they are decoded, so that its pixels are never all in memory beside its
// texture: the worker stops when kMaxWaitingBytes of strips wait to be taken. Textures are made by
// the render thread.
//
//   loader.prefetch({sheetPath});                 // returns at once
//   auto part = loader.takeStrips(sheetPath, wait); // the strips decoded since the last call
//   auto picture = loader.load(otherPath);        // a whole picture, decoded here
#include <SDL.h>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/opaque_blocks.h"

namespace hv {

class SdlPictureLoader {
 public:
  struct Picture {
    SDL_Surface* surface = nullptr;  // RGBA32, owned by whoever took the picture; null on failure
    std::shared_ptr<const OpaqueBlocks> blocks;
    std::string error;  // why there is no surface
  };

  // Memory straight from the system and back to it when freed: a strip decoded on the worker and
  // freed on the render thread would otherwise stay in the worker's malloc arena, a sheet's worth
  // of strips kept for nothing.
  template <class T>
  struct MappedAllocator {
    using value_type = T;
    MappedAllocator() = default;
    template <class U>
    MappedAllocator(const MappedAllocator<U>&) {}
    T* allocate(std::size_t n);
    void deallocate(T* p, std::size_t n);
    template <class U>
    bool operator==(const MappedAllocator<U>&) const {
      return true;
    }
  };
  // Rows `y` to `y + rows` of a picture, RGBA32, tightly packed.
  struct Strip {
    int y = 0, rows = 0;
    std::vector<std::uint8_t, MappedAllocator<std::uint8_t>> rgba;
  };
  // What takeStrips hands over: the strips decoded since the last call, in order.
  struct Strips {
    int width = 0, height = 0;  // 0 until the file's header has been read
    std::vector<Strip> strips;
    bool finished = false;  // nothing more comes: the last strip is here, or the error
    std::string error;      // why the picture is not whole (strips already taken are useless)
    std::shared_ptr<const OpaqueBlocks> blocks;  // with the last strip
  };

  // Rows per strip: 64 rows of a 4096-wide sheet are 1 MB.
  static constexpr int kStripRows = 64;
  static constexpr std::size_t kMaxWaitingBytes = std::size_t(2) << 20;

  SdlPictureLoader();
  // Stops the worker after the strip in hand and frees what nobody took.
  ~SdlPictureLoader();
  SdlPictureLoader(const SdlPictureLoader&) = delete;
  SdlPictureLoader& operator=(const SdlPictureLoader&) = delete;

  // Queues `paths` for the worker thread, in order.
  void prefetch(const std::vector<std::string>& paths);
  // Takes those of `paths` that are still queued off the queue (begun ones go on).
  void unqueue(const std::vector<std::string>& paths);
  // Files the worker has begun and whose strips are not all taken yet.
  std::vector<std::string> begun() const;
  bool hasBegun(const std::string& path) const;
  // True while `path` waits in the queue, not yet begun.
  bool isQueued(const std::string& path) const;
  // True when a begun file has a strip waiting, or its end.
  bool ready(const std::string& path) const;
  // The strips of a begun or queued file decoded so far, `most` of them at most (`wait`: at least
  // one strip, or the end). A file that is neither gives `finished` with an error.
  Strips takeStrips(const std::string& path, bool wait, std::size_t most = SIZE_MAX);
  // The whole picture of `path`, decoded on this thread; a file still queued leaves the queue, and
  // one the worker has begun is put together from its strips.
  Picture load(const std::string& path);
  // True while files are queued, being decoded, or have strips waiting.
  bool busy() const;

  // Decodes one file on the calling thread.
  static Picture decode(const std::string& path);

 private:
  struct Stream {
    int width = 0, height = 0;
    std::deque<Strip> waiting;
    std::size_t waitingBytes = 0;
    bool finished = false;
    std::string error;
    std::shared_ptr<const OpaqueBlocks> blocks;
  };
  void work();
  // Decodes `path` into its stream, strip by strip (called on the worker without the lock).
  void decodeInStrips(const std::string& path);
  // Hands a strip over, waiting while too much already waits; false when the loader stops.
  bool hand(const std::string& path, Strip strip);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::map<std::string, Stream> streams_;  // begun files, until their last strip is taken
  bool running_ = false, stop_ = false;
  std::thread worker_;
};

}  // namespace hv
