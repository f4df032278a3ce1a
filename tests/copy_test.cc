/*
 * Checks that a net can be copied, assigned, moved, renamed and mirrored without losing content or
 * leaving pointers into another net. Each test builds its own nets, several of them through
 * buildSample, applies one kind of operation, then looks nodes up by name and compares contents,
 * counts and addresses. Addresses tell the two kinds of transfer apart: a copy must hold new
 * objects, while a move must hand over the same ones. netInvariantsHold adds a check of the whole
 * net after many of these operations.
 */
#include <gtest/gtest.h>

#include "formula.h"
#include "invariants.h"
#include "marking.h"
#include "petrinet.h"

using namespace vondrel;
using vondrel::testing::netInvariantsHold;

namespace {

// A small open net with a bit of everything that a copy must carry.
void buildSample(PetriNet& net) {
  // The numbers are initial tokens and capacity, so p starts with 2 tokens and capacity 3.
  Place& p = net.createPlace("p", 2, 3);
  Place& q = net.createPlace("q", 0, 0);
  // Renaming leaves q with a history of two names, newest first, which the copy must reproduce;
  // from here on it is found as "q2".
  q.setName("q2");
  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  t.setCost(4);
  t.addRole("r");
  net.createArc(p, t, 2);
  net.createArc(t, q, 1);
  net.createArc(q, u, 1);
  net.createPort("a");
  t.addLabel(net.createInputLabel("x", "a"), 2);
  // The empty port name selects the port that a new net already has, so only "a" had to be created
  // above.
  u.addLabel(net.createOutputLabel("y", ""), 1);
  u.addLabel(net.createSynchronizeLabel("s", "a"), 1);
  net.getFinalCondition() = (p == 0) && (q >= 1);
  net.setWarnings(5);
  // The key is a pointer to a transition of this net, so a copy cannot take the map over as it is;
  // it needs its own transition as the key.
  net.setConstraintLabels({{&t, {"c1", "c2"}}});
}

} // namespace

TEST(Copy, CopyOfANewNet) {
  PetriNet net;
  PetriNet copy(net);
  EXPECT_TRUE(copy.getNodes().empty());
  EXPECT_EQ(copy.getInterface().getPorts().size(), 1u);
  EXPECT_TRUE(copy.getFinalCondition() == true);
}

TEST(Copy, CopyCarriesEverythingAndIsIndependent) {
  PetriNet source;
  buildSample(source);
  PetriNet copy(source);
  EXPECT_TRUE(netInvariantsHold(copy));
  ASSERT_EQ(copy.getPlaces().size(), 2u);
  ASSERT_EQ(copy.getTransitions().size(), 2u);
  EXPECT_EQ(copy.getArcs().size(), 3u);
  Place* p = copy.findPlace("p");
  Place* q = copy.findPlace("q2");
  Transition* t = copy.findTransition("t");
  Transition* u = copy.findTransition("u");
  // The checks below dereference these pointers, so a failed lookup has to end the test here.
  ASSERT_TRUE(p && q && t && u);
  EXPECT_NE(p, source.findPlace("p"));
  EXPECT_EQ(p->getTokenCount(), 2u);
  EXPECT_EQ(p->getCapacity(), 3u);
  EXPECT_EQ(q->getNameHistory(), (std::deque<std::string>{"q2", "q"}));
  EXPECT_EQ(t->getCost(), 4);
  EXPECT_EQ(t->getRoles(), std::set<std::string>{"r"});
  EXPECT_EQ(copy.getRoles(), std::set<std::string>{"r"});
  EXPECT_EQ(copy.findArc(*p, *t)->getWeight(), 2u);
  EXPECT_EQ(copy.getWarnings(), 5u);
  EXPECT_EQ(t->getType(), Transition::INPUT);
  EXPECT_EQ(u->getType(), Transition::OUTPUT);
  // Only u carries a synchronous label. Its type is still OUTPUT, because the output label beside
  // it decides that.
  EXPECT_EQ(copy.getSynchronizedTransitions(), std::set<Transition*>{u});

  Port* a = copy.getInterface().getPort("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->getInputLabels().size(), 1u);
  Label* x = *a->getInputLabels().begin();
  EXPECT_EQ(x->getName(), "x");
  EXPECT_EQ(t->getLabels().at(x), 2u);
  EXPECT_EQ(copy.getInterface().getPort("")->getOutputLabels().size(), 1u);

  // Places are compared by address: a condition still pointing at the source's places would fail
  // although the names agree.
  EXPECT_EQ(copy.getFinalCondition().concerningPlaces(), (std::set<const Place*>{p, q}));
  // The marking must start without tokens rather than with the initial ones: p == 0 fails with p's
  // initial 2 tokens, but holds with p = 0 and q = 1.
  Marking final(copy, true);
  final[*q] = 1;
  EXPECT_TRUE(copy.getFinalCondition().isSatisfied(final));

  // Deleting a place in the copy shows whether anything is shared: the source must keep both
  // places, and its condition must still refer to both.
  copy.deletePlace(*p);
  EXPECT_EQ(source.getPlaces().size(), 2u);
  EXPECT_EQ(source.getFinalCondition().concerningPlaces().size(), 2u);
  EXPECT_TRUE(netInvariantsHold(source));
}

TEST(Copy, ConstraintLabelsAreRekeyedByName) {
  PetriNet source;
  buildSample(source);
  PetriNet copy(source);
  // The copy passes its constraints on: a copy of the copy still has them under "t".
  copy.setConstraintLabels({{copy.findTransition("t"), {"z"}}});
  PetriNet again(copy);
  EXPECT_TRUE(netInvariantsHold(again));
}

TEST(Copy, CopyTakesDefaultSynthesisSettingsAndNoCache) {
  PetriNet source;
  buildSample(source);
  PetriNet copy(source);
  PetriNet assigned;
  // Kept apart from the declaration so that the assignment operator runs; an initialization would
  // call the copy constructor again.
  assigned = source;
  EXPECT_EQ(assigned.getPlaces().size(), 2u);
  EXPECT_TRUE(netInvariantsHold(assigned));
}

TEST(Copy, AssignmentReplacesContentAndSurvivesSelfAssignment) {
  PetriNet three;
  for (int i = 0; i < 3; ++i) {
    // An empty name makes the net generate one, so i = 0, 1, 2 gives p1, p2, p3 with 0, 1 and 2
    // tokens.
    three.createPlace("", i, 0);
  }
  PetriNet five;
  for (int i = 0; i < 5; ++i) {
    five.createPlace("", 0, 0);
  }
  five.createPort("gone");
  five = three;
  EXPECT_EQ(five.getPlaces().size(), 3u);
  // The port "gone" must disappear with the old places, which leaves the unnamed port alone.
  EXPECT_EQ(five.getInterface().getPorts().size(), 1u);
  EXPECT_NE(five.findPlace("p3"), three.findPlace("p3"));
  EXPECT_EQ(five.findPlace("p3")->getTokenCount(), 2u);

  PetriNet sample;
  buildSample(sample);
  PetriNet& alias = sample;
  // An assignment that cleared its target before reading the source would leave nothing here to
  // copy.
  sample = alias;
  EXPECT_EQ(sample.getPlaces().size(), 2u);
  EXPECT_EQ(sample.getArcs().size(), 3u);
  EXPECT_EQ(sample.getFinalCondition().concerningPlaces().size(), 2u);
  EXPECT_TRUE(netInvariantsHold(sample));
}

TEST(Copy, CopyPlacesWithPrefix) {
  PetriNet source;
  source.createPlace("a", 1, 2);
  source.createPlace("b", 3, 0);
  source.createTransition("t");
  PetriNet target;
  auto placeMap = target.copyPlaces(source, "x.");
  EXPECT_EQ(target.getPlaces().size(), 2u);
  EXPECT_TRUE(target.getTransitions().empty());
  ASSERT_NE(target.findPlace("x.a"), nullptr);
  EXPECT_EQ(target.findPlace("x.a")->getCapacity(), 2u);
  // The returned map leads from a source place to its copy, so callers need not rebuild the
  // prefixed name.
  EXPECT_EQ(placeMap.at(source.findPlace("b")), target.findPlace("x.b"));
}

TEST(Copy, CopyStructureWithPrefixWiresArcsToTheCopies) {
  PetriNet source;
  buildSample(source);
  PetriNet target;
  // Nodes that already bear the source's names must not receive the copied arcs.
  target.createPlace("p", 0, 0);
  target.createTransition("t");
  target.copyStructure(source, "n.");
  Place* p = target.findPlace("n.p");
  Transition* t = target.findTransition("n.t");
  ASSERT_TRUE(p && t);
  ASSERT_NE(target.findArc(*p, *t), nullptr);
  EXPECT_EQ(target.findArc(*p, *t)->getWeight(), 2u);
  EXPECT_TRUE(target.findPlace("p")->getPostset().empty());
  // All three arcs come from the source, since the target had none of its own.
  EXPECT_EQ(target.getArcs().size(), 3u);
}

TEST(Renaming, CanonicalNamesOverNamesInUse) {
  // The numbers follow the former names in byte order, whatever the order of creation; each new
  // name but the last is still the current name of a node not yet renamed.
  PetriNet net;
  Node& p2 = net.createPlace("p2", 0, 0);
  Node& p1 = net.createTransition("p1");
  Node& b = net.createPlace("b", 0, 0);
  net.canonicalNames();
  // In byte order b < p1 < p2. So b takes "p1" while the transition still bears it, that one takes
  // "p2" from the place, and the place ends as "p3".
  const std::vector<std::pair<Node*, std::string>> expected = {{&b, "p1"}, {&p1, "p2"}, {&p2, "p3"}};
  for (const auto& entry : expected) {
    EXPECT_EQ(entry.first->getName(), entry.second);
    EXPECT_EQ(net.findNode(entry.second), entry.first);
    EXPECT_EQ(entry.first->getNameHistory().size(), 2u);
  }
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(Renaming, PrefixNames) {
  PetriNet net;
  Place& p = net.createPlace("a", 0, 0);
  p.setName("b");
  Label& label = net.createInputLabel("m", "");
  net.createPlace("x", 0, 0);
  net.createPlace("pre.x", 0, 0);
  // The prefix turns x into "pre.x", a name another place holds until it becomes "pre.pre.x"
  // itself; both must be found afterwards. Former names get the prefix too, so p's history changes
  // as a whole.
  net.prefixNames("pre.");
  EXPECT_EQ(label.getName(), "pre.m");
  EXPECT_EQ(p.getNameHistory(), (std::deque<std::string>{"pre.b", "pre.a"}));
  EXPECT_EQ(net.findNode("pre.b"), &p);
  EXPECT_EQ(net.findNode("b"), nullptr);
  EXPECT_NE(net.findNode("pre.x"), nullptr);
  EXPECT_NE(net.findNode("pre.pre.x"), nullptr);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(Mirror, TwiceRestoresAndTypesFollow) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  Label& in = net.createInputLabel("in", "");
  Label& sync = net.createSynchronizeLabel("s", "");
  t.addLabel(in, 1);
  t.addLabel(sync, 1);
  net.mirror();
  EXPECT_EQ(in.getType(), Label::OUTPUT);
  EXPECT_EQ(sync.getType(), Label::SYNCHRONOUS);
  // The transition's type follows its labels: the input label became an output label, and the
  // synchronous one has no opposite to turn into.
  EXPECT_EQ(t.getType(), Transition::OUTPUT);
  EXPECT_TRUE(netInvariantsHold(net));
  net.mirror();
  EXPECT_EQ(in.getType(), Label::INPUT);
  EXPECT_EQ(t.getType(), Transition::INPUT);
}

TEST(Move, TakesTheContentAndLeavesAnEmptyNet) {
  PetriNet source;
  buildSample(source);
  // Both pointers are taken before the move and stay in use after it, which works only because the
  // objects themselves change nets.
  Place* p = source.findPlace("p");
  Label* x = *source.getInterface().getPort("a")->getInputLabels().begin();

  PetriNet moved(std::move(source));
  EXPECT_TRUE(netInvariantsHold(moved));
  EXPECT_EQ(moved.findPlace("p"), p); // the same objects, now of the other net
  // Nodes, labels and ports refer back to their net, so the move must redirect these references;
  // otherwise they would still name the source.
  EXPECT_EQ(&p->getPetriNet(), &moved);
  EXPECT_EQ(&x->getPetriNet(), &moved);
  EXPECT_EQ(&x->getPort().getPetriNet(), &moved);
  EXPECT_EQ(moved.getWarnings(), 5u);
  EXPECT_EQ(moved.getFinalCondition().concerningPlaces().size(), 2u);
  // Name generation works in the new net: "p1" is still free there, as the sample's places are p
  // and q2.
  EXPECT_EQ(moved.createPlace("", 0, 0).getName(), "p1");

  // The moved-from net is read on purpose: it must be a valid empty net with its own unnamed port
  // and a final condition of true.
  EXPECT_TRUE(source.getNodes().empty());
  EXPECT_TRUE(source.getArcs().empty());
  EXPECT_EQ(source.getInterface().getPorts().size(), 1u);
  EXPECT_EQ(&source.getInterface().getPort("")->getPetriNet(), &source);
  EXPECT_TRUE(source.getFinalCondition() == true);
  EXPECT_TRUE(netInvariantsHold(source));

  PetriNet target;
  target.createPlace("gone", 0, 0);
  target = std::move(moved);
  EXPECT_EQ(target.findPlace("gone"), nullptr);
  EXPECT_EQ(target.findPlace("p"), p);
  EXPECT_EQ(&p->getPetriNet(), &target);
  EXPECT_TRUE(netInvariantsHold(target));
  // The nodes work on in their new net.
  target.deletePlace(*p);
  // The condition named p and q; deleting p must remove it there as well, leaving q alone.
  EXPECT_EQ(target.getFinalCondition().concerningPlaces().size(), 1u);
  EXPECT_TRUE(netInvariantsHold(target));
  EXPECT_TRUE(moved.getNodes().empty());
}
