// libFuzzer harness of the owfn reader: every net it reads goes through the owfn writer and back
// (a final condition may fold once).

#include "harness.h"
#include "petrinet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::readAndCheckRoundTrip<vondrel::PetriNet>(data, size, vondrel::io::owfn,
                                                          fuzz::holdsEverything<vondrel::PetriNet>, true);
}
