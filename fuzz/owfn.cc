// libFuzzer harness of the owfn reader: reads the fuzzer's bytes as owfn text and writes the net
// that results to a null stream. Only the library's input error may leave the reader; any other
// exception escapes this function and ends the run as a crash.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "exception.h"
#include "myio.h"
#include "petrinet.h"

namespace {

/// Takes all output and keeps none of it.
class NullBuffer : public std::streambuf {
protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  in >> vondrel::io::owfn;
  vondrel::PetriNet net;
  try {
    vondrel::io::operator>>(in, net);
  } catch (const vondrel::exception::InputError&) {
    return 0;
  }
  NullBuffer buffer;
  std::ostream out(&buffer);
  out << vondrel::io::owfn;
  vondrel::io::operator<<(out, net);
  return 0;
}
