#include "app/version.h"

// The application's version text, as the store would report it.
namespace hv {
const char* appVersionText() {
  return "1.1.0";
}
}  // namespace hv
