// harvora_atlas: turns assets/art (manifest + SVG sources) into the resource directory's sheets and
// pictures. Rasterises with rsvg-convert in parallel (only sources newer than their cached PNG), packs
// the sheets with stb_rect_pack, writes PNG + JSON-hash frame tables sorted by name, copies the loose
// pictures, writes art.index.json and a labelled contact sheet for review.
//
// A sheet frame with a `drawn_at` scale below 1 is rasterised at that scale: the game draws it that
// small, so the texels it would have beyond that are never seen. Its table entry keeps the frame's
// own size as "sourceSize" (the size the game lays it out at) and the smaller pixel rectangle as
// "frame".
#include <stb_easy_font.h>
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Raster {
  int w = 0, h = 0;
  std::vector<unsigned char> rgba;
};

struct Item {
  std::string name;
  std::string sheet;  // empty for a loose file
  fs::path svg;
  fs::path png;
  int w = 0, h = 0;    // the frame's own size, in content units
  int pw = 0, ph = 0;  // its pixels in the sheet: the size at its `drawn_at` scale
  Raster pixels;
  int x = 0, y = 0;
};

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error(what);
}

// The other sheets an entry's picture is copied into: its "also_in_sheet" list of sheet names.
std::vector<std::string> alsoInSheets(const std::string& name, const json& rec) {
  if (!rec.contains("also_in_sheet")) return {};
  const json& list = rec.at("also_in_sheet");
  if (!list.is_array()) fail("manifest entry " + name + ": also_in_sheet is not a list of sheets");
  std::vector<std::string> sheets;
  for (const json& sheet : list) {
    if (!sheet.is_string()) fail("manifest entry " + name + ": also_in_sheet holds a non-name");
    sheets.push_back(sheet.get<std::string>());
  }
  return sheets;
}

std::string shellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Renders every source whose PNG is missing or older than the SVG, all in one parallel xargs run.
void rasterise(const std::vector<Item>& items, const fs::path& cache, unsigned jobs) {
  fs::path list = cache / "jobs.txt";
  std::ofstream out(list, std::ios::binary);
  int pending = 0;
  for (const Item& it : items) {
    if (fs::exists(it.png) && fs::last_write_time(it.png) >= fs::last_write_time(it.svg)) continue;
    fs::create_directories(it.png.parent_path());
    out << it.svg.string() << '\0' << it.png.string() << '\0' << it.pw << '\0' << it.ph << '\0';
    ++pending;
  }
  out.close();
  if (pending == 0) return;
  std::string cmd = "xargs -0 -n 4 -P " + std::to_string(jobs) +
                    " sh -c 'rsvg-convert -w \"$2\" -h \"$3\" \"$0\" -o \"$1\"' < " +
                    shellQuote(list.string());
  if (std::system(cmd.c_str()) != 0) fail("rsvg-convert failed for one of the art sources (see above)");
  std::cout << "atlas: rasterised " << pending << " sources\n";
}

Raster loadPng(const fs::path& file) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
  if (!data) fail("cannot read " + file.string() + ": " + stbi_failure_reason());
  Raster r{w, h, std::vector<unsigned char>(data, data + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(data);
  return r;
}

void blit(Raster& dst, const Raster& src, int x, int y) {
  for (int row = 0; row < src.h; ++row) {
    std::copy_n(&src.rgba[static_cast<size_t>(row) * src.w * 4], src.w * 4,
                &dst.rgba[(static_cast<size_t>(y + row) * dst.w + x) * 4]);
  }
}

// Packs the items into a w x h area starting at (pad, pad); true when all fit.
bool pack(std::vector<Item*>& items, int w, int h, int pad) {
  std::vector<stbrp_node> nodes(static_cast<size_t>(w));
  stbrp_context ctx;
  stbrp_init_target(&ctx, w - pad, h - pad, nodes.data(), static_cast<int>(nodes.size()));
  std::vector<stbrp_rect> rects(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    rects[i].id = static_cast<int>(i);
    rects[i].w = items[i]->pw + pad;
    rects[i].h = items[i]->ph + pad;
  }
  if (!stbrp_pack_rects(&ctx, rects.data(), static_cast<int>(rects.size()))) return false;
  for (const stbrp_rect& r : rects) {
    items[static_cast<size_t>(r.id)]->x = r.x + pad;
    items[static_cast<size_t>(r.id)]->y = r.y + pad;
  }
  return true;
}

json frameTable(const std::vector<Item*>& items, const std::string& image, int w, int h) {
  json frames = json::object();  // nlohmann's object keeps keys sorted: stable output
  for (const Item* it : items) {
    frames[it->name] = {{"frame", {{"x", it->x}, {"y", it->y}, {"w", it->pw}, {"h", it->ph}}},
                        {"rotated", false},
                        {"trimmed", false},
                        {"spriteSourceSize", {{"x", 0}, {"y", 0}, {"w", it->w}, {"h", it->h}}},
                        {"sourceSize", {{"w", it->w}, {"h", it->h}}}};
  }
  return {{"frames", frames}, {"meta", {{"image", image}, {"size", {{"w", w}, {"h", h}}}, {"scale", "1"}}}};
}

void writeText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  if (!out) fail("cannot write " + file.string());
}

void writePng(const fs::path& file, const Raster& r) {
  fs::create_directories(file.parent_path());
  if (!stbi_write_png(file.string().c_str(), r.w, r.h, 4, r.rgba.data(), r.w * 4))
    fail("cannot write " + file.string());
}

// Builds one sheet; a fixed size packs into exactly that size, otherwise the smallest area that fits.
void buildSheet(const std::string& sheet, const json& layout, std::vector<Item>& all,
                const fs::path& outDir) {
  std::vector<Item*> items;
  for (Item& it : all)
    if (it.sheet == sheet) items.push_back(&it);
  std::sort(items.begin(), items.end(), [](const Item* a, const Item* b) { return a->name < b->name; });
  int pad = layout.value("padding", 2);
  int w = 0, h = 0;
  if (layout.contains("width")) {
    w = layout["width"];
    h = layout["height"];
    if (!pack(items, w, h, pad))
      fail(sheet + ": frames do not fit in " + std::to_string(w) + "x" + std::to_string(h));
  } else {
    int maxSize = layout.value("max_size", 4096);
    long best = -1;
    int bestW = 0;
    // Every width in steps of 64: a sheet is a texture as large as its area, whatever its shape.
    for (int tryW = 256; tryW <= maxSize; tryW += 64) {
      if (!pack(items, tryW, maxSize, pad)) continue;
      int used = 0;
      for (const Item* it : items) used = std::max(used, it->y + it->ph + pad);
      used = (used + 3) / 4 * 4;
      long area = static_cast<long>(tryW) * used;
      if (best < 0 || area < best) best = area, bestW = tryW, h = used;
    }
    if (best < 0) fail(sheet + ": frames do not fit in " + std::to_string(maxSize) + " squared");
    w = bestW;
    pack(items, w, maxSize, pad);
  }
  Raster canvas{w, h, std::vector<unsigned char>(static_cast<size_t>(w) * h * 4, 0)};
  for (const Item* it : items) blit(canvas, it->pixels, it->x, it->y);
  writePng(outDir / sheet, canvas);
  std::string table = layout.value("table", "");
  writeText(outDir / table, frameTable(items, sheet, w, h).dump(1) + "\n");
  std::cout << "atlas: " << sheet << " " << w << "x" << h << ", " << items.size() << " frames\n";
}

// Draws ASCII text with stb_easy_font's quads, at an integer scale.
void drawLabel(Raster& img, int x, int y, const std::string& text, int scale) {
  static char buffer[99999];
  int quads = stb_easy_font_print(0, 0, const_cast<char*>(text.c_str()), nullptr, buffer, sizeof(buffer));
  const float* v = reinterpret_cast<const float*>(buffer);
  for (int q = 0; q < quads; ++q) {
    const float* p = v + q * 16;  // 4 vertices of x, y, z, colour
    int x0 = static_cast<int>(p[0]), y0 = static_cast<int>(p[1]), x1 = static_cast<int>(p[8]),
        y1 = static_cast<int>(p[9]);
    for (int yy = y0 * scale; yy < y1 * scale; ++yy)
      for (int xx = x0 * scale; xx < x1 * scale; ++xx) {
        int px = x + xx, py = y + yy;
        if (px < 0 || py < 0 || px >= img.w || py >= img.h) continue;
        unsigned char* d = &img.rgba[(static_cast<size_t>(py) * img.w + px) * 4];
        d[0] = d[1] = d[2] = 20;
        d[3] = 255;
      }
  }
}

// One cell per frame and picture, scaled down to fit, over a checkerboard so transparency shows.
void contactSheet(const std::vector<Item>& items, const fs::path& file) {
  const int cell = 176, label = 22, cols = 12, art = cell - 8;
  int rows = static_cast<int>((items.size() + cols - 1) / cols);
  Raster img{cols * cell, rows * (cell + label), {}};
  img.rgba.assign(static_cast<size_t>(img.w) * img.h * 4, 255);
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    int cx = static_cast<int>(i % cols) * cell, cy = static_cast<int>(i / cols) * (cell + label);
    const int pw = it.pixels.w, ph = it.pixels.h;
    float s = std::min(1.0f, std::min(static_cast<float>(art) / pw, static_cast<float>(art) / ph));
    int dw = std::max(1, static_cast<int>(pw * s)), dh = std::max(1, static_cast<int>(ph * s));
    int ox = cx + (cell - dw) / 2, oy = cy + (cell - dh) / 2;
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < cell; ++x) {
        unsigned char g = ((x / 12 + y / 12) % 2) ? 200 : 235;
        unsigned char* d = &img.rgba[(static_cast<size_t>(cy + y) * img.w + cx + x) * 4];
        d[0] = d[1] = d[2] = g;
      }
    for (int y = 0; y < dh; ++y)
      for (int x = 0; x < dw; ++x) {
        int sx = std::min(pw - 1, static_cast<int>(x / s)), sy = std::min(ph - 1, static_cast<int>(y / s));
        const unsigned char* src = &it.pixels.rgba[(static_cast<size_t>(sy) * pw + sx) * 4];
        unsigned char* d = &img.rgba[(static_cast<size_t>(oy + y) * img.w + ox + x) * 4];
        for (int c = 0; c < 3; ++c)
          d[c] = static_cast<unsigned char>((src[c] * src[3] + d[c] * (255 - src[3])) / 255);
      }
    std::string name = it.name.size() > 28 ? it.name.substr(0, 27) + "~" : it.name;
    drawLabel(img, cx + 4, cy + cell + 4, name, 1);
  }
  writePng(file, img);
}

}  // namespace

int main(int argc, char** argv) {
  try {
    std::map<std::string, std::string> args;
    for (int i = 1; i + 1 < argc; i += 2) args[argv[i]] = argv[i + 1];
    if (!args.count("--art") || !args.count("--out") || !args.count("--cache")) {
      std::cerr << "usage: harvora_atlas --art assets/art --out build/res --cache build/art_png [--jobs N]\n";
      return 2;
    }
    fs::path art = args["--art"], out = args["--out"], cache = args["--cache"];
    unsigned jobs = args.count("--jobs") ? static_cast<unsigned>(std::stoi(args["--jobs"]))
                                         : std::max(2u, std::thread::hardware_concurrency());
    std::ifstream in(art / "manifest.json");
    if (!in) fail("cannot open " + (art / "manifest.json").string());
    json manifest = json::parse(in);
    std::vector<Item> items;
    auto add = [&](const std::string& name, const json& rec, const std::string& sheet) {
      Item it;
      it.name = name;
      it.sheet = sheet;
      it.svg = art / rec.at("svg").get<std::string>();
      it.png = cache / fs::path(rec.at("svg").get<std::string>()).replace_extension(".png");
      it.w = rec.at("w");
      it.h = rec.at("h");
      it.pw = it.w;
      it.ph = it.h;
      const double scale = rec.value("drawn_at", 1.0);
      if (!sheet.empty() && scale < 1) {
        if (!(scale > 0))
          fail("manifest entry " + name + ": drawn_at " + std::to_string(scale) + " is not above 0");
        it.pw = std::max(1, static_cast<int>(std::ceil(it.w * scale - 1e-6)));
        it.ph = std::max(1, static_cast<int>(std::ceil(it.h * scale - 1e-6)));
        // Its own cached picture: the same source is rasterised at full size for a loose file.
        it.png.replace_filename(it.png.stem().string() + "@" + std::to_string(it.pw) + "x" +
                                std::to_string(it.ph) + ".png");
      }
      if (!fs::exists(it.svg)) fail("manifest entry " + name + ": missing source " + it.svg.string());
      items.push_back(std::move(it));
    };
    for (auto& [name, rec] : manifest.at("frames").items()) {
      std::string sheet = rec.at("sheet");
      if (!manifest.at("sheets").contains(sheet)) fail("manifest entry " + name + ": unknown sheet " + sheet);
      add(name, rec, sheet);
      // A frame drawn among other sheets' frames may be in those sheets too, under the same name.
      for (const std::string& other : alsoInSheets(name, rec)) {
        if (!manifest.at("sheets").contains(other) || other == sheet)
          fail("manifest entry " + name + ": also_in_sheet " + other + " is not another sheet");
        add(name, rec, other);
      }
    }
    for (auto& [name, rec] : manifest.at("files").items()) {
      add(name, rec, "");
      // A loose picture may also be a frame of a sheet, under the same name.
      for (const std::string& sheet : alsoInSheets(name, rec)) {
        if (!manifest.at("sheets").contains(sheet))
          fail("manifest entry " + name + ": unknown sheet " + sheet);
        add(name, rec, sheet);
      }
    }
    fs::create_directories(cache);
    rasterise(items, cache, jobs);
    for (Item& it : items) {
      it.pixels = loadPng(it.png);
      if (it.pixels.w != it.pw || it.pixels.h != it.ph)
        fail("manifest entry " + it.name + ": rendered " + std::to_string(it.pixels.w) + "x" +
             std::to_string(it.pixels.h) + ", expected " + std::to_string(it.pw) + "x" +
             std::to_string(it.ph));
    }
    json index = {{"files", json::object()}, {"sheets", json::object()}};
    for (auto& [sheet, layout] : manifest.at("sheets").items()) {
      buildSheet(sheet, layout, items, out);
      index["sheets"][sheet] = layout.at("table");
    }
    for (const Item& it : items) {
      if (!it.sheet.empty()) continue;
      fs::create_directories((out / it.name).parent_path());
      fs::copy_file(it.png, out / it.name, fs::copy_options::overwrite_existing);
      index["files"][it.name] = it.name;
    }
    writeText(out / "art.index.json", index.dump(1) + "\n");
    contactSheet(items, out / "contact_sheet.png");
    std::cout << "atlas: " << items.size() << " frames and pictures\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "harvora_atlas: " << e.what() << "\n";
    return 1;
  }
}
