#include "shell/app_context.h"

#include <fmt/format.h>

#include <stdexcept>

#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/ttf_font_metrics.h"
#include "shell/demo_scene.h"

namespace hv {
namespace {
DeviceInfo deviceFor(const std::string& name) {
  auto profile = deviceProfile(name);
  if (!profile) {
    std::string known;
    for (const auto& n : deviceProfileNames()) known += (known.empty() ? "" : ", ") + n;
    throw std::invalid_argument(fmt::format("unknown device \"{}\" (known: {})", name, known));
  }
  return *profile;
}
}  // namespace

std::filesystem::path AppContext::defaultResourceDir() {
  return std::filesystem::path(HARVORA_BUILD_DIR) / "res";
}

AppContext::AppContext(AppOptions options)
    : options_(std::move(options)),
      device_(deviceFor(options_.device)),
      area_(contentAreaFor(device_)),
      files_(std::make_unique<Files>(Files::Options{
          .resourceDir = options_.resourceDir.empty() ? defaultResourceDir() : options_.resourceDir,
          .documentsDir = options_.dataDir})),
      resources_(files_->resourceDir()) {
  device_.deviceId = loadDeviceId(files_->documentsDir());
  metrics_ = std::make_unique<TtfFontMetrics>(resources_);
  auto resolver = [this](std::string_view logical) { return resources_.path(logical); };
  if (options_.sound) {
    audio_ = SdlAudio::open(resolver);
  } else {
    audio_ = std::make_unique<SilentAudio>(resolver);
  }
  runtime_ = std::make_unique<Runtime>(contentSize(), resources_, *metrics_);
  particles_ = std::make_unique<ParticleSystem>(*runtime_);
  audioFrameListener_ = runtime_->addFrameListener([this] {
    // Whole milliseconds of the frame clock, the fractions carried over.
    const int ms = int(runtime_->now() - audioTime_);
    audioTime_ += ms;
    audio_->advance(ms);
  });
  log::line("Device: {} ({}), content {}x{}, resources {}", options_.device, device_.model, area_.width,
            area_.height, files_->resourceDir().string());
}

AppContext::~AppContext() {
  runtime_->removeFrameListener(audioFrameListener_);
  runtime_->scenes().clear();
  particles_.reset();
  runtime_.reset();
}

void AppContext::start() {
  runtime_->scenes().registerScene(
      "DemoScene", [this](const SceneParams& params) { return std::make_shared<DemoScene>(*this, params); });
  SceneParams params;
  if (options_.level) {
    // The game scene comes later; until then the demo stands in for it.
    log::line("Level {} will open here once the game scene exists; showing the demo", *options_.level);
    params.set("Level", *options_.level);
  }
  runtime_->scenes().gotoScene("DemoScene", std::move(params));
}

}  // namespace hv
