// The one libFuzzer harness of the readers: reads the fuzzer's bytes in one format and writes the
// object that results to a null stream. Only the library's input error may leave the reader and
// only its not-implemented error the writer; any other exception escapes and ends the run as a
// crash.

#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "exception.h"
#include "myio.h"

namespace fuzz {

/// Takes all output and keeps none of it.
class NullBuffer : public std::streambuf {
protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

template <typename Object>
int readAndWrite(const std::uint8_t* data, std::size_t size, std::ios_base& (*format)(std::ios_base&)) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  in >> format;
  Object object;
  try {
    vondrel::io::operator>>(in, object);
  } catch (const vondrel::exception::InputError&) {
    return 0;
  }
  NullBuffer buffer;
  std::ostream out(&buffer);
  out << format;
  try {
    vondrel::io::operator<<(out, object);
  } catch (const vondrel::exception::NotImplementedError&) {
    // A writer's own word that its form cannot express the object (such as the empty
    // conjunction that a final marking of a net without places gives).
  }
  return 0;
}

} // namespace fuzz
