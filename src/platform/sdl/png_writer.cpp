#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/display/renderer.h"
#include "platform/log.h"

namespace hv {

namespace {

// False, with a log line, when there is nothing to write.
bool hasPixels(const PixelBuffer& pixels, const std::filesystem::path& file) {
  if (pixels.width > 0 && pixels.height > 0 &&
      pixels.rgba.size() >= std::size_t(pixels.width) * std::size_t(pixels.height) * 4)
    return true;
  log::line("Cannot write {}: the picture is empty", file.string());
  return false;
}

// Closes the file: a full disk may show only then.
bool finish(std::FILE* out, bool written, const std::filesystem::path& file, std::string error) {
  if (std::fclose(out) != 0 && written) {
    written = false;
    error = std::strerror(errno);
  }
  if (!written) log::line("Cannot write {}: {}", file.string(), error);
  return written;
}

// libpng reports a fault by a long jump back into the function that set it up: the writer keeps
// only plain data, and the calls that can fail sit in one function with its own setjmp.
struct PngWriter {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char error[256] = {};
};

void onPngError(png_structp png, png_const_charp message) {
  auto* writer = static_cast<PngWriter*>(png_get_error_ptr(png));
  std::snprintf(writer->error, sizeof writer->error, "%s", message);
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

bool pngWrite(PngWriter& w, const PixelBuffer& pixels) {
  w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &w, onPngError, onPngWarning);
  if (!w.png) {
    std::snprintf(w.error, sizeof w.error, "the PNG writer cannot start");
    return false;
  }
  w.info = png_create_info_struct(w.png);
  if (!w.info) {
    std::snprintf(w.error, sizeof w.error, "the PNG writer cannot start");
    return false;
  }
  if (setjmp(png_jmpbuf(w.png))) return false;
  png_init_io(w.png, w.file);
  png_set_IHDR(w.png, w.info, png_uint_32(pixels.width), png_uint_32(pixels.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w.png, w.info);
  const std::size_t rowBytes = std::size_t(pixels.width) * 4;
  for (std::size_t y = 0; y < std::size_t(pixels.height); ++y)
    png_write_row(w.png, pixels.rgba.data() + y * rowBytes);
  png_write_end(w.png, w.info);
  return true;
}

}  // namespace

bool writePng(const PixelBuffer& pixels, const std::filesystem::path& file) {
  if (!hasPixels(pixels, file)) return false;
  PngWriter writer;
  writer.file = std::fopen(file.string().c_str(), "wb");
  if (!writer.file) {
    log::line("Cannot write {}: {}", file.string(), std::strerror(errno));
    return false;
  }
  const bool written = pngWrite(writer, pixels);
  png_destroy_write_struct(&writer.png, writer.info ? &writer.info : nullptr);
  return finish(writer.file, written, file, writer.error);
}

bool writeJpeg(const PixelBuffer& pixels, const std::filesystem::path& file, int quality) {
  if (!hasPixels(pixels, file)) return false;
  tjhandle tj = tjInitCompress();
  if (!tj) {
    log::line("Cannot write {}: the JPEG encoder cannot start: {}", file.string(), tjGetErrorStr2(nullptr));
    return false;
  }
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // Alpha is dropped; colour is halved across as well as down, as photographs are kept.
  if (tjCompress2(tj, pixels.rgba.data(), pixels.width, pixels.width * 4, pixels.height, TJPF_RGBA, &jpeg,
                  &size, TJSAMP_420, std::clamp(quality, 1, 100), 0) != 0) {
    log::line("Cannot write {}: {}", file.string(), tjGetErrorStr2(tj));
    tjFree(jpeg);
    tjDestroy(tj);
    return false;
  }
  tjDestroy(tj);
  std::FILE* out = std::fopen(file.string().c_str(), "wb");
  if (!out) {
    log::line("Cannot write {}: {}", file.string(), std::strerror(errno));
    tjFree(jpeg);
    return false;
  }
  const bool written = std::fwrite(jpeg, 1, size, out) == size;
  const std::string error = written ? std::string() : std::strerror(errno);
  tjFree(jpeg);
  return finish(out, written, file, error);
}

}  // namespace hv
