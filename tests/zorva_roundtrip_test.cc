// Round trips through the zorva reader and writer: write, read, write gives the same text, for the
// fixtures and for random nets, and a net that zorva can express (no interface, roles, costs or
// capacities, the final condition true) comes back from owfn through zorva to the same owfn.
// The writer sorts every list by name, so both texts are compared byte for byte.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "invariants.h"
#include "myio.h"
#include "net_dump.h"
#include "petrinet.h"
#include "round_trip_cases.h"

using namespace vondrel;
using namespace std::string_literals;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

using vondrel::testing::fixtureText;

namespace {

PetriNet read(const std::string& text, std::ios_base& (*format)(std::ios_base&)) {
  std::istringstream in(text);
  in >> format;
  PetriNet net;
  io::operator>>(in, net);
  EXPECT_TRUE(netInvariantsHold(net));
  return net;
}

std::string write(const PetriNet& net, std::ios_base& (*format)(std::ios_base&)) {
  std::ostringstream out;
  out << format;
  io::operator<<(out, net);
  return out.str();
}

/// The name of node number k in one of several shapes that the zorva form reads as names; two
/// nodes of different numbers never share a name.
std::string nodeName(std::mt19937& random, int k) {
  const std::string number = std::to_string(k);
  switch (std::uniform_int_distribution<int>(0, 6)(random)) {
  case 0:
    return number;
  case 1:
    return number + "x";
  case 2:
    return "-n" + number;
  case 3:
    return "a$" + number + "-b";
  case 4:
    return "PLACE" + number;
  case 5:
    return "n" + number + "\x7f\xc3\xa9";
  default:
    return "n" + number;
  }
}

unsigned tokenCount(std::mt19937& random) {
  const int choice = std::uniform_int_distribution<int>(0, 9)(random);
  return choice == 9 ? 4294967295u : static_cast<unsigned>(choice % 4);
}

unsigned weight(std::mt19937& random, bool positive) {
  const unsigned tokens = tokenCount(random);
  return positive && tokens == 0 ? 1 : tokens;
}

/// A random net with at least one place and one transition, zorva names, token counts and arcs in
/// both directions. Unless owfn is to express it too, places have capacities and arcs may weigh 0.
void buildRandomNet(PetriNet& net, std::mt19937& random, bool owfnExpressible) {
  const int placeCount = std::uniform_int_distribution<int>(1, 12)(random);
  const int transitionCount = std::uniform_int_distribution<int>(1, 12)(random);
  std::vector<Place*> places;
  int k = 0;
  for (int i = 0; i < placeCount; ++i) {
    const unsigned capacity = owfnExpressible ? 0 : std::uniform_int_distribution<unsigned>(0, 3)(random);
    places.push_back(&net.createPlace(nodeName(random, k++), tokenCount(random), capacity));
  }
  for (int i = 0; i < transitionCount; ++i) {
    Transition& transition = net.createTransition(nodeName(random, k++));
    for (Place* place : places) {
      const int arcs = std::uniform_int_distribution<int>(0, 7)(random);
      if (arcs & 1) {
        net.createArc(*place, transition, weight(random, owfnExpressible));
      }
      if (arcs & 2) {
        net.createArc(transition, *place, weight(random, owfnExpressible));
      }
    }
  }
}

TEST(ZorvaRoundTrip, Fixtures) {
  for (const char* name : {"zorva-capacities.zorva", "zorva-markings.zorva", "zorva-repeated-arcs.zorva"}) {
    SCOPED_TRACE(name);
    const std::string first = write(read(fixtureText(name), io::zorva), io::zorva);
    EXPECT_EQ(write(read(first, io::zorva), io::zorva), first);
  }
}

TEST(ZorvaRoundTrip, RandomNetsComeBackWithoutTheirCapacities) {
  std::mt19937 random(20261227);
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    PetriNet net;
    buildRandomNet(net, random, false);
    const std::string first = write(net, io::zorva);
    const PetriNet again = read(first, io::zorva);
    EXPECT_EQ(write(again, io::zorva), first);

    PetriNet withoutCapacities;
    for (const Place* place : net.getPlaces()) {
      withoutCapacities.createPlace(place->getName(), place->getTokenCount(), 0);
    }
    for (const Transition* transition : net.getTransitions()) {
      withoutCapacities.createTransition(transition->getName());
    }
    for (const Arc* arc : net.getArcs()) {
      withoutCapacities.createArc(*withoutCapacities.findNode(arc->getSourceNode().getName()),
                                  *withoutCapacities.findNode(arc->getTargetNode().getName()), arc->getWeight());
    }
    EXPECT_EQ(netDump(again), netDump(withoutCapacities));
  }
}

TEST(ZorvaRoundTrip, OwfnThroughZorvaGivesTheSameOwfn) {
  std::vector<std::string> texts = {
      "PLACE INTERNAL p, q; INITIALMARKING p; FINALCONDITION TRUE;\n"
      "TRANSITION t CONSUME p; PRODUCE q:2;\nTRANSITION u CONSUME q:2; PRODUCE p;",
      "PLACE INTERNAL 1, 2, idle; INITIALMARKING 1: 3, 2: 4294967295; NOFINALMARKING\n"
      "TRANSITION 3 CONSUME 1, 2:4; PRODUCE 1:2, idle;\nTRANSITION empty CONSUME; PRODUCE;",
  };
  std::mt19937 random(4711);
  for (int round = 0; round < 100; ++round) {
    PetriNet net;
    buildRandomNet(net, random, true);
    texts.push_back(write(net, io::owfn));
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const std::string owfn = write(read(text, io::owfn), io::owfn);
    const std::string zorva = write(read(owfn, io::owfn), io::zorva);
    EXPECT_EQ(write(read(zorva, io::zorva), io::owfn), owfn);
  }
}


// Inputs at the edges of the form: NUL bytes and numbers at the limits of their types. Each reads
// and comes back, or is refused.

using vondrel::testing::RoundTripCase;

std::string nulError(int line) { return "net:" + std::to_string(line) + ": error near '\0': unexpected lexical token"s; }

std::vector<RoundTripCase> edgeCases() {
  const std::string transition = " TRANSITION t CONSUME ; PRODUCE ;";
  std::vector<RoundTripCase> rows = vondrel::testing::numberCases({
      {"PlaceName", "PLACE #; MARKING ;" + transition, "PLACE\n  #;", false},
      // Capacities are not written; the number only has to be read.
      {"Capacity", "PLACE SAFE # : p; MARKING ;" + transition, "PLACE\n  p;", false},
      {"TokenCount", "PLACE p;\nMARKING p:#;" + transition, "MARKING\n  p:#;", false},
      {"ArcWeight", "PLACE p; MARKING ; TRANSITION t CONSUME p:#; PRODUCE ;", "CONSUME p:#;", false},
  });
  const std::vector<RoundTripCase> others = {
      {"NulInPlaceName", "PLACE a\0b; MARKING ;"s + transition, "", nulError(1)},
      {"NulAfterKeyword", "PLACE p, PLACE\0x; MARKING ;"s + transition, "",
       "net:1: error near 'PLACE': syntax error, unexpected KEY_PLACE, expecting NUMBER or IDENT"},
      {"NulStartingAName", "PLACE p,\n\0x; MARKING ;"s + transition, "", nulError(2)},
      {"NulInNumber", "PLACE p; MARKING p:1\0;"s + transition, "", nulError(1)},
      {"NulInTransitionName", "PLACE p; MARKING ; TRANSITION t\0 CONSUME ; PRODUCE ;"s, "", nulError(1)},
      {"NulInCommentIsSkipped", "{ a\0b } PLACE p; MARKING ;"s + transition, "PLACE\n  p;\n", ""},
      {"NameWithLeadingZeros", "PLACE 007; MARKING 7:1;"s + transition, "MARKING\n  7:1;", ""},
  };
  rows.insert(rows.end(), others.begin(), others.end());
  return rows;
}

class ZorvaEdgeCases : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(ZorvaEdgeCases, ReadBackOrRefused) { vondrel::testing::expectNetRoundTrip(GetParam(), io::zorva); }

INSTANTIATE_TEST_SUITE_P(Inputs, ZorvaEdgeCases, ::testing::ValuesIn(edgeCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace
