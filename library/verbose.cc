/*
 * Provides a silent and a printing status function with the same signature, so either can be
 * assigned to the status pointer.
 */
#include "verbose.h"

#include <cstdarg>
#include <cstdio>

namespace vondrel {
namespace verbose {

void quiet(const char*, ...) {}

void defaultStatus(const char* format, ...) {
  std::fputs("VONDREL: ", stderr);
  va_list arguments;
  va_start(arguments, format);
  std::vfprintf(stderr, format, arguments);
  va_end(arguments);
  std::fputc('\n', stderr);
}

StatusFunction status = quiet;

} // namespace verbose
} // namespace vondrel
