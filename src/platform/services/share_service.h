#pragma once
// The share sheet. On the desktop the text goes to the clipboard, and the caller is told so that
// it can say where the text went (an alert "copied to the clipboard").
//
//   share.share(text, [](ShareResult r) { if (r == ShareResult::CopiedToClipboard) ... });
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace hv {

enum class ShareResult { Shared, CopiedToClipboard, Failed };

class ShareService {
 public:
  using Done = std::function<void(ShareResult)>;
  virtual ~ShareService() = default;
  // `done` runs exactly once, on the event thread.
  virtual void share(std::string_view text, Done done) = 0;
};

// SDL_SetClipboardText; Failed (with one log line) when there is no clipboard, as in a run
// without a window.
class ClipboardShareService final : public ShareService {
 public:
  void share(std::string_view text, Done done) override;
};

// Keeps every text and its callback; a test answers with answer(), in order of the calls.
class RecordingShareService final : public ShareService {
 public:
  void share(std::string_view text, Done done) override;
  // Runs the oldest unanswered callback with `result`; false when none waits.
  bool answer(ShareResult result);

  std::vector<std::string> texts;

 private:
  std::vector<Done> waiting_;
};

}  // namespace hv
