// The libFuzzer harnesses of the readers: each reads the fuzzer's bytes in one format. Only the
// library's input error may leave the reader; any other exception escapes and ends the run as a
// crash. What a reader accepts must go through its own writer and back: the written text reads
// back without an error and is written the same again, else the harness aborts the run.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ios>
#include <ostream>
#include <sstream>
#include <string>

#include "exception.h"
#include "myio.h"

namespace fuzz {

/// A format manipulator such as vondrel::io::owfn.
using Format = std::ios_base& (*)(std::ios_base&);

/// Reads the text in the format into the object; false when the reader refuses it with the
/// library's input error.
template <typename Object> bool readsInto(const std::string& text, Format format, Object& object) {
  std::istringstream in(text);
  in >> format;
  try {
    vondrel::io::operator>>(in, object);
  } catch (const vondrel::exception::InputError&) {
    return false;
  }
  return true;
}

/// The object written in the format.
template <typename Object> std::string written(const Object& object, Format format) {
  std::ostringstream out;
  out << format;
  vondrel::io::operator<<(out, object);
  return out.str();
}

/// Ends the run as a crash, with the reason and the texts that show it on standard error.
[[noreturn]] inline void failRoundTrip(const char* reason, const std::string& first, const std::string& second) {
  std::fprintf(stderr, "round trip failed: %s\n--- first text ---\n%s\n--- second text ---\n%s\n", reason,
               first.c_str(), second.c_str());
  std::abort();
}

/// The object that the text, written in the format, reads back as; ends the run when the reader
/// refuses it.
template <typename Object> Object readBack(const std::string& text, Format format) {
  Object object;
  std::istringstream in(text);
  in >> format;
  try {
    vondrel::io::operator>>(in, object);
  } catch (const vondrel::exception::InputError& failure) {
    failRoundTrip("the written text does not read back", text,
                  failure.message_ + " at line " + std::to_string(failure.line_) + ", token '" + failure.token_ +
                      "'");
  }
  return object;
}

/// Checks that the object, which a reader accepted, goes through its writer and back: the text
/// written in the format reads back without an error and writes the same bytes again.
///
/// The owfn writer writes a final condition with the propositions on places that it forces empty
/// as the constants they then equal, which the reader folds away; for that form
/// foldsOnce allows one such round, after which the text must come back byte for byte.
template <typename Object> void checkRoundTrip(const Object& object, Format format, bool foldsOnce) {
  const std::string first = written(object, format);
  const std::string second = written(readBack<Object>(first, format), format);
  if (second == first) {
    return;
  }
  if (!foldsOnce) {
    failRoundTrip("the text read back is written differently", first, second);
  }
  const std::string third = written(readBack<Object>(second, format), format);
  if (third != second) {
    failRoundTrip("the text read back is written differently", second, third);
  }
}

/// Every object can be held by a form that its reader fills completely.
template <typename Object> bool holdsEverything(const Object&) { return true; }

/// The body of a harness: reads the fuzzer's bytes in the format and, when the reader accepts
/// them and holds(object) says that the form can hold what was read, checks the round trip.
template <typename Object, typename Holds = bool (*)(const Object&)>
int readAndCheckRoundTrip(const std::uint8_t* data, std::size_t size, Format format,
                          Holds holds = holdsEverything<Object>, bool foldsOnce = false) {
  Object object;
  if (readsInto(std::string(reinterpret_cast<const char*>(data), size), format, object) && holds(object)) {
    checkRoundTrip(object, format, foldsOnce);
  }
  return 0;
}

} // namespace fuzz
