// libFuzzer harness of the sa reader.

#include "automaton.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::readAndWrite<vondrel::Automaton>(data, size, vondrel::io::sa);
}
