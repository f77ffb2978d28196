#pragma once
// The application's version text, as the store would report it; a recorded attempt names it.
namespace hv {
const char* appVersionText();
}  // namespace hv
