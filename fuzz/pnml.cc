// libFuzzer harness of the pnml reader: every net it reads goes through the pnml writer and back.

#include "harness.h"
#include "petrinet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::readAndCheckRoundTrip<vondrel::PetriNet>(data, size, vondrel::io::pnml);
}
