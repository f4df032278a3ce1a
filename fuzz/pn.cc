// libFuzzer harness of the pn reader, which fills a reader object instead of returning a net.

#include "harness.h"
#include "parser-pn-wrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  vondrel::parser::pn::Parser reader;
  try {
    reader.read(in);
  } catch (const vondrel::exception::InputError&) {
  }
  return 0;
}
