#pragma once
// The listener lists of the runtime (per-frame listeners, pollers, system listeners) and of the
// touch dispatcher (runtime touch listeners). add() returns a ListenerHandle that stops the
// listener with cancel(); the handle refers to the list weakly, so cancelling after the list is
// gone does nothing. Keep it in a ScopedListener to stop it when its owner goes.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/scoped.h"

namespace hv {

namespace detail {
struct ListenerState {
  bool done = false;
};
}  // namespace detail

class ListenerHandle {
 public:
  ListenerHandle() = default;
  explicit ListenerHandle(std::weak_ptr<detail::ListenerState> s) : state_(std::move(s)) {}
  void cancel() {
    if (auto s = state_.lock()) s->done = true;
  }
  bool isActive() const {
    auto s = state_.lock();
    return s && !s->done;
  }

 private:
  std::weak_ptr<detail::ListenerState> state_;
};

using ScopedListener = Scoped<ListenerHandle>;

template <class Fn>
class ListenerList {
 public:
  ListenerHandle add(std::function<Fn> fn) {
    prune();
    auto entry = std::make_shared<Entry>();
    entry->fn = std::move(fn);
    entries_.push_back(entry);
    return ListenerHandle(std::weak_ptr<detail::ListenerState>(entry));
  }

  // Calls `call(fn)` for each listener that is live when its turn comes, in the order they were
  // added, until `call` returns true. One added meanwhile waits for the next pass.
  template <class Call>
  bool forEachUntil(Call&& call) {
    const auto snapshot = entries_;
    bool stopped = false;
    for (const auto& entry : snapshot) {
      if (entry->done) continue;
      auto fn = entry->fn;  // the listener may cancel itself while it runs
      if (call(fn)) {
        stopped = true;
        break;
      }
    }
    prune();
    return stopped;
  }

  int count() const {
    int n = 0;
    for (const auto& e : entries_) n += !e->done;
    return n;
  }

 private:
  struct Entry : detail::ListenerState {
    std::function<Fn> fn;
  };
  void prune() {
    std::erase_if(entries_, [](const auto& e) { return e->done; });
  }
  std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace hv
