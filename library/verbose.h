#pragma once

namespace vondrel {
namespace verbose {

/// A status function: a printf-style format and its arguments.
using StatusFunction = void (*)(const char* format, ...);

/// Prints nothing; the initial status function.
void quiet(const char* format, ...);

/// Writes "VONDREL: ", the formatted text and a line feed to standard error.
void defaultStatus(const char* format, ...);

/// The status function through which the library reports; never null.
extern StatusFunction status;

} // namespace verbose
} // namespace vondrel
