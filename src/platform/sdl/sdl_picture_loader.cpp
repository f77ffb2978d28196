#include "platform/sdl/sdl_picture_loader.h"

#include <SDL_image.h>

#include <algorithm>

namespace hv {

SdlPictureLoader::SdlPictureLoader() {
  // SDL_image sets up its PNG decoder on first use; doing it here, before any worker runs, leaves
  // the worker's loads only reading that set-up.
  IMG_Init(IMG_INIT_PNG);
}

SdlPictureLoader::~SdlPictureLoader() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
    queue_.clear();
  }
  if (worker_.joinable()) worker_.join();
  for (auto& [path, picture] : finished_) SDL_FreeSurface(picture.surface);
}

SdlPictureLoader::Picture SdlPictureLoader::decode(const std::string& path) {
  Picture out;
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    out.error = IMG_GetError();
    return out;
  }
  SDL_Surface* rgba = loaded;
  if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
    rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
      out.error = SDL_GetError();
      return out;
    }
  }
  out.blocks = std::make_shared<const OpaqueBlocks>(static_cast<const std::uint8_t*>(rgba->pixels), rgba->w,
                                                    rgba->h, rgba->pitch);
  out.surface = rgba;
  return out;
}

void SdlPictureLoader::prefetch(const std::vector<std::string>& paths) {
  std::unique_lock lock(mutex_);
  for (const auto& path : paths) {
    if (path.empty() || path == current_ || finished_.count(path)) continue;
    if (std::find(queue_.begin(), queue_.end(), path) != queue_.end()) continue;
    queue_.push_back(path);
  }
  if (running_ || queue_.empty()) return;
  // A worker that ran out of files has left its loop; it takes the lock no more.
  if (worker_.joinable()) worker_.join();
  running_ = true;
  worker_ = std::thread([this] { work(); });
}

void SdlPictureLoader::work() {
  std::unique_lock lock(mutex_);
  while (!stop_ && !queue_.empty()) {
    current_ = queue_.front();
    queue_.pop_front();
    const std::string path = current_;
    lock.unlock();
    Picture picture = decode(path);
    lock.lock();
    current_.clear();
    if (stop_) {
      SDL_FreeSurface(picture.surface);
    } else {
      finished_[path] = std::move(picture);
    }
    finishedOne_.notify_all();
  }
  running_ = false;
}

SdlPictureLoader::Picture SdlPictureLoader::load(const std::string& path) {
  {
    std::unique_lock lock(mutex_);
    if (auto q = std::find(queue_.begin(), queue_.end(), path); q != queue_.end()) {
      // Not started yet: decoding it here is sooner than waiting behind the worker's file.
      queue_.erase(q);
    } else {
      finishedOne_.wait(lock, [&] { return current_ != path; });
      if (auto it = finished_.find(path); it != finished_.end()) {
        Picture picture = std::move(it->second);
        finished_.erase(it);
        return picture;
      }
    }
  }
  return decode(path);
}

std::vector<std::pair<std::string, SdlPictureLoader::Picture>> SdlPictureLoader::takeFinished() {
  std::lock_guard lock(mutex_);
  std::vector<std::pair<std::string, Picture>> out;
  for (auto& [path, picture] : finished_) out.emplace_back(path, std::move(picture));
  finished_.clear();
  return out;
}

bool SdlPictureLoader::busy() const {
  std::lock_guard lock(mutex_);
  return running_ && (!queue_.empty() || !current_.empty());
}

}  // namespace hv
