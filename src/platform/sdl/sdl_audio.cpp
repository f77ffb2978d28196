#include "platform/sdl/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "platform/audio_silent.h"
#include "platform/log.h"
#include "platform/sdl/music_stream.h"

namespace hv {
namespace {

// What the mixer's effect on a streaming channel holds; freed when the channel stops.
struct StreamEffect {
  std::shared_ptr<MusicStream> stream;
};

void fillFromStream(int, void* buffer, int bytes, void* holder) {
  static_cast<StreamEffect*>(holder)->stream->fill(buffer, bytes);
}

void streamStopped(int, void* holder) {
  delete static_cast<StreamEffect*>(holder);
}

constexpr std::size_t kSilentLoopBytes = 4096;

}  // namespace

SdlAudio::SdlAudio(SoundResolver resolver) : Audio(std::move(resolver)) {
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  mixerRate_ = frequency;
  // Streams are written as 16-bit stereo; a device that took another format decodes music whole.
  canStream_ = format == AUDIO_S16SYS && channels == 2 && frequency > 0;
  silence_.assign(kSilentLoopBytes, 0);
  if (canStream_) silentLoop_ = Mix_QuickLoad_RAW(silence_.data(), Uint32(silence_.size()));
  canStream_ = canStream_ && silentLoop_;
}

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
  playingStreams_.clear();
  if (silentLoop_) Mix_FreeChunk(silentLoop_);
  for (auto& [id, chunk] : chunks_) Mix_FreeChunk(chunk);
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::optional<int> SdlAudio::decode(SoundId id, const std::filesystem::path& file, std::string& error) {
  if (canStream_ && file.extension() == ".ogg") {
    std::string why;
    if (auto info = MusicStream::probe(file, mixerRate_, why); info && info->lengthMs >= kStreamFromMs) {
      streamed_[static_cast<int>(id)] = file;
      return info->lengthMs;
    } else if (!info) {
      log::line("Audio: {} is decoded whole: {}", file.string(), why);
    }
  }
  Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
  if (!chunk) {
    error = Mix_GetError();
    return std::nullopt;
  }
  // SDL_mixer converts into a buffer sized for the conversion's worst case (twice the sound, from
  // mono to stereo) and keeps all of it: the sound keeps only its own bytes. The buffer is SDL's,
  // as Mix_FreeChunk expects.
  if (chunk->allocated && chunk->alen > 0) {
    if (void* fitted = SDL_realloc(chunk->abuf, chunk->alen)) chunk->abuf = static_cast<Uint8*>(fitted);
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
  streamed_.erase(static_cast<int>(id));
  const auto it = chunks_.find(static_cast<int>(id));
  if (it == chunks_.end()) return;
  Mix_FreeChunk(it->second);
  chunks_.erase(it);
}

bool SdlAudio::start(int channel, SoundId id, int loops) {
  if (const auto streamed = streamed_.find(static_cast<int>(id)); streamed != streamed_.end()) {
    std::shared_ptr<MusicStream> stream = MusicStream::open(streamed->second, loops);
    if (!stream) {
      log::line("Audio: cannot open {} to play it", streamed->second.string());
      return false;
    }
    const int mixer = mixerChannel(channel);
    if (Mix_PlayChannel(mixer, silentLoop_, -1) < 0) {
      log::line("Audio: cannot play on channel {}: {}", channel, Mix_GetError());
      return false;
    }
    auto* effect = new StreamEffect{stream};
    if (Mix_RegisterEffect(mixer, fillFromStream, streamStopped, effect) == 0) {
      delete effect;
      Mix_HaltChannel(mixer);
      log::line("Audio: cannot stream on channel {}: {}", channel, Mix_GetError());
      return false;
    }
    playingStreams_[channel] = std::move(stream);
    return true;
  }
  playingStreams_.erase(channel);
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
  playingStreams_.erase(channel);
}

bool SdlAudio::playing(int channel) const {
  if (const auto it = playingStreams_.find(channel); it != playingStreams_.end() && it->second->finished())
    return false;
  return Mix_Playing(mixerChannel(channel)) != 0;
}

void SdlAudio::step(int) {
  // A stream whose passes are over stops its silent loop too.
  for (auto it = playingStreams_.begin(); it != playingStreams_.end();) {
    if (it->second->finished()) {
      Mix_HaltChannel(mixerChannel(it->first));
      it = playingStreams_.erase(it);
    } else {
      ++it;
    }
  }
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
