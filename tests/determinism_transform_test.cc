// Transformations build the same result from the same net wherever its objects lie in memory:
// every net is built again and again, its ports, labels, nodes, arcs and label links created in
// shuffled orders with unrelated allocations in between, and the canonical text of each result
// (normalized, reduced, composed, product, renamed, explored, state machine) must not change.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "automaton.h"
#include "fixtures.h"
#include "formula.h"
#include "hash_key.h"
#include "marking.h"
#include "myio.h"
#include "net_dump.h"
#include "petrinet.h"
#include "sample_nets.h"
#include "shuffled_copy.h"
#include "state.h"

using namespace vondrel;
using vondrel::testing::buildTwoCarriersOfOneLabel;
using vondrel::testing::Clutter;
using vondrel::testing::fixtureText;
using vondrel::testing::netDump;
using vondrel::testing::netFixtures;
using vondrel::testing::NetFixture;
using vondrel::testing::readNetFixture;
using vondrel::testing::shuffledCopy;

namespace {

// CTest runs these tests under two fixed keys of the hash tables and under a random one; the key
// is set before any net is built.
[[maybe_unused]] const bool fixedHashKey = vondrel::testing::useHashKeyFromEnvironment();

std::string normalizedText(const PetriNet& net) {
  PetriNet copy(net);
  const std::map<Transition*, std::string> labels = copy.normalize();
  std::vector<std::string> lines;
  for (const auto& entry : labels) {
    lines.push_back("edge label " + entry.first->getName() + " " + entry.second + "\n");
  }
  std::sort(lines.begin(), lines.end());
  std::string text = netDump(copy);
  for (const std::string& line : lines) {
    text += line;
  }
  return text;
}

std::string reducedText(const PetriNet& net) {
  PetriNet copy(net);
  const unsigned int passes = copy.reduce(0x3fff4);
  return "passes " + std::to_string(passes) + "\n" + netDump(copy);
}

/// The net composed with the mirror of another build of it.
std::string composedText(const PetriNet& net, Clutter& clutter) {
  PetriNet partner = shuffledCopy(net, clutter);
  partner.mirror();
  PetriNet copy(net);
  copy.compose(partner, "a.", "b.");
  return netDump(copy);
}

/// The product with a constraint net whose two transitions name the net's first two and its last
/// transition (by name).
std::string productText(const PetriNet& net, Clutter& clutter) {
  std::vector<std::string> names;
  for (const Transition* transition : net.getTransitions()) {
    names.push_back(transition->getName());
  }
  if (names.empty()) {
    return "";
  }
  std::sort(names.begin(), names.end());
  clutter.scatter();
  PetriNet constraint;
  Place& place = constraint.createPlace("c", 1, 0);
  clutter.scatter();
  Transition& second = constraint.createTransition("c2");
  clutter.scatter();
  Transition& first = constraint.createTransition("c1");
  constraint.createArc(place, first, 1);
  constraint.createArc(first, place, 1);
  constraint.createArc(place, second, 1);
  constraint.setConstraintLabels({{&first, {names.front(), names[std::min<std::size_t>(1, names.size() - 1)]}},
                                  {&second, {names.back()}}});
  PetriNet copy(net);
  copy.produce(constraint, "n", "c");
  return netDump(copy);
}

std::string renamedText(const PetriNet& net) {
  PetriNet copy(net);
  copy.canonicalNames();
  return netDump(copy);
}

/// The explored automaton: its state machine (states by number, edges in order, labels, final
/// states) and the marking of every state by place name.
std::string exploredText(const PetriNet& net) {
  PetriNet copy(net);
  const Automaton automaton(copy);
  std::string text = netDump(automaton.toStateMachine());
  const PetriNet machine = automaton.toStateMachine();
  std::vector<std::string> states;
  for (const Place* place : machine.getPlaces()) {
    const unsigned number = static_cast<unsigned>(std::stoul(place->getName().substr(1)));
    std::vector<std::string> tokens;
    for (const auto& entry : automaton.findState(number)->getMarking()->getMap()) {
      tokens.push_back(entry.first->getName() + "=" + std::to_string(entry.second));
    }
    std::sort(tokens.begin(), tokens.end());
    std::string line = "state " + place->getName() + ":";
    for (const std::string& count : tokens) {
      line += " " + count;
    }
    states.push_back(line + "\n");
  }
  std::sort(states.begin(), states.end());
  for (const std::string& line : states) {
    text += line;
  }
  return text;
}

/// The results of every transformation of a net, or of all but the exploration.
std::string transformedText(const PetriNet& net, bool explore, Clutter& clutter) {
  std::string text = "normalized\n" + normalizedText(net) + "reduced\n" + reducedText(net) + "composed\n" +
                     composedText(net, clutter) + "product\n" + productText(net, clutter) + "renamed\n" +
                     renamedText(net);
  if (explore) {
    text += "explored\n" + exploredText(net);
  }
  return text;
}

/// Builds the net anew several times and expects the same results from every build.
void expectSameResults(const PetriNet& source, bool explore, const std::string& name) {
  std::string first;
  for (unsigned build = 0; build < 6; ++build) {
    Clutter clutter(build * 7919 + 1);
    const PetriNet net = shuffledCopy(source, clutter);
    const std::string text = transformedText(net, explore, clutter);
    if (build == 0) {
      first = text;
    } else {
      ASSERT_EQ(text, first) << name << ", build " << build;
    }
  }
}

} // namespace

TEST(DeterminismTransform, TwoCarriersOfOneLabelNormalizeAlike) {
  PetriNet source;
  buildTwoCarriersOfOneLabel(source);
  for (unsigned build = 0; build < 20; ++build) {
    Clutter clutter(build + 1);
    PetriNet net = shuffledCopy(source, clutter);
    PetriNet normalized(net);
    normalized.normalize();
    // a comes first: t1 is not normal, so both carriers of a lose it; then b, still carried twice.
    EXPECT_EQ(netDump(normalized), R"(place p tokens=1 capacity=0
place p1 tokens=0 capacity=0
place p2 tokens=1 capacity=0
place p3 tokens=0 capacity=0
place p4 tokens=2 capacity=0
place q tokens=1 capacity=0
transition t1 type=INTERNAL cost=0
transition t2 type=INTERNAL cost=0
transition t3 type=OUTPUT cost=0 labels=/a:o*1
transition t4 type=OUTPUT cost=0 labels=/b:o*1
arc p -> t1 weight=1
arc p1 -> t3 weight=1
arc p2 -> t1 weight=1
arc p2 -> t2 weight=1
arc p3 -> t4 weight=1
arc p4 -> t1 weight=2
arc q -> t2 weight=1
arc t1 -> p1 weight=1
arc t1 -> p3 weight=2
arc t2 -> p1 weight=1
arc t3 -> p2 weight=1
arc t4 -> p4 weight=1
port "" input= output=a,b synchronous=
final AND(p1==0, p2==1, p3==0, p4==2)
)") << "build " << build;
    const Automaton automaton(net);
    const PetriNet machine = automaton.toStateMachine();
    EXPECT_EQ(machine.getPlaces().size(), 15u) << "build " << build;
    EXPECT_EQ(machine.getTransitions().size(), 21u) << "build " << build;
  }
}

TEST(DeterminismTransform, TwoCarriersOfOneLabel) {
  PetriNet net;
  buildTwoCarriersOfOneLabel(net);
  expectSameResults(net, true, "two carriers");
}

TEST(DeterminismTransform, Fixtures) {
  for (const NetFixture& fixture : netFixtures()) {
    SCOPED_TRACE(fixture.file);
    PetriNet net;
    readNetFixture(fixture, net);
    expectSameResults(net, fixture.bounded, fixture.file);
  }
}

namespace {

/// A small bounded open net: every transition puts back as many tokens as it takes, and carries
/// none, one or two labels of several names, kinds and ports.
void randomNet(PetriNet& net, std::mt19937& random) {
  std::vector<Place*> places;
  const unsigned placeCount = 1 + random() % 5;
  for (unsigned i = 0; i < placeCount; ++i) {
    places.push_back(&net.createPlace("p" + std::to_string(i), random() % 3, 0));
  }
  std::vector<Label*> labels{&net.createInputLabel("a"),       &net.createInputLabel("b", "x"),
                             &net.createOutputLabel("c"),      &net.createOutputLabel("d"),
                             &net.createSynchronizeLabel("s"), &net.createSynchronizeLabel("u", "x")};
  const unsigned transitionCount = 1 + random() % 6;
  for (unsigned i = 0; i < transitionCount; ++i) {
    Transition& transition = net.createTransition("t" + std::to_string(i));
    const unsigned weight = 1 + random() % 2;
    for (unsigned arcs = random() % 3; arcs > 0; --arcs) {
      Place& from = *places[random() % places.size()];
      Place& to = *places[random() % places.size()];
      if (net.findArc(from, transition) == nullptr && net.findArc(transition, to) == nullptr) {
        net.createArc(from, transition, weight);
        net.createArc(transition, to, weight);
      }
    }
    for (unsigned count = random() % 3; count > 0; --count) {
      transition.addLabel(*labels[random() % labels.size()], 1 + random() % 2);
    }
  }
  net.getFinalCondition() = (*places[random() % places.size()] >= 1u) || (*places[0] == 0u);
}

} // namespace

TEST(DeterminismTransform, RandomNets) {
  std::mt19937 random(20261228);
  for (int round = 0; round < 60; ++round) {
    PetriNet net;
    randomNet(net, random);
    expectSameResults(net, true, "random net " + std::to_string(round) + "\n" + netDump(net));
  }
}

TEST(DeterminismTransform, StateMachineOfReadAutomaton) {
  std::string first;
  for (unsigned build = 0; build < 6; ++build) {
    Clutter clutter(build + 1);
    clutter.scatter();
    std::istringstream in(fixtureText("philosophers-2.sa"));
    in >> io::sa;
    Automaton automaton;
    io::operator>>(in, automaton);
    const std::string text = netDump(automaton.toStateMachine());
    if (build == 0) {
      first = text;
    } else {
      EXPECT_EQ(text, first) << "build " << build;
    }
  }
}
