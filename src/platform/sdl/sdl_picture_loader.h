#pragma once
// Decodes picture files to RGBA32 surfaces, and can decode a list of them ahead of time on a worker
// thread (the big sprite sheets while the launch picture shows). The worker only turns files into
// pixels and hands them over under a lock; textures are made by the render thread.
//
//   loader.prefetch({sheetPath});        // returns at once
//   auto picture = loader.load(path);    // waits if the worker has it in hand, else decodes here
#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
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

  SdlPictureLoader();
  // Stops the worker after the file in hand and frees what nobody took.
  ~SdlPictureLoader();
  SdlPictureLoader(const SdlPictureLoader&) = delete;
  SdlPictureLoader& operator=(const SdlPictureLoader&) = delete;

  // Queues `paths` for the worker thread, in order.
  void prefetch(const std::vector<std::string>& paths);
  // The picture of `path`: taken from the worker when it has decoded it or is decoding it, else
  // decoded on this thread.
  Picture load(const std::string& path);
  // What the worker has finished and nobody has taken yet.
  std::vector<std::pair<std::string, Picture>> takeFinished();
  // True while files are queued or being decoded.
  bool busy() const;

  // Decodes one file on the calling thread.
  static Picture decode(const std::string& path);

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable finishedOne_;
  std::deque<std::string> queue_;
  std::string current_;  // the file the worker has in hand; empty when idle
  std::map<std::string, Picture> finished_;
  bool running_ = false, stop_ = false;
  std::thread worker_;
};

}  // namespace hv
