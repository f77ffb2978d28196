#pragma once
// For the art pipeline: the scales each sheet frame is drawn at, counted by draws in steps of 1/100
// and written when the renderer goes. A frame rasterised smaller than it is drawn blurs; one
// rasterised larger wastes texture memory and fill rate. Set HARVORA_FRAME_SCALES to a folder to
// record; the file is named for the process (frame_scales.PID.json), so several runs can write
// beside each other, and tools/artgen/frame_scales.py sums them.
#include <map>
#include <string>
#include <string_view>

namespace hv {

class FrameScaleLog {
 public:
  // Records when the variable names a folder; otherwise does nothing.
  FrameScaleLog();
  ~FrameScaleLog();
  FrameScaleLog(const FrameScaleLog&) = delete;
  FrameScaleLog& operator=(const FrameScaleLog&) = delete;

  bool on() const { return !folder_.empty(); }
  // `scale`: content units drawn per content unit of the frame's own size.
  void note(std::string_view frame, float scale);
  // Draws by frame and by scale step (scale × 100, rounded up).
  const std::map<std::string, std::map<int, long long>, std::less<>>& draws() const { return draws_; }

 private:
  std::string folder_;
  std::map<std::string, std::map<int, long long>, std::less<>> draws_;
};

}  // namespace hv
