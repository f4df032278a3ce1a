// libFuzzer harness of the woflan reader: every net it reads goes through the woflan writer and
// back, unless the form cannot hold it.

#include "component.h"
#include "harness.h"
#include "petrinet.h"

namespace {
/// The woflan form needs at least one place and one transition, and a transition written without
/// a preset or a postset arc leaves an empty list, which the reader refuses.
bool woflanHolds(const vondrel::PetriNet& net) {
  if (net.getPlaces().empty() || net.getTransitions().empty()) {
    return false;
  }
  for (const vondrel::Transition* transition : net.getTransitions()) {
    if (transition->getPresetArcs().empty() || transition->getPostsetArcs().empty()) {
      return false;
    }
  }
  return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return fuzz::readAndCheckRoundTrip<vondrel::PetriNet>(data, size, vondrel::io::woflan, woflanHolds);
}
