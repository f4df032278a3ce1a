// libFuzzer harness of the pnml reader.

#include "harness.h"
#include "petrinet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::readAndWrite<vondrel::PetriNet>(data, size, vondrel::io::pnml);
}
