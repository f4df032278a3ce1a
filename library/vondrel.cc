/*
 * Returns a fixed version text and a C-linkage presence marker.
 */
#include "vondrel.h"

namespace vondrel {

std::string version() {
  return "Vondrel 4.02-unreleased\nhttps://vondrel.invalid/";
}

} // namespace vondrel

extern "C" int libvondrel_is_present() {
  return 0;
}
