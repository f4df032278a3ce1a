// Round trips through the woflan writer and reader: write, read, write gives the same text twice
// and a net with the same places, token counts, transitions and arc weights, for the fixture, for
// the owfn fixtures and for random nets with names that hold the format's own words and signs.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures.h"
#include "invariants.h"
#include "myio.h"
#include "petrinet.h"
#include "round_trip_cases.h"

using namespace vondrel;
using namespace std::string_literals;
using vondrel::testing::netInvariantsHold;

using vondrel::testing::fixtureText;

namespace {

PetriNet read(const std::string& text, std::ios_base& (*format)(std::ios_base&) = io::woflan) {
  std::istringstream in(text);
  in >> format;
  PetriNet net;
  io::operator>>(in, net);
  EXPECT_TRUE(netInvariantsHold(net));
  return net;
}

std::string write(const PetriNet& net) {
  std::ostringstream out;
  out << io::woflan;
  io::operator<<(out, net);
  return out.str();
}

/// What the woflan form keeps of a net: place names with token counts, transition names and
/// weighted arcs, one sorted line each.
std::string structure(const PetriNet& net) {
  std::vector<std::string> lines;
  for (const Place* place : net.getPlaces()) {
    lines.push_back("place " + place->getName() + " " + std::to_string(place->getTokenCount()));
  }
  for (const Transition* transition : net.getTransitions()) {
    lines.push_back("transition " + transition->getName());
  }
  for (const Arc* arc : net.getArcs()) {
    lines.push_back("arc " + arc->getSourceNode().getName() + " -> " + arc->getTargetNode().getName() + " " +
                    std::to_string(arc->getWeight()));
  }
  std::sort(lines.begin(), lines.end());
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

void expectRoundTrip(const PetriNet& net) {
  const std::string first = write(net);
  const PetriNet again = read(first);
  EXPECT_EQ(structure(again), structure(net));
  EXPECT_EQ(write(again), first);
}

TEST(WoflanRoundTrip, Fixture) {
  const PetriNet net = read(fixtureText("woflan-sample.wof"));
  EXPECT_EQ(structure(net), "arc arrive -> buffer slot 2\n"
                            "arc buffer slot -> consume 1\n"
                            "arc consume -> free slots 1\n"
                            "arc deliver -> buffer slot 1\n"
                            "arc deliver -> idle 1\n"
                            "arc free slots -> leave 1\n"
                            "arc free slots -> produce 1\n"
                            "arc idle -> produce 1\n"
                            "arc produce -> ready 1\n"
                            "arc ready -> deliver 1\n"
                            "place buffer slot 0\n"
                            "place free slots 2\n"
                            "place idle 1\n"
                            "place ready 0\n"
                            "transition arrive\n"
                            "transition consume\n"
                            "transition deliver\n"
                            "transition leave\n"
                            "transition produce\n");
  expectRoundTrip(net);
}

TEST(WoflanRoundTrip, OwfnFixtures) {
  for (const char* name : {"owfn-interface-labels.owfn", "owfn-interface-ports.owfn", "owfn-typed-places.owfn"}) {
    SCOPED_TRACE(name);
    expectRoundTrip(read(fixtureText(name), io::owfn));
  }
}

/// Random nets: up to eight places and transitions whose names mix letters with blanks, line
/// feeds, ";", "~", "-" and the keywords; token counts up to 2^31 - 1; arcs of weight 1 to 3, so
/// that some transitions have no preset or no postset.
class RandomNets {
public:
  explicit RandomNets(unsigned seed) : random_(seed) {}

  void build(PetriNet& net) {
    const unsigned places = pick(1, 8);
    const unsigned transitions = pick(1, 8);
    std::vector<Place*> placeList;
    while (placeList.size() < places) {
      const std::string name = randomName();
      if (!net.containsNode(name)) {
        placeList.push_back(&net.createPlace(name, pick(0, 3) == 0 ? pick(0, 2147483647u) : pick(0, 2)));
      }
    }
    for (unsigned created = 0; created < transitions;) {
      const std::string name = randomName();
      if (net.containsNode(name)) {
        continue;
      }
      Transition& transition = net.createTransition(name);
      ++created;
      for (Place* place : placeList) {
        if (pick(0, 3) == 0) {
          net.createArc(*place, transition, pick(1, 3));
        }
        if (pick(0, 3) == 0) {
          net.createArc(transition, *place, pick(1, 3));
        }
      }
    }
  }

private:
  unsigned pick(unsigned low, unsigned high) { return std::uniform_int_distribution<unsigned>(low, high)(random_); }

  std::string randomName() {
    static const char* const pieces[] = {"a", "b", "p", " ", "\n", ";", "~", "-", "--", "in", "out", "place", "trans", "init", "7", "\t", "\xc3\xa4"};
    std::string name;
    for (unsigned length = pick(1, 4); name.size() < length;) {
      name += pieces[pick(0, sizeof pieces / sizeof *pieces - 1)];
    }
    return name;
  }

  std::mt19937 random_;
};

TEST(WoflanRoundTrip, RandomNets) {
  RandomNets nets(20261227);
  for (int trial = 0; trial < 300; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    PetriNet net;
    nets.build(net);
    expectRoundTrip(net);
  }
}


// Inputs at the edges of the form: NUL bytes and token counts at the limits of their type. Each
// reads and comes back, or is refused.

using vondrel::testing::RoundTripCase;

std::string nulError(int line) { return "net:" + std::to_string(line) + ": error near '\0': unexpected lexical token"s; }

std::vector<RoundTripCase> edgeCases() {
  const std::string transition = "trans \"t\" in \"p\" out \"p\";";
  std::vector<RoundTripCase> rows = vondrel::testing::numberCases({
      {"TokenCount", "place \"p\"\n init #;" + transition, "place \"p\"  init #;", false},
  });
  const std::vector<RoundTripCase> others = {
      {"NulInPlaceName", "place \"a\0b\";"s + transition, "", nulError(1)},
      {"NulOnLaterLineOfAName", "place \"a\n\n\0b\";"s + transition, "", nulError(3)},
      {"NulInTransitionLabel", "place \"p\"; trans \"t\" ~\"\0x\" in \"p\" out \"p\";"s, "", nulError(1)},
      {"NulAfterKeyword", "place\0 \"p\";"s + transition, "", nulError(1)},
      {"NulInNumber", "place \"p\" init 1\0;"s + transition, "", nulError(1)},
      {"NulInCommentIsSkipped", "-- a\0b\nplace \"p\";"s + transition, "place \"p\";\n", ""},
  };
  rows.insert(rows.end(), others.begin(), others.end());
  return rows;
}

class WoflanEdgeCases : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(WoflanEdgeCases, ReadBackOrRefused) { vondrel::testing::expectNetRoundTrip(GetParam(), io::woflan); }

INSTANTIATE_TEST_SUITE_P(Inputs, WoflanEdgeCases, ::testing::ValuesIn(edgeCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace
