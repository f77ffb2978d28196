#include "platform/log.h"

int main() {
  hv::log::line("Harvora");
  return 0;
}
