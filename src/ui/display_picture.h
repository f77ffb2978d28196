#pragma once
// Friends' profile pictures on circles and rectangles (AddDisplayPictureFill):
//
//   FriendPictures pictures(runtime, net, files, profilePictureAddress);  // a setting
//   auto ring = display.circle(&row, 0, 0, 50);
//   AddDisplayPictureFill(pictures, ring, "1000123");
//
// The picture stands over the shape in the shape's group (cut to the circle for a circle),
// "graphics/temporary_dp.png" until the friend's own arrives. Pictures are cached as
// "friend" + id + ".png" in the temporary directory and downloaded once per id. A friend id
// becomes part of a file name, so only ids made of digits reach a path; any other keeps the
// placeholder (one log line). A failed download, or one that is not a PNG or JPEG picture (the
// cache keeps the ".png" name whatever the format; pictures are decoded by their content), keeps
// the placeholder and leaves no file behind.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display/image.h"
#include "platform/display/shapes.h"
#include "platform/files.h"
#include "platform/net.h"

namespace hv {

class Runtime;

// Puts `picture` over `shape`: the same place, size, scale and turn, and for a circle seen through
// a round mask, so a square picture shows as a disc.
void fitPictureOver(Image& picture, const Shape& shape);
// The placeholder picture just over `shape` in its group, fitted as above: a friend's or the
// player's picture where there is no pictures service.
void showPlaceholderOver(Runtime& runtime, Shape& shape);

class FriendPictures {
 public:
  static constexpr const char* kPlaceholder = "graphics/temporary_dp.png";
  static constexpr std::size_t kMaxIdLength = 32;
  static constexpr float kMaxPictureSide = 2048;

  // `pictureAddress` is the profile-picture service; the id and "/picture?width=200&height=200"
  // are appended to it.
  FriendPictures(Runtime& runtime, Net& net, const Files& files, std::string pictureAddress);
  ~FriendPictures();  // drops the downloads still running
  FriendPictures(const FriendPictures&) = delete;
  FriendPictures& operator=(const FriendPictures&) = delete;

  void fill(const std::shared_ptr<Shape>& shape, std::string_view friendId);

  // Only a non-empty run of at most kMaxIdLength ASCII digits is a friend id.
  static bool isSafeId(std::string_view friendId);
  // The cache file of a safe id.
  std::filesystem::path cacheFile(std::string_view friendId) const;
  // The size a PNG or JPEG file's header gives, within 1..kMaxPictureSide; none otherwise.
  static std::optional<Size> pictureSize(const std::filesystem::path& file);
  // The picture standing over `shape`, if it has one.
  Image* pictureOf(const Shape& shape) const;
  std::size_t downloadsRunning() const { return downloads_.size(); }

 private:
  struct Download {
    RequestId request = 0;
    std::vector<std::weak_ptr<Shape>> shapes;
  };
  struct Filled {
    std::weak_ptr<Shape> shape;
    std::weak_ptr<Image> picture;
  };

  void show(const std::shared_ptr<Shape>& shape, const ImageSource& source);
  void arrived(const std::string& friendId, const HttpReply& reply);
  ImageSource fileSource(const std::filesystem::path& file, Size size) const;

  Runtime& runtime_;
  Net& net_;
  const Files& files_;
  std::string pictureAddress_;
  std::map<std::string, Download> downloads_;
  std::vector<Filled> filled_;
};

// Fills `shape` with the friend's picture: the cached file now, or the placeholder until the
// download arrives.
void AddDisplayPictureFill(FriendPictures& pictures, const std::shared_ptr<Shape>& shape,
                           std::string_view friendId);

}  // namespace hv
