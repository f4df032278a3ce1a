// libFuzzer harness of the zorva reader: every net it reads goes through the zorva writer and
// back, unless the form cannot hold it. The writer leaves out capacities, which the text then
// lacks on both sides of the comparison.

#include "harness.h"
#include "petrinet.h"

namespace {
/// The zorva form needs at least one place and one transition.
bool zorvaHolds(const vondrel::PetriNet& net) { return !net.getPlaces().empty() && !net.getTransitions().empty(); }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::readAndCheckRoundTrip<vondrel::PetriNet>(data, size, vondrel::io::zorva, zorvaHolds);
}
