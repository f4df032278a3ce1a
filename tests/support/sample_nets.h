#pragma once

#include <ios>
#include <vector>

#include "petrinet.h"

namespace vondrel {
namespace testing {

/// The two-place cycle of the exploration's worked example: p (1 token) -> forth (input label a)
/// -> q -> back (output label b) -> p, final when q holds one token.
void buildWorkedExample(PetriNet& net);

/// Two carriers of one label: p (1 token) -> t1 -> output labels a (once) and b (twice), and
/// q (1 token) -> t2 -> output label a.
void buildTwoCarriersOfOneLabel(PetriNet& net);

/// A net fixture in tests/data, the format it is written in, and whether its reachable markings
/// are few enough to be explored.
struct NetFixture {
  const char* file;
  std::ios_base& (*format)(std::ios_base&);
  bool bounded;
};

/// The net fixtures of the owfn, pnml, woflan and zorva readers. The synthesis results (.pn) are
/// left out: they are read only together with a run of the synthesis program.
const std::vector<NetFixture>& netFixtures();

/// Reads the fixture into the net.
void readNetFixture(const NetFixture& fixture, PetriNet& net);

} // namespace testing
} // namespace vondrel
