/*
 * Supplies nets for tests from two sources: small ones built in code and larger ones read from
 * fixture files. The builders add to the net they are given and return nothing. The fixture table
 * pairs a file with the format manipulator it needs, and readNetFixture uses both to read one
 * entry.
 */
#include "sample_nets.h"

#include <sstream>

#include "fixtures.h"
#include "formula.h"
#include "myio.h"

namespace vondrel {
namespace testing {

// One token circulates: forth moves it from p to q and back returns it. The net starts with the
// token on p, so its final condition does not hold at the start.
void buildWorkedExample(PetriNet& net) {
  Place& p = net.createPlace("p", 1, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& forth = net.createTransition("forth");
  Transition& back = net.createTransition("back");
  forth.addLabel(net.getInterface().addInputLabel("a", ""), 1);
  back.addLabel(net.getInterface().addOutputLabel("b", ""), 1);
  net.createArc(p, forth, 1);
  net.createArc(forth, q, 1);
  net.createArc(q, back, 1);
  net.createArc(back, p, 1);
  // The comparison of a place with a number yields a formula here and not a bool, and the
  // assignment goes through the returned reference into the net.
  net.getFinalCondition() = (q == 1);
}

// Label a is shared by t1 and t2, while t1 also carries b with the number 2, so a change to a
// reaches two transitions. No final condition is set here.
void buildTwoCarriersOfOneLabel(PetriNet& net) {
  Place& p = net.createPlace("p", 1, 0);
  Place& q = net.createPlace("q", 1, 0);
  Transition& t1 = net.createTransition("t1");
  Transition& t2 = net.createTransition("t2");
  Label& a = net.createOutputLabel("a");
  Label& b = net.createOutputLabel("b");
  net.createArc(p, t1, 1);
  net.createArc(q, t2, 1);
  t1.addLabel(a, 1);
  t1.addLabel(b, 2);
  t2.addLabel(a, 1);
}

// The table is built on the first call and kept, so the returned reference stays valid for later
// calls.
const std::vector<NetFixture>& netFixtures() {
  static const std::vector<NetFixture> fixtures = {
      {"owfn-condition-empty-place-in-disjunction.owfn", io::owfn, true},
      {"owfn-condition-false-with-empty-place.owfn", io::owfn, true},
      {"owfn-condition-false-without-places.owfn", io::owfn, true},
      {"owfn-condition-unsatisfiable-empty-place.owfn", io::owfn, false},
      {"owfn-default-port-beside-ports.owfn", io::owfn, false},
      {"owfn-interface-labels.owfn", io::owfn, false},
      {"owfn-interface-ports.owfn", io::owfn, true},
      {"owfn-synchronous-multiplicity.owfn", io::owfn, true},
      {"owfn-typed-places.owfn", io::owfn, false},
      {"owfn-weight-zero.owfn", io::owfn, false},
      {"pnml-crlf-latin1.pnml", io::pnml, true},
      {"pnml-ports-pages.pnml", io::pnml, true},
      {"pnml-process-mining.pnml", io::pnml, true},
      {"woflan-sample.wof", io::woflan, false},
      {"zorva-capacities.zorva", io::zorva, true},
      {"zorva-markings.zorva", io::zorva, true},
      {"zorva-repeated-arcs.zorva", io::zorva, true},
  };
  return fixtures;
}

void readNetFixture(const NetFixture& fixture, PetriNet& net) {
  std::istringstream in(fixtureText(fixture.file));
  in >> fixture.format;
  // The manipulator has to be applied to the stream first, as the read itself is not told the
  // format in another way.
  io::operator>>(in, net);
}

} // namespace testing
} // namespace vondrel
