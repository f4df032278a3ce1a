// libFuzzer harness of the pnml reader: a document that the reader accepts is written as pnml; that
// text must read back without an error and be written the same again. Any other outcome ends the
// run as a crash.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "exception.h"
#include "myio.h"
#include "petrinet.h"

namespace fuzz {
namespace {

using Format = std::ios_base& (*)(std::ios_base&);

template <typename Object> std::string written(const Object& object, Format format) {
  std::ostringstream out;
  out << format;
  vondrel::io::operator<<(out, object);
  return out.str();
}

/// Reads the bytes in the format; when the reader accepts them, checks that the object's text
/// reads back into an object that is written as the same text.
template <typename Object> int readWriteReadBack(const std::uint8_t* data, std::size_t size, Format format) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  in >> format;
  Object object;
  try {
    vondrel::io::operator>>(in, object);
  } catch (const vondrel::exception::InputError&) {
    return 0;
  }
  const std::string first = written(object, format);
  std::istringstream back(first);
  back >> format;
  Object again;
  // An input error here escapes: the reader refuses what its own writer wrote.
  vondrel::io::operator>>(back, again);
  const std::string second = written(again, format);
  if (second != first) {
    std::fprintf(stderr, "written text:\n%s\nwritten again after reading it back:\n%s\n", first.c_str(),
                 second.c_str());
    std::abort();
  }
  return 0;
}

} // namespace
} // namespace fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::readWriteReadBack<vondrel::PetriNet>(data, size, vondrel::io::pnml);
}
