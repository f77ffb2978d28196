#pragma once
// One way to stop what an owner started: every timer, tween and listener handle has cancel(), and
// Scoped<Handle> cancels it when it goes out of scope (EnTT's scoped_connection). An owner keeps
// Scoped members, so one that forgets a handle in its teardown, or whose constructor throws
// halfway, leaves nothing calling into it.
//
//   ScopedTimer hint_ = runtime.timers().after(7000, [this] { showHint(); });
//   ScopedListener frame_ = runtime.addFrameListener([this] { step(); });
//   hint_.cancel();  // explicit cancel still works; so does assigning a new handle
#include <utility>

namespace hv {

template <class Handle>
class Scoped : public Handle {
 public:
  Scoped() = default;
  Scoped(Handle handle) : Handle(std::move(handle)) {}  // NOLINT: taking a handle is the point
  ~Scoped() { this->cancel(); }
  Scoped(const Scoped&) = delete;
  Scoped& operator=(const Scoped&) = delete;
  Scoped(Scoped&& other) noexcept : Handle(other.release()) {}
  Scoped& operator=(Scoped&& other) noexcept {
    if (this != &other) *this = other.release();
    return *this;
  }
  // Replacing the handle cancels the one held before: nobody else could stop it.
  Scoped& operator=(Handle handle) {
    this->cancel();
    Handle::operator=(std::move(handle));
    return *this;
  }
  // Gives up ownership: the handle keeps running and is returned uncancelled.
  Handle release() { return std::exchange(static_cast<Handle&>(*this), Handle{}); }
};

}  // namespace hv
