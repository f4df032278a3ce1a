// The same net gives the same bytes in every writer, wherever its objects lie in memory: each net
// is built again and again, with unrelated allocations in between and its objects created in
// other orders, and every text of the net, of its normalized, reduced and composed forms, and of
// its explored automaton and that automaton's state machine, must equal the first build's.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "automaton.h"
#include "condition.h"
#include "exception.h"
#include "formula.h"
#include "hash_key.h"
#include "invariants.h"
#include "marking.h"
#include "myio.h"
#include "net_dump.h"
#include "petrinet.h"
#include "sample_nets.h"
#include "shuffled_copy.h"
#include "writer_texts.h"

using namespace vondrel;
using vondrel::testing::Clutter;
using vondrel::testing::NetFixture;
using vondrel::testing::automatonTexts;
using vondrel::testing::buildTwoCarriersOfOneLabel;
using vondrel::testing::netDump;
using vondrel::testing::netFixtures;
using vondrel::testing::netInvariantsHold;
using vondrel::testing::netTexts;
using vondrel::testing::readNetFixture;
using vondrel::testing::shuffledCopy;
using vondrel::testing::writerText;

namespace {

// CTest runs these tests under two fixed keys of the hash tables and under a random one; the key
// is set before any net is built.
[[maybe_unused]] const bool fixedHashKey = vondrel::testing::useHashKeyFromEnvironment();

const unsigned everyReductionRule = PetriNet::DEAD_NODES | PetriNet::RULE_3P | PetriNet::RULE_3T | PetriNet::RULE_4 |
                                    PetriNet::RULE_5 | PetriNet::RULE_6 | PetriNet::RULE_7 | PetriNet::RULE_8 |
                                    PetriNet::RULE_9 | PetriNet::IDENTICAL_PLACES | PetriNet::IDENTICAL_TRANSITIONS |
                                    PetriNet::SERIES_PLACES | PetriNet::SERIES_TRANSITIONS |
                                    PetriNet::SELF_LOOP_PLACES | PetriNet::SELF_LOOP_TRANSITIONS;

/// What is compared of one form: its content in a text that does not depend on the order of its
/// objects (the net's dump; for an automaton its numbers of states and edges), and the texts of
/// all its writers. Content that differs is the transformation's doing, not the writers'.
struct Written {
  std::string content;
  std::string texts;
};

Written ofNet(const PetriNet& net) {
  return {netDump(net), netTexts(net)};
}

Written ofAutomaton(const Automaton& automaton) {
  return {writerText(automaton, [](std::ostream& s) { s << io::stat; }), automatonTexts(automaton)};
}

/// A form of a net: the net itself, a net made from it, or its explored automaton.
struct Form {
  const char* name;
  /// The net that the form writes; null for the net itself and for the automaton.
  PetriNet (*transform)(PetriNet& net);
  bool explores;
};

const Form forms[] = {
    {"Net", nullptr, false},
    {"Normalized",
     [](PetriNet& net) {
       PetriNet copy(net);
       copy.normalize();
       return copy;
     },
     false},
    {"Reduced",
     [](PetriNet& net) {
       PetriNet copy(net);
       copy.reduce(everyReductionRule);
       return copy;
     },
     false},
    {"ComposedWithItsMirror",
     [](PetriNet& net) {
       PetriNet mirrored(net);
       mirrored.mirror();
       PetriNet copy(net);
       copy.compose(mirrored, "A.", "B.");
       return copy;
     },
     false},
    {"Explored", nullptr, true},
    {"StateMachine", [](PetriNet& net) { return Automaton(net).toStateMachine(); }, true},
};

Written write(const Form& form, PetriNet& net) {
  if (form.transform != nullptr) {
    return ofNet(form.transform(net));
  }
  return form.explores ? ofAutomaton(Automaton(net)) : ofNet(net);
}

/// A net of the test, how to build it afresh, and whether it has few enough reachable markings
/// to be explored.
struct Source {
  std::string name;
  std::function<void(PetriNet&)> build;
  bool bounded;
};

/// A random net whose transitions never produce more tokens than they consume, so that its
/// reachable markings are few: places with tokens, labels of every kind in two ports, and a final
/// condition over the places that mixes conjunctions, disjunctions and comparisons.
void buildRandomNet(PetriNet& net, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Place*> places;
  for (unsigned i = 0, count = 2 + random() % 4; i < count; ++i) {
    places.push_back(&net.createPlace("p" + std::to_string(i), random() % 2, random() % 4 == 0 ? 2 : 0));
  }
  std::vector<Label*> labels;
  for (unsigned i = 0, count = random() % 5; i < count; ++i) {
    const std::string name = std::string(1, static_cast<char>('a' + random() % 3));
    const std::string port = random() % 2 == 0 ? "x" : "y";
    switch (random() % 3) {
    case 0:
      labels.push_back(&net.createInputLabel(name, port));
      break;
    case 1:
      labels.push_back(&net.createOutputLabel(name, port));
      break;
    default:
      labels.push_back(&net.createSynchronizeLabel(name, port));
      break;
    }
  }
  for (unsigned i = 0, count = 1 + random() % 4; i < count; ++i) {
    Transition& transition = net.createTransition("t" + std::to_string(i));
    Place& from = *places[random() % places.size()];
    const unsigned weight = 1 + random() % 2;
    net.createArc(from, transition, weight);
    if (random() % 3 != 0) {
      net.createArc(transition, *places[random() % places.size()], 1 + random() % weight);
    }
    for (Label* label : labels) {
      if (random() % 3 == 0) {
        transition.addLabel(*label, 1 + random() % 2);
      }
    }
  }
  Condition& condition = net.getFinalCondition();
  for (unsigned i = 0, count = 1 + random() % 3; i < count; ++i) {
    Marking marking(net, true);
    for (Place* place : places) {
      marking[*place] = random() % 2;
    }
    condition.addMarking(marking);
  }
  if (random() % 2 == 0) {
    condition.addProposition(*places[random() % places.size()] <= random() % 3, true);
  }
}

std::vector<Source> sources() {
  std::vector<Source> list = {{"TwoCarriersOfOneLabel", buildTwoCarriersOfOneLabel, true}};
  for (const NetFixture& fixture : netFixtures()) {
    list.push_back({fixture.file, [fixture](PetriNet& net) { readNetFixture(fixture, net); }, fixture.bounded});
  }
  for (unsigned seed = 1; seed <= 12; ++seed) {
    list.push_back({"random" + std::to_string(seed), [seed](PetriNet& net) { buildRandomNet(net, seed); }, true});
  }
  return list;
}

using Case = std::tuple<Source, Form>;

void PrintTo(const Source& source, std::ostream* stream) {
  *stream << source.name;
}

void PrintTo(const Form& form, std::ostream* stream) {
  *stream << form.name;
}

/// Every form of every source that the filter takes, the explored ones of the bounded sources
/// only.
std::vector<Case> cases(bool (*takes)(const Form&)) {
  std::vector<Case> list;
  for (const Source& source : sources()) {
    for (const Form& form : forms) {
      if ((source.bounded || !form.explores) && takes(form)) {
        list.emplace_back(source, form);
      }
    }
  }
  return list;
}

std::string testName(std::string name) {
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
  return testName(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}


class SameBytes : public ::testing::TestWithParam<Case> {};
class TransformedNetBytes : public ::testing::TestWithParam<Case> {};

// Each build reads or builds the net afresh among other allocations, and also copies it with its
// objects created in shuffled orders; every one of them gives the texts of the first build.
TEST_P(SameBytes, WhereverTheObjectsLie) {
  const Source& source = std::get<0>(GetParam());
  const Form& form = std::get<1>(GetParam());
  Clutter clutter(7);
  PetriNet first;
  source.build(first);
  ASSERT_TRUE(netInvariantsHold(first));
  const Written expected = write(form, first);
  const auto expectSame = [&expected, &form](PetriNet& net) {
    const Written written = write(form, net);
    EXPECT_EQ(written.content, expected.content) << "the transformation built another result";
    EXPECT_EQ(written.texts, expected.texts);
  };
  for (unsigned build = 1; build <= 4; ++build) {
    SCOPED_TRACE("build " + std::to_string(build));
    clutter.scatter();
    auto again = std::make_unique<PetriNet>();
    source.build(*again);
    expectSame(*again);
    PetriNet shuffled = shuffledCopy(*again, clutter);
    ASSERT_EQ(netDump(shuffled), netDump(first));
    expectSame(shuffled);
  }
}

// Copies of the net that a transformation made, each with its objects created in another order,
// give the same texts. (A copy's final condition is a simplified clone of the original's, so the
// copies are compared with each other.)
TEST_P(TransformedNetBytes, WhereverTheObjectsLie) {
  const Source& source = std::get<0>(GetParam());
  const Form& form = std::get<1>(GetParam());
  Clutter clutter(11);
  PetriNet net;
  source.build(net);
  PetriNet transformed = form.transform(net);
  PetriNet first = shuffledCopy(transformed, clutter);
  const std::string expected = netTexts(first);
  for (unsigned build = 1; build <= 4; ++build) {
    SCOPED_TRACE("copy " + std::to_string(build));
    clutter.scatter();
    PetriNet shuffled = shuffledCopy(transformed, clutter);
    ASSERT_EQ(netDump(shuffled), netDump(first));
    EXPECT_EQ(netTexts(shuffled), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Nets, SameBytes, ::testing::ValuesIn(cases([](const Form&) { return true; })), caseName);
INSTANTIATE_TEST_SUITE_P(Nets, TransformedNetBytes,
                         ::testing::ValuesIn(cases([](const Form& form) { return form.transform != nullptr; })),
                         caseName);

} // namespace
