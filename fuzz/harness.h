// The one libFuzzer harness of the readers: reads the fuzzer's bytes in one format and writes the
// object that results to a null stream. Only the library's input error may leave the reader; any
// other exception escapes and ends the run as a crash.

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
  vondrel::io::operator<<(out, object);
  return 0;
}

} // namespace fuzz
