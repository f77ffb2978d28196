#include "ui/display_picture.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "platform/log.h"
#include "platform/runtime.h"

namespace hv {
namespace fs = std::filesystem;
namespace {

constexpr int kMaskSide = 128;

// White inside the circle that touches the mask's edges, black outside, with a one-pixel soft rim.
std::shared_ptr<const ImageMask> makeCircleMask() {
  auto pixels = std::make_shared<PixelBuffer>();
  pixels->width = pixels->height = kMaskSide;
  pixels->rgba.resize(std::size_t(kMaskSide) * kMaskSide * 4);
  const float r = kMaskSide / 2.f;
  for (int y = 0; y < kMaskSide; ++y) {
    for (int x = 0; x < kMaskSide; ++x) {
      const float dx = x + 0.5f - r, dy = y + 0.5f - r;
      const float inside = std::clamp(r - std::sqrt(dx * dx + dy * dy), 0.f, 1.f);
      const auto v = static_cast<std::uint8_t>(inside * 255);
      std::uint8_t* p = &pixels->rgba[(std::size_t(y) * kMaskSide + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  ImageSource source;
  source.kind = ImageSource::Kind::Pixels;
  source.name = "circle mask";
  source.srcW = kMaskSide;
  source.srcH = kMaskSide;
  source.width = source.height = kMaskSide;
  source.pixels = pixels;
  return std::make_shared<ImageMask>(source);
}

}  // namespace

FriendPictures::FriendPictures(Runtime& runtime, Net& net, const Files& files, std::string pictureAddress)
    : runtime_(runtime), net_(net), files_(files), pictureAddress_(std::move(pictureAddress)) {}

FriendPictures::~FriendPictures() {
  for (auto& [id, download] : downloads_) net_.cancel(download.request);
}

bool FriendPictures::isSafeId(std::string_view friendId) {
  return !friendId.empty() && friendId.size() <= kMaxIdLength &&
         std::all_of(friendId.begin(), friendId.end(), [](char c) { return c >= '0' && c <= '9'; });
}

fs::path FriendPictures::cacheFile(std::string_view friendId) const {
  return files_.temporaryPath("friend" + std::string(friendId) + ".png");
}

std::optional<Size> FriendPictures::pictureSize(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[24];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
  static const unsigned char signature[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  if (!std::equal(signature, signature + 16, header)) return std::nullopt;
  auto be32 = [&](int at) {
    return (std::uint32_t(header[at]) << 24) | (std::uint32_t(header[at + 1]) << 16) |
           (std::uint32_t(header[at + 2]) << 8) | std::uint32_t(header[at + 3]);
  };
  const float w = float(be32(16)), h = float(be32(20));
  if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return std::nullopt;
  return Size{w, h};
}

ImageSource FriendPictures::fileSource(const fs::path& file, Size size) const {
  ImageSource source;
  source.kind = ImageSource::Kind::File;
  source.name = file.filename().string();
  source.path = file.string();
  source.srcW = int(size.width);
  source.srcH = int(size.height);
  source.width = size.width;
  source.height = size.height;
  return source;
}

Image* FriendPictures::pictureOf(const Shape& shape) const {
  for (const auto& f : filled_) {
    if (f.shape.lock().get() == &shape) return f.picture.lock().get();
  }
  return nullptr;
}

void FriendPictures::show(const std::shared_ptr<Shape>& shape, const ImageSource& source) {
  Group* parent = shape->parent();
  if (!parent) return;
  std::erase_if(filled_, [](const Filled& f) { return f.shape.expired() || f.picture.expired(); });
  std::shared_ptr<Image> picture;
  for (const auto& f : filled_) {
    if (f.shape.lock() == shape) picture = f.picture.lock();
  }
  if (!picture) {
    picture = std::make_shared<Image>(source);
    picture->name = "picture";
    parent->insert(parent->indexOf(shape.get()) + 1, picture);
    filled_.push_back({shape, picture});
  }
  picture->setSource(source);
  picture->setSize(shape->width(), shape->height());
  picture->x = shape->x;
  picture->y = shape->y;
  picture->xScale = shape->xScale;
  picture->yScale = shape->yScale;
  picture->rotation = shape->rotation;
  picture->anchorX = shape->anchorX;
  picture->anchorY = shape->anchorY;
  if (shape->type() == DisplayObject::Type::Circle) {
    if (!circleMask_) circleMask_ = makeCircleMask();
    picture->mask = circleMask_;
    picture->maskScaleX = shape->width() / kMaskSide;
    picture->maskScaleY = shape->height() / kMaskSide;
  }
}

void FriendPictures::fill(const std::shared_ptr<Shape>& shape, std::string_view friendId) {
  if (!shape) return;
  if (!isSafeId(friendId)) {
    log::line("Friend picture: the id {:?} is not made of digits; the placeholder stays",
              std::string(friendId.substr(0, kMaxIdLength)));
    show(shape, runtime_.resources().image(kPlaceholder));
    return;
  }
  const std::string id(friendId);
  const fs::path file = cacheFile(id);
  if (auto size = pictureSize(file)) {
    show(shape, fileSource(file, *size));
    return;
  }
  show(shape, runtime_.resources().image(kPlaceholder));
  if (auto running = downloads_.find(id); running != downloads_.end()) {
    running->second.shapes.push_back(shape);
    return;
  }
  std::error_code ec;
  fs::create_directories(files_.temporaryDir(), ec);
  // The reply lands beside the cache file and takes its name only once it proved to be a picture.
  fs::path part = file;
  part += ".part";
  Download& download = downloads_[id];
  download.shapes.push_back(shape);
  download.request =
      net_.request({.url = pictureAddress_ + id + "/picture?width=200&height=200", .downloadTo = part},
                   [this, id](const HttpReply& reply) { arrived(id, reply); });
}

void FriendPictures::arrived(const std::string& friendId, const HttpReply& reply) {
  auto node = downloads_.extract(friendId);
  if (node.empty()) return;
  const fs::path file = cacheFile(friendId);
  fs::path part = file;
  part += ".part";
  std::error_code ec;
  std::optional<Size> size;
  if (reply.ok()) size = pictureSize(part);
  if (!size) {
    fs::remove(part, ec);
    log::line("Friend picture {}: {}; the placeholder stays", friendId,
              !reply.error.empty() ? reply.error
              : !reply.ok()        ? "HTTP " + std::to_string(reply.status)
                                   : std::string("the reply is not a PNG picture"));
    return;
  }
  fs::rename(part, file, ec);
  if (ec) {
    fs::remove(part, ec);
    log::line("Friend picture {}: cannot keep it in {}", friendId, file.string());
    return;
  }
  for (const auto& weak : node.mapped().shapes) {
    if (auto shape = weak.lock()) show(shape, fileSource(file, *size));
  }
}

void AddDisplayPictureFill(FriendPictures& pictures, const std::shared_ptr<Shape>& shape,
                           std::string_view friendId) {
  pictures.fill(shape, friendId);
}

}  // namespace hv
