// Round trips through the pnml writer and reader: write, read, write gives the same document byte
// for byte and the same net, for the fixtures and for random nets that the form can hold. Each
// document is the first one written of its net, so both number their arcs from 1.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "formula_text.h"
#include "invariants.h"
#include "marking.h"
#include "myio.h"
#include "net_dump.h"
#include "petrinet.h"
#include "xml_check.h"

using namespace vondrel;
using vondrel::testing::formulaText;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;
using vondrel::testing::wellFormedXml;

using vondrel::testing::fixtureText;

namespace {

PetriNet read(const std::string& text) {
  std::istringstream in(text);
  in >> io::pnml;
  PetriNet net;
  io::operator>>(in, net);
  EXPECT_TRUE(netInvariantsHold(net));
  return net;
}

std::string write(const PetriNet& net) {
  std::ostringstream out;
  out << io::pnml;
  io::operator<<(out, net);
  return out.str();
}

/// Writes the net, reads the document back and writes that net again: both documents are equal
/// and well-formed, and the net read back from the second equals the one from the first. Returns
/// the net read back first.
PetriNet expectRoundTrip(const PetriNet& net) {
  const std::string first = write(net);
  PetriNet again = read(first);
  const std::string second = write(again);
  EXPECT_TRUE(wellFormedXml(first));
  EXPECT_TRUE(wellFormedXml(second));
  EXPECT_EQ(second, first);
  EXPECT_EQ(netDump(read(second)), netDump(again));
  return again;
}

TEST(PnmlRoundTrip, Fixtures) {
  for (const char* name : {"pnml-ports-pages.pnml", "pnml-process-mining.pnml"}) {
    SCOPED_TRACE(name);
    const PetriNet net = read(fixtureText(name));
    EXPECT_EQ(netDump(expectRoundTrip(net)), netDump(net));
  }
}

TEST(PnmlRoundTrip, NetWithoutFinalMarkings) {
  // The net's constant true is written as one empty marking, which reads back as the initial
  // marking; from then on the round trip holds. The ids keep their ISO-8859-1 bytes, which the
  // written document declares as UTF-8, so these documents are not for xmllint.
  const PetriNet net = read(fixtureText("pnml-crlf-latin1.pnml"));
  const PetriNet again = read(write(net));
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "TRUE");
  EXPECT_EQ(formulaText(again.getFinalCondition().getFormula()), "AND(Ende==0, Stra\xdf" "e==2)");
  const std::string second = write(again);
  const PetriNet third = read(second);
  EXPECT_EQ(netDump(third), netDump(again));
  EXPECT_EQ(write(third), second);
}

/// A random net in what the form holds: places with tokens, arcs of any weight between places
/// and transitions, labels in the default port with at most one label of each kind per
/// transition, and a final condition of one to three final markings (a net without any is
/// written with one empty marking, which reads back as the initial marking).
PetriNet randomNet(unsigned seed) {
  std::mt19937 random(seed);
  auto below = [&random](unsigned bound) { return std::uniform_int_distribution<unsigned>(0, bound - 1)(random); };
  const char* const stems[] = {"p", "place_", "q.", "x-", "caf\xc3\xa9"};
  PetriNet net;
  std::vector<Place*> places;
  std::vector<Transition*> transitions;
  const unsigned placeCount = 1 + below(12);
  for (unsigned i = 0; i < placeCount; ++i) {
    places.push_back(&net.createPlace(stems[below(5)] + std::to_string(i), below(2) == 0 ? 0 : below(5)));
  }
  const unsigned transitionCount = below(10);
  for (unsigned i = 0; i < transitionCount; ++i) {
    transitions.push_back(&net.createTransition("t" + std::to_string(i)));
  }
  for (unsigned i = 0; !transitions.empty() && i < 3 * transitionCount; ++i) {
    Place& place = *places[below(placeCount)];
    Transition& transition = *transitions[below(transitionCount)];
    Node& source = below(2) == 0 ? static_cast<Node&>(place) : transition;
    Node& target = &source == &place ? static_cast<Node&>(transition) : place;
    if (net.findArc(source, target) == nullptr) {
      net.createArc(source, target, below(4));
    }
  }
  const Label::Type types[] = {Label::INPUT, Label::OUTPUT, Label::SYNCHRONOUS};
  std::vector<Label*> labels[3];
  for (unsigned i = 0, count = below(6); i < count; ++i) {
    const unsigned kind = below(3);
    const std::string name = "l" + std::to_string(i);
    labels[kind].push_back(types[kind] == Label::INPUT    ? &net.createInputLabel(name)
                           : types[kind] == Label::OUTPUT ? &net.createOutputLabel(name)
                                                          : &net.createSynchronizeLabel(name));
  }
  for (Transition* transition : transitions) {
    for (const std::vector<Label*>& ofKind : labels) {
      if (!ofKind.empty() && below(2) == 0) {
        transition->addLabel(*ofKind[below(static_cast<unsigned>(ofKind.size()))], 1);
      }
    }
  }
  for (unsigned i = 0, count = 1 + below(3); i < count; ++i) {
    Marking marking(net, true);
    for (Place* place : places) {
      marking[*place] = below(3);
    }
    net.getFinalCondition().addMarking(marking);
  }
  return net;
}

TEST(PnmlRoundTrip, RandomNets) {
  for (unsigned seed = 0; seed < 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const PetriNet net = randomNet(seed);
    EXPECT_EQ(netDump(expectRoundTrip(net)), netDump(net));
  }
}

} // namespace
