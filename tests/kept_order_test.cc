// The writers list places, transitions and the final condition in an order that the net works
// out once and keeps. After any change to a net that has been written, every writer must give
// the texts of the same net changed alike before it was ever written.

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

#include "condition.h"
#include "formula.h"
#include "myio.h"
#include "petrinet.h"
#include "writer_texts.h"

using namespace vondrel;
using vondrel::testing::netTexts;

namespace {

// Place and transition names whose name order is not their order of creation; a final condition
// of several operators whose children are ordered by text.
const char* const openNet = R"(
INTERFACE
  PORT north
    INPUT a;
    OUTPUT b;
  PORT south
    SYNCHRONOUS s;
PLACE
  m, z, c, q;
INITIALMARKING
  m, z:2;
FINALCONDITION
  ((z = 0 AND m = 1) OR (q >= 1 AND c = 0)) AND NOT (m <> 2);
TRANSITION y
  CONSUME a, m;
  PRODUCE b, q;
  SYNCHRONIZE s;
TRANSITION k
  CONSUME q:2;
  PRODUCE c, z;
TRANSITION d
  CONSUME c;
  PRODUCE m;
)";

PetriNet readOpenNet() {
  PetriNet net;
  std::istringstream text(openNet);
  io::operator>>(text >> io::owfn, net);
  return net;
}

Place& place(PetriNet& net, const std::string& name) {
  Place* found = net.findPlace(name);
  if (found == nullptr) {
    throw std::logic_error("no place " + name);
  }
  return *found;
}

Transition& transition(PetriNet& net, const std::string& name) {
  Transition* found = net.findTransition(name);
  if (found == nullptr) {
    throw std::logic_error("no transition " + name);
  }
  return *found;
}

struct Change {
  const char* name;
  std::function<void(PetriNet&)> apply;
};

std::ostream& operator<<(std::ostream& stream, const Change& change) { return stream << change.name; }

const Change changes[] = {
    {"RenamePlaceToTheFront", [](PetriNet& net) { place(net, "z").setName("a0"); }},
    {"RenameTransitionToTheEnd", [](PetriNet& net) { transition(net, "d").setName("zz"); }},
    {"CreatePlace", [](PetriNet& net) { net.createPlace("b0", 1); }},
    {"CreateTransitionWithArcs",
     [](PetriNet& net) {
       Transition& t = net.createTransition("a1");
       net.createArc(place(net, "q"), t);
       net.createArc(t, place(net, "c"), 3);
     }},
    {"DeletePlaceOfTheCondition", [](PetriNet& net) { net.deletePlace(place(net, "z")); }},
    {"DeleteTransition", [](PetriNet& net) { net.deleteTransition(transition(net, "k")); }},
    {"PrefixNodeNames", [](PetriNet& net) { net.prefixNodeNames("x."); }},
    {"MergeNameHistory", [](PetriNet& net) { place(net, "m").mergeNameHistory(place(net, "c")); }},
    {"ConditionAddProposition",
     [](PetriNet& net) {
       net.getFinalCondition().addProposition(formula::FormulaEqual(place(net, "c"), 4, nullptr), false);
     }},
    {"ConditionAssigned",
     [](PetriNet& net) { net.getFinalCondition() = formula::FormulaGreater(place(net, "q"), 1, nullptr); }},
    {"ConditionFalse", [](PetriNet& net) { net.getFinalCondition() = false; }},
    {"ConditionNegated", [](PetriNet& net) { net.getFinalCondition().negate(); }},
    {"ConditionWithoutNegation", [](PetriNet& net) { net.getFinalCondition().removeNegation(); }},
    {"ConditionDnf", [](PetriNet& net) { net.getFinalCondition().dnf(); }},
    {"ConditionEvaluatePlace", [](PetriNet& net) { net.getFinalCondition().evaluatePlace(place(net, "m")); }},
    {"ConditionReplacePlace",
     [](PetriNet& net) { net.getFinalCondition().replacePlace(place(net, "z"), place(net, "c")); }},
    {"ConditionAllOtherPlacesEmpty",
     [](PetriNet& net) {
       net.getFinalCondition() = formula::FormulaEqual(place(net, "q"), 1, nullptr);
       net.getFinalCondition().allOtherPlacesEmpty(net);
     }},
    {"Reduce",
     [](PetriNet& net) { net.reduce(PetriNet::SERIES_PLACES | PetriNet::SERIES_TRANSITIONS | PetriNet::RULE_6); }},
    {"Normalize", [](PetriNet& net) { net.normalize(); }},
    {"ComposeWithMirror",
     [](PetriNet& net) {
       PetriNet mirror(net);
       mirror.mirror();
       net.compose(mirror, "1.", "2.");
     }},
    {"Cleared", [](PetriNet& net) { net.clear(); }},
    {"CopyAssignedFromAnother",
     [](PetriNet& net) {
       PetriNet other = readOpenNet();
       other.prefixNodeNames("o.");
       net = other;
     }},
    {"MoveAssignedFromAWrittenNet",
     [](PetriNet& net) {
       PetriNet other = readOpenNet();
       other.prefixNodeNames("o.");
       netTexts(other);
       net = std::move(other);
       // The emptied net keeps no order of the nodes it gave away.
       const std::string empty = netTexts(PetriNet());
       EXPECT_EQ(netTexts(other), empty);
     }},
};

class KeptOrder : public ::testing::TestWithParam<Change> {};

// The net changed without having been written is written first: the pnml arc ids and the dot
// cluster numbers count on across writes of one net and start again with another net.
TEST_P(KeptOrder, WrittenNetChangedWritesAsANetChangedUnwritten) {
  PetriNet written = readOpenNet();
  netTexts(written);
  GetParam().apply(written);
  PetriNet unwritten = readOpenNet();
  GetParam().apply(unwritten);
  const std::string expected = netTexts(unwritten);
  EXPECT_EQ(netTexts(written), expected);
}

INSTANTIATE_TEST_SUITE_P(Changes, KeptOrder, ::testing::ValuesIn(changes),
                         [](const ::testing::TestParamInfo<Change>& info) { return std::string(info.param.name); });

TEST(KeptOrder, MovedNetWritesAsBeforeTheMove) {
  PetriNet net = readOpenNet();
  const std::string before = netTexts(net);
  const PetriNet moved(std::move(net));
  EXPECT_EQ(netTexts(moved), before);
}

} // namespace
