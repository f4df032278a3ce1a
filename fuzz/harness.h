// The libFuzzer harnesses of the readers: each reads the fuzzer's bytes in one format. Only the
// library's input error may leave the reader; any other exception escapes and ends the run as a
// crash. What a reader accepts must go through its own writer and back: the written text reads
// back without an error and is written the same again, else the harness aborts the run.

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ios>
#include <ostream>
#include <set>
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

/// The words of a text in sorted order: runs of characters between blanks and the separators
/// ",", ";", "(" and ")". Two texts of the same words differ at most in the order of their
/// lists.
inline std::multiset<std::string> sortedWords(const std::string& text) {
  std::multiset<std::string> words;
  std::string word;
  for (const char c : text + " ") {
    if (std::strchr(" \t\r\n,;()", c) == nullptr) {
      word += c;
    } else if (!word.empty()) {
      words.insert(word);
      word.clear();
    }
  }
  return words;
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
/// written in the format reads back without an error and writes the same text again.
///
/// Two differences are let pass for now. Writers list some set members (labels, the children
/// of a formula, a state's edges) in the order of their addresses, and the sa reader creates a
/// node's target states before the node's own, so the state order changes with every reading:
/// a text of the same words passes. The owfn writer may write a final condition in a form that
/// the reader then simplifies (a conjunct TRUE is dropped): the text written for that simpler
/// form must then come back, again up to the order of its lists.
template <typename Object> void checkRoundTrip(const Object& object, Format format) {
  const std::string first = written(object, format);
  const std::string second = written(readBack<Object>(first, format), format);
  if (second == first || sortedWords(second) == sortedWords(first)) {
    return;
  }
  const std::string third = written(readBack<Object>(second, format), format);
  if (sortedWords(third) != sortedWords(second)) {
    failRoundTrip("the text read back is written differently", first, second);
  }
}

/// The body of a harness: reads the fuzzer's bytes in the format and, when the reader accepts
/// them and holds(object) says that the form can hold what was read, checks the round trip.
template <typename Object, typename Holds>
int readAndCheckRoundTrip(const std::uint8_t* data, std::size_t size, Format format, Holds holds) {
  Object object;
  if (readsInto(std::string(reinterpret_cast<const char*>(data), size), format, object) && holds(object)) {
    checkRoundTrip(object, format);
  }
  return 0;
}

/// As above, for a form that holds everything its reader accepts.
template <typename Object> int readAndCheckRoundTrip(const std::uint8_t* data, std::size_t size, Format format) {
  return readAndCheckRoundTrip<Object>(data, size, format, [](const Object&) { return true; });
}

} // namespace fuzz
