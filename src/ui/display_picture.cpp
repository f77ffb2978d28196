/*
 * Puts friends' pictures over shapes, taking them from a cache in the temporary directory or from
 * the network. A fill shows a cached file at once if its header reads as a picture; otherwise the
 * placeholder goes up and the shape joins the one download running for that id. When the reply
 * lands, its header is checked, the file is given its cache name and each waiting shape that still
 * exists gets the picture. Shapes and pictures are held weakly, so a screen can go away while a
 * download runs.
 */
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
      // The half samples the pixel's centre. At x = 0 on a middle row dx is -63.5 and dy is 0.5
      // off, so the distance is about 63.502, inside is 0.498 and the pixel gets 126: the soft
      // rim.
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

// Copies the shape's placement as it is now; a shape that moves or grows later does not take the
// picture along until it is fitted again. Size and scale are copied separately, so a scaled shape
// is matched without scaling twice.
void fitPictureOver(Image& picture, const Shape& shape) {
  picture.setSize(shape.width(), shape.height());
  picture.x = shape.x;
  picture.y = shape.y;
  picture.xScale = shape.xScale;
  picture.yScale = shape.yScale;
  picture.rotation = shape.rotation;
  picture.anchorX = shape.anchorX;
  picture.anchorY = shape.anchorY;
  if (shape.type() == DisplayObject::Type::Circle) {
    // Built at the first circle and shared by every later one, which is why its size is fixed and
    // the fit is made by scale: a circle 100 wide gives 100 / 128 = 0.78.
    static const std::shared_ptr<const ImageMask> circle = makeCircleMask();
    picture.mask = circle;
    picture.maskScaleX = shape.width() / kMaskSide;
    picture.maskScaleY = shape.height() / kMaskSide;
  }
}

void showPlaceholderOver(Runtime& runtime, Shape& shape) {
  Group* parent = shape.parent();
  if (!parent) return;
  auto picture = std::make_shared<Image>(runtime.resources().image(FriendPictures::kPlaceholder));
  picture->name = "picture";
  // One place after the shape, so the picture covers it but stays under whatever the group already
  // drew above the shape.
  parent->insert(parent->indexOf(&shape) + 1, picture);
  fitPictureOver(*picture, shape);
}

FriendPictures::FriendPictures(Runtime& runtime, Net& net, const Files& files, std::string pictureAddress)
    : runtime_(runtime), net_(net), files_(files), pictureAddress_(std::move(pictureAddress)) {}

FriendPictures::~FriendPictures() {
  // The reply callbacks hold a bare pointer to this object, so no request may outlive it.
  for (auto& [id, download] : downloads_) net_.cancel(download.request);
}

bool FriendPictures::isSafeId(std::string_view friendId) {
  return !friendId.empty() && friendId.size() <= kMaxIdLength &&
         std::all_of(friendId.begin(), friendId.end(), [](char c) { return c >= '0' && c <= '9'; });
}

fs::path FriendPictures::cacheFile(std::string_view friendId) const {
  return files_.temporaryPath("friend" + std::string(friendId) + ".png");
}

namespace {

// The first byte weighs most: 0x01 0x2C gives 300. At most four bytes fit the result, and the
// caller must have checked that they are there.
std::uint32_t bigEndian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

std::optional<Size> pngHeaderSize(const std::string& head) {
  static const unsigned char signature[16] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                              0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  // The sizes are four-byte numbers at offsets 16 and 20, so 24 bytes must be present before
  // either is read.
  if (head.size() < 24 ||
      !std::equal(signature, signature + 16, reinterpret_cast<const unsigned char*>(head.data())))
    return std::nullopt;
  const auto* p = reinterpret_cast<const unsigned char*>(head.data());
  return Size{float(bigEndian(p + 16, 4)), float(bigEndian(p + 20, 4))};
}

// The size in a JPEG's frame header, walking the segments before it.
std::optional<Size> jpegHeaderSize(const std::string& head) {
  const auto* p = reinterpret_cast<const unsigned char*>(head.data());
  const std::size_t n = head.size();
  if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  // Needs the marker and its two length bytes in the buffer. Each turn either returns or moves
  // forward, so broken data cannot keep the loop going.
  while (at + 4 <= n) {
    if (p[at] != 0xFF) return std::nullopt;
    const unsigned char marker = p[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    // These markers stand alone without a length, so reading one would take the next marker's
    // bytes for it.
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      at += 2;
      continue;
    }
    // The length counts its own two bytes but not the marker's. A segment at 2 with length 16
    // therefore ends at 2 + 2 + 16 = 20, and a length below 2 is impossible.
    const std::size_t length = bigEndian(p + at + 2, 2);
    if (length < 2) return std::nullopt;
    // The three values left out lie in the same range but mark tables or a reserved segment, not a
    // frame.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      // Two length bytes, one of precision and two each for height and width make 7; the last byte
      // read is at + 8. Height comes first in the file, hence the swapped offsets below.
      if (length < 7 || at + 9 > n) return std::nullopt;
      return Size{float(bigEndian(p + at + 7, 2)), float(bigEndian(p + at + 5, 2))};
    }
    if (marker == 0xDA || marker == 0xD9) return std::nullopt;  // image data before any frame header
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace

std::optional<Size> FriendPictures::pictureSize(const fs::path& file) {
  // A frame header lies within the first segments; a reply that hides it deeper is not taken.
  constexpr std::size_t kHeadBytes = 64 * 1024;
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string head(kHeadBytes, '\0');
  in.read(head.data(), std::streamsize(head.size()));
  // A file shorter than the buffer ends the read early; cutting to the count keeps the parsers
  // from reading the zero padding as data.
  head.resize(std::size_t(in.gcount()));
  std::optional<Size> size = pngHeaderSize(head);
  if (!size) size = jpegHeaderSize(head);
  if (!size || size->width < 1 || size->height < 1 || size->width > kMaxPictureSide ||
      size->height > kMaxPictureSide)
    return std::nullopt;
  return size;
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

// Entries whose shape is gone lock to null and so match nothing. The returned pointer owns nothing
// and is good only while the picture stays alive.
Image* FriendPictures::pictureOf(const Shape& shape) const {
  for (const auto& f : filled_) {
    if (f.shape.lock().get() == &shape) return f.picture.lock().get();
  }
  return nullptr;
}

void FriendPictures::show(const std::shared_ptr<Shape>& shape, const ImageSource& source) {
  Group* parent = shape->parent();
  if (!parent) return;
  // Forgets pairs with either half gone, so the list does not grow with every screen, and a shape
  // whose picture was destroyed gets a new one below.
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
  // The friend's picture replaces the placeholder in the same Image, keeping its place in the
  // group. Fitting comes after the source, so the shape's size is the one that holds, and it also
  // catches up with a shape that moved during the download.
  picture->setSource(source);
  fitPictureOver(*picture, *shape);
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
  // A missing file and one without a usable header both give no size, so a spoiled cache file is
  // simply downloaded again.
  if (auto size = pictureSize(file)) {
    show(shape, fileSource(file, *size));
    return;
  }
  show(shape, runtime_.resources().image(kPlaceholder));
  // One request serves all shapes waiting for the same id; a second one would write to the same
  // part file.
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
  // The id is captured by value because the caller's string_view may be gone when the reply comes.
  download.request =
      net_.request({.url = pictureAddress_ + id + "/picture?width=200&height=200", .downloadTo = part},
                   [this, id](const HttpReply& reply) { arrived(id, reply); });
}

void FriendPictures::arrived(const std::string& friendId, const HttpReply& reply) {
  // Taken out of the map first, so every way out, failures included, leaves the id free for a
  // later fill to try again. The node keeps the waiting shapes alive in the list until the end.
  auto node = downloads_.extract(friendId);
  if (node.empty()) return;
  const fs::path file = cacheFile(friendId);
  fs::path part = file;
  part += ".part";
  std::error_code ec;
  std::optional<Size> size;
  // A good status is not enough: an error page can come with one, so the content decides.
  if (reply.ok()) size = pictureSize(part);
  if (!size) {
    fs::remove(part, ec);
    log::line("Friend picture {}: {}; the placeholder stays", friendId,
              !reply.error.empty() ? reply.error
              : !reply.ok()        ? "HTTP " + std::to_string(reply.status)
                                   : std::string("the reply is not a PNG or JPEG picture"));
    return;
  }
  // Both names are in one directory, so the rename swaps the finished file in and a half-written
  // one never bears the cache name.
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
