/*
 * Two share targets: one answers inside the call after trying the SDL clipboard, the other queues
 * callbacks until a test answers.
 */
#include "platform/services/share_service.h"

#include <SDL.h>

#include "platform/log.h"

namespace hv {

void ClipboardShareService::share(std::string_view text, Done done) {
  // SDL needs a terminated string, which a view does not promise.
  const std::string copy(text);
  const bool copied = SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(copy.c_str()) == 0;
  if (!copied) log::line("Share: the clipboard is unavailable ({})", SDL_GetError());
  if (done) done(copied ? ShareResult::CopiedToClipboard : ShareResult::Failed);
}

void RecordingShareService::share(std::string_view text, Done done) {
  texts.emplace_back(text);
  waiting_.push_back(std::move(done));
}

bool RecordingShareService::answer(ShareResult result) {
  if (waiting_.empty()) return false;
  // Taken off the queue before it runs, so the callback may call share or answer again.
  Done done = std::move(waiting_.front());
  waiting_.erase(waiting_.begin());
  if (done) done(result);
  return true;
}

}  // namespace hv
