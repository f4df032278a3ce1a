// libFuzzer harness of the sa reader: every automaton it reads goes through the sa writer and
// back.

#include "automaton.h"
#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::readAndCheckRoundTrip<vondrel::Automaton>(data, size, vondrel::io::sa);
}
