#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "platform/audio_silent.h"
#include "platform/log.h"

namespace hv {

std::unique_ptr<Audio> SdlAudio::open(SoundResolver resolver) {
  if (Mix_QuerySpec(nullptr, nullptr, nullptr) != 0) {
    log::line("Audio: the sound device is already in use by another player; playing silently");
    return std::make_unique<SilentAudio>(std::move(resolver));
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    log::line("Audio: no sound device ({}); playing silently", SDL_GetError());
    return std::make_unique<SilentAudio>(std::move(resolver));
  }
  Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC | MIX_INIT_OPUS);
  if (Mix_OpenAudio(48000, AUDIO_S16SYS, 2, 1024) != 0) {
    log::line("Audio: cannot open the sound device ({}); playing silently", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return std::make_unique<SilentAudio>(std::move(resolver));
  }
  Mix_AllocateChannels(kChannelCount);
  Mix_ReserveChannels(2);  // the mixer never picks 0 or 1 (our 31, 32) on its own
  return std::unique_ptr<Audio>(new SdlAudio(std::move(resolver)));
}

SdlAudio::~SdlAudio() {
  Mix_HaltChannel(-1);
  for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::optional<int> SdlAudio::decode(SoundId id, const std::filesystem::path& file, std::string& error) {
  Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
  if (!chunk) {
    error = Mix_GetError();
    return std::nullopt;
  }
  int frequency = 48000;
  Uint16 format = AUDIO_S16SYS;
  int channels = 2;
  Mix_QuerySpec(&frequency, &format, &channels);
  const long long frameBytes = static_cast<long long>(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  chunks_[static_cast<int>(id)] = chunk;
  if (frameBytes <= 0 || frequency <= 0) return 0;
  return static_cast<int>(static_cast<long long>(chunk->alen) / frameBytes * 1000 / frequency);
}

void SdlAudio::discard(SoundId id) {
  const auto it = chunks_.find(static_cast<int>(id));
  if (it == chunks_.end()) return;
  Mix_FreeChunk(it->second);
  chunks_.erase(it);
}

bool SdlAudio::start(int channel, SoundId id, int loops) {
  const auto it = chunks_.find(static_cast<int>(id));
  if (it == chunks_.end()) return false;
  if (Mix_PlayChannel(mixerChannel(channel), it->second, loops) < 0) {
    log::line("Audio: cannot play on channel {}: {}", channel, Mix_GetError());
    return false;
  }
  return true;
}

void SdlAudio::halt(int channel) {
  Mix_HaltChannel(mixerChannel(channel));
}

bool SdlAudio::playing(int channel) const {
  return Mix_Playing(mixerChannel(channel)) != 0;
}

void SdlAudio::setOutputVolume(int channel, float volume) {
  Mix_Volume(mixerChannel(channel), static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)));
}

void SdlAudio::pause(int channel) {
  Mix_Pause(mixerChannel(channel));
}

void SdlAudio::resume(int channel) {
  Mix_Resume(mixerChannel(channel));
}

}  // namespace hv
