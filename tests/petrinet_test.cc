#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "formula.h"
#include "invariants.h"
#include "petrinet.h"

using namespace vondrel;
using vondrel::testing::netInvariantsHold;

TEST(PetriNet, NewNetIsEmpty) {
  PetriNet net;
  EXPECT_TRUE(net.getNodes().empty());
  EXPECT_TRUE(net.getArcs().empty());
  EXPECT_TRUE(net.getRoles().empty());
  EXPECT_TRUE(net.getSynchronizedTransitions().empty());
  EXPECT_EQ(net.getWarnings(), 0u);
  ASSERT_EQ(net.getInterface().getPorts().size(), 1u);
  EXPECT_EQ(net.getInterface().getPorts().begin()->first, "");
  EXPECT_TRUE(net.getFinalCondition() == true);
  EXPECT_TRUE(netInvariantsHold(net));
}

struct NamingCase {
  const char* title;
  std::vector<std::pair<char, std::string>> existing; // 'p' place or 't' transition, name
  char kind;                                           // kind of the unnamed node to create
  std::string expected;
};

class UnnamedNodes : public ::testing::TestWithParam<NamingCase> {};

TEST_P(UnnamedNodes, GetSmallestFreeNumber) {
  const NamingCase& c = GetParam();
  PetriNet net;
  for (const auto& node : c.existing) {
    if (node.first == 'p') {
      net.createPlace(node.second, 0, 0);
    } else {
      net.createTransition(node.second);
    }
  }
  Node& created = c.kind == 'p' ? static_cast<Node&>(net.createPlace("", 0, 0))
                                : static_cast<Node&>(net.createTransition(""));
  EXPECT_EQ(created.getName(), c.expected);
  EXPECT_TRUE(netInvariantsHold(net));
}

INSTANTIATE_TEST_SUITE_P(
    Naming, UnnamedNodes,
    ::testing::Values(NamingCase{"EmptyNetPlace", {}, 'p', "p1"},
                      NamingCase{"EmptyNetTransition", {}, 't', "t1"},
                      NamingCase{"SecondPlace", {{'p', "p1"}}, 'p', "p2"},
                      NamingCase{"FillsGap", {{'p', "p1"}, {'p', "p3"}}, 'p', "p2"},
                      NamingCase{"TransitionNameBlocksPlace", {{'t', "p1"}}, 'p', "p2"},
                      NamingCase{"PlacesDoNotBlockTransitions", {{'p', "p1"}}, 't', "t1"},
                      NamingCase{"LeadingZeroIsAnotherName", {{'p', "p01"}}, 'p', "p1"}),
    [](const ::testing::TestParamInfo<NamingCase>& info) { return info.param.title; });

TEST(PetriNet, UniqueNamesFollowRenamesAndDeletions) {
  PetriNet net;
  EXPECT_EQ(net.getUniqueNodeName("x"), "x1");
  net.createPlace("x", 0, 0);
  EXPECT_EQ(net.getUniqueNodeName("x"), "x1");

  Place& p1 = net.createPlace("", 0, 0);
  Place& p2 = net.createPlace("", 0, 0);
  net.createPlace("", 0, 0);
  EXPECT_EQ(net.getUniqueNodeName("p"), "p4");
  net.deletePlace(p2);
  EXPECT_EQ(net.createPlace("", 0, 0).getName(), "p2");
  p1.setName("renamed");
  EXPECT_EQ(net.createPlace("", 0, 0).getName(), "p1");
  EXPECT_EQ(net.createPlace("", 0, 0).getName(), "p4");
  net.clear();
  EXPECT_EQ(net.createPlace("", 0, 0).getName(), "p1");
}

TEST(PetriNet, LookupByNameAndKind) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Transition& t = net.createTransition("t");
  EXPECT_EQ(net.findNode("p"), &p);
  EXPECT_EQ(net.findPlace("p"), &p);
  EXPECT_EQ(net.findTransition("p"), nullptr);
  EXPECT_EQ(net.findTransition("t"), &t);
  EXPECT_EQ(net.findPlace("t"), nullptr);
  EXPECT_EQ(net.findNode("nothing"), nullptr);

  p.setName("q");
  EXPECT_EQ(net.findNode("q"), &p);
  EXPECT_EQ(net.findNode("p"), nullptr);
  EXPECT_FALSE(net.containsNode("p"));

  PetriNet other;
  Place& namesake = other.createPlace("q", 0, 0);
  EXPECT_TRUE(net.containsNode("q"));
  EXPECT_FALSE(net.containsNode(namesake));
  EXPECT_TRUE(net.containsNode(p));
}

TEST(PetriNet, RenamingOntoNamesInUseKeepsEveryNodeFindable) {
  PetriNet net;
  Place& a = net.createPlace("a", 0, 0);
  Place& b = net.createPlace("b", 0, 0);
  // a takes b's name, then b moves on: the entry under "b" designates a and must stay.
  a.setName("b");
  b.setName("c");
  EXPECT_EQ(net.findNode("b"), &a);
  EXPECT_EQ(net.findNode("c"), &b);
  EXPECT_EQ(net.findNode("a"), nullptr);
  EXPECT_TRUE(netInvariantsHold(net));

  // Deleting a node whose former name another node holds leaves that other node filed.
  Place& x = net.createPlace("x", 0, 0);
  Place& y = net.createPlace("y", 0, 0);
  x.setName("y");
  net.deletePlace(y);
  EXPECT_EQ(net.findNode("y"), &x);
  EXPECT_TRUE(netInvariantsHold(net));
}

// Thousands of nodes created, renamed and deleted in a scattered order: every name finds the node
// filed last under it, also after the index grew and after removals in the middle of its runs.
TEST(PetriNet, NameIndexFollowsManyRenamesAndDeletions) {
  PetriNet net;
  std::map<std::string, Node*> expected;
  std::vector<Place*> places;
  for (int i = 0; i < 3000; ++i) {
    Place& place = net.createPlace("n" + std::to_string(i), 0, 0);
    places.push_back(&place);
    expected[place.getName()] = &place;
  }
  for (std::size_t i = 0; i < places.size(); i += 3) {
    const std::string oldName = places[i]->getName();
    places[i]->setName("m" + std::to_string(i * 7 % 1000));
    expected.erase(oldName);
    expected[places[i]->getName()] = places[i];
  }
  for (std::size_t i = 1; i < places.size(); i += 4) {
    const auto entry = expected.find(places[i]->getName());
    if (entry != expected.end() && entry->second == places[i]) {
      expected.erase(entry);
    }
    net.deletePlace(*places[i]);
  }
  for (const auto& entry : expected) {
    EXPECT_EQ(net.findNode(entry.first), entry.second) << entry.first;
  }
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "n" + std::to_string(i);
    EXPECT_EQ(net.containsNode(name), expected.count(name) != 0) << name;
  }
}

TEST(PetriNet, FindArcSearchesOneDirection) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Transition& t = net.createTransition("t");
  Arc& arc = net.createArc(p, t, 2);
  EXPECT_EQ(net.findArc(p, t), &arc);
  EXPECT_EQ(net.findArc(t, p), nullptr);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(PetriNet, DeletingAPlaceRemovesItsArcsAndPropositions) {
  PetriNet net;
  Place& p = net.createPlace("p", 1, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& in = net.createTransition("in");
  Transition& out = net.createTransition("out");
  Label& label = net.createInputLabel("a", "");
  in.addLabel(label, 1);
  net.createArc(in, p, 1);
  net.createArc(p, out, 1);
  net.createArc(q, in, 1);
  net.getFinalCondition() = (p == 1) && (q == 0);
  label.getPort().removeLabel("a"); // the type of "in" now lags behind its labels
  EXPECT_EQ(in.getType(), Transition::INPUT);

  net.deletePlace(p);
  EXPECT_EQ(net.findNode("p"), nullptr);
  EXPECT_EQ(net.getArcs().size(), 1u);
  EXPECT_TRUE(in.getPostset().empty());
  EXPECT_TRUE(out.getPreset().empty());
  EXPECT_EQ(in.getType(), Transition::INTERNAL); // recomputed when its arc went
  EXPECT_EQ(net.getFinalCondition().concerningPlaces(), std::set<const Place*>{&q});
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(PetriNet, DeletingANodeRemovesEveryArcEvenWhenTwoJoinOnePair) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 1);
  net.createArc(p, t, 2);
  net.deleteTransition(t);
  EXPECT_TRUE(net.getArcs().empty());
  EXPECT_TRUE(p.getPostsetArcs().empty());
  EXPECT_TRUE(p.getPostset().empty());
}

TEST(PetriNet, SynchronizedTransitionsFollowTheirLabels) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  Label& sync = net.createSynchronizeLabel("s", "");
  t.addLabel(sync, 1);
  EXPECT_EQ(t.getType(), Transition::INTERNAL);
  EXPECT_EQ(net.getSynchronizedTransitions(), std::set<Transition*>{&t});
  t.removeLabel(sync);
  EXPECT_TRUE(net.getSynchronizedTransitions().empty());
  t.addLabel(sync, 1);
  net.deleteTransition(t);
  EXPECT_TRUE(net.getSynchronizedTransitions().empty());
  EXPECT_TRUE(sync.getTransitions().empty());
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(PetriNet, ClearLeavesANewNet) {
  PetriNet net;
  Place& p = net.createPlace("", 1, 0);
  Transition& t = net.createTransition("");
  net.createArc(p, t, 1);
  t.addRole("r");
  net.setWarnings(7);
  net.createPort("a");
  net.createInputLabel("x", "a");
  net.getFinalCondition() = false;
  std::map<Transition*, std::set<std::string>> constraints{{&t, {"u"}}};
  net.setConstraintLabels(constraints);
  net.clear();
  EXPECT_TRUE(net.getNodes().empty());
  EXPECT_TRUE(net.getArcs().empty());
  EXPECT_TRUE(net.getRoles().empty());
  EXPECT_EQ(net.getWarnings(), 0u);
  EXPECT_EQ(net.getInterface().getPorts().size(), 1u);
  EXPECT_TRUE(net.getFinalCondition() == true);
  EXPECT_EQ(net.createPlace("", 0, 0).getName(), "p1");
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(PetriNet, DeletedTransitionLosesItsConstraintLabels) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  net.setConstraintLabels({{&t, {"a"}}, {&u, {"b"}}});
  net.deleteTransition(t);
  // Copying reads every constraint key; a stale key would point to freed memory.
  PetriNet copy(net);
  EXPECT_EQ(copy.getTransitions().size(), 1u);
}

TEST(PetriNet, RolesAndWarnings) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  t.addRoles({"a", "b"});
  net.addRole("c");
  EXPECT_EQ(net.getRoles(), (std::set<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(net.isRoleSpecified("a"));
  EXPECT_FALSE(net.isRoleSpecified("d"));
  EXPECT_EQ(t.getRoles(), (std::set<std::string>{"a", "b"}));
  net.setWarnings(3);
  EXPECT_EQ(net.getWarnings(), 3u);
}

TEST(PetriNet, MetaInformationPrefersPresenceOnTheStream) {
  PetriNet read;
  std::istringstream input("");
  input >> io::meta(io::CREATOR, "reader");
  EXPECT_EQ(read.getMetaInformation(input, io::CREATOR, "default"), "reader");

  PetriNet copy(read);
  std::ostringstream withEmptyEntry;
  withEmptyEntry << io::meta(io::INVOCATION, "");
  EXPECT_EQ(copy.getMetaInformation(withEmptyEntry, io::INVOCATION, "default"), "");

  std::ostringstream fresh;
  EXPECT_EQ(copy.getMetaInformation(fresh, io::INVOCATION, "default"), "default");
  EXPECT_TRUE(io::util::StreamMetaData<io::util::MetaMap>::data(fresh).empty());
}

TEST(PetriNet, ProgramPaths) {
  PetriNet::setPetrify("/opt/petrify");
  PetriNet::setGenet("genet");
  EXPECT_EQ(PetriNet::pathToPetrify_, "/opt/petrify");
  EXPECT_EQ(PetriNet::pathToGenet_, "genet");
  PetriNet::setPetrify("");
  PetriNet::setGenet("");
}

TEST(SetHelpers, StandardSetOperations) {
  const std::set<int> ab{1, 2};
  const std::set<int> bc{2, 3};
  EXPECT_EQ(util::setUnion(ab, bc), (std::set<int>{1, 2, 3}));
  EXPECT_EQ(util::setIntersection(ab, bc), (std::set<int>{2}));
  EXPECT_EQ(util::setIntersection(ab, std::set<int>{}), std::set<int>{});
  EXPECT_EQ(util::setDifference(ab, bc), (std::set<int>{1}));
}
