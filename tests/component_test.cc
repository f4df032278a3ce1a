/*
 * Checks places, transitions and arcs through the net that creates them: their initial values,
 * name histories, types derived from labels, parallelism, merging and mirroring. The tests build a
 * small net by hand, change a node or an arc and read the effect back from the object, its
 * neighbours and the net's lookups. Where a change touches data that the net keeps as well, such
 * as names, arcs or synchronized transitions, many tests end with a check of the invariants of the
 * whole net.
 */
#include <gtest/gtest.h>

#include "invariants.h"
#include "petrinet.h"

using namespace vondrel;
using vondrel::testing::netInvariantsHold;

TEST(Node, NewNodes) {
  PetriNet net;
  Place& p = net.createPlace("p", 3, 5);
  EXPECT_EQ(p.getTokenCount(), 3u);
  EXPECT_EQ(p.getCapacity(), 5u);
  EXPECT_FALSE(p.wasInterface());
  EXPECT_EQ(p.getMaxOccurrence(), -1);
  EXPECT_EQ(p.getNameHistory(), std::deque<std::string>{"p"});
  Transition& t = net.createTransition("t");
  EXPECT_EQ(t.getType(), Transition::INTERNAL);
  EXPECT_EQ(t.getCost(), 0);
  EXPECT_TRUE(t.getLabels().empty());
}

TEST(Node, NameHistories) {
  PetriNet net;
  Place& node = net.createPlace("p", 0, 0);
  node.setName("a");
  node.setName("b");
  // The newest name stands at the front, and the front entry is the current name.
  EXPECT_EQ(node.getNameHistory(), (std::deque<std::string>{"b", "a", "p"}));
  EXPECT_EQ(node.getName(), "b");

  Place& x = net.createPlace("x", 0, 0);
  x.setName("y");
  // Returning to an earlier name adds an entry and removes none, so the history reads x, y, x. The
  // merge below appends the other node's history behind it.
  x.setName("x");
  Place& z = net.createPlace("z", 0, 0);
  x.mergeNameHistory(z);
  EXPECT_EQ(x.getNameHistory(), (std::deque<std::string>{"x", "y", "x", "z"}));

  Place& self = net.createPlace("s", 0, 0);
  // Source and destination are the same history. It has to be appended exactly once, turning "s"
  // into "s", "s", and not grow while it is being read.
  self.mergeNameHistory(self);
  EXPECT_EQ(self.getNameHistory(), (std::deque<std::string>{"s", "s"}));

  // The prefix goes to every entry and not just to the current name. The net's name lookup
  // follows: "left.b" is found, "b" no longer.
  node.prefixNameHistory("left.");
  EXPECT_EQ(node.getNameHistory(), (std::deque<std::string>{"left.b", "left.a", "left.p"}));
  EXPECT_EQ(net.findNode("left.b"), &node);
  EXPECT_EQ(net.findNode("b"), nullptr);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(Node, RenamedToItsOwnCurrentName) {
  PetriNet net;
  Place& node = net.createPlace("p", 0, 0);
  // The argument may refer to the front entry of the history that the call changes, so the name
  // has to stay intact while the new entry is added. The repeated name is kept as a second entry.
  node.setName(node.currentName());
  EXPECT_EQ(node.getNameHistory(), (std::deque<std::string>{"p", "p"}));
  EXPECT_EQ(net.findNode("p"), &node);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(Transition, SynchronizedSetFollowsTheLabels) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  Label& in = net.createInputLabel("in", "");
  Label& sync = net.createSynchronizeLabel("s", "");
  // An input label alone does not make a transition synchronized, so u stays out of the set. For
  // t, removing its only synchronous label is enough to leave the set, although it still carries
  // "in".
  u.addLabel(in, 1);
  t.addLabel(sync, 1);
  t.addLabel(in, 1);
  EXPECT_EQ(net.getSynchronizedTransitions(), std::set<Transition*>{&t});
  t.removeLabel(sync);
  EXPECT_TRUE(net.getSynchronizedTransitions().empty());
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(Transition, TypeFollowsLabelsAtTheSpecifiedMoments) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  Place& p = net.createPlace("p", 0, 0);
  Label& in = net.createInputLabel("in", "");
  Label& out = net.createOutputLabel("out", "");
  t.addLabel(in, 1);
  EXPECT_EQ(t.getType(), Transition::INPUT);
  t.addLabel(out, 1);
  EXPECT_EQ(t.getType(), Transition::INOUT);
  // Removing a label does not recompute the type: t stays INOUT although only its input label is
  // left. Creating the arc below recomputes it and gives INPUT.
  t.removeLabel(out);
  EXPECT_EQ(t.getType(), Transition::INOUT);
  Arc& arc = net.createArc(p, t, 1);
  EXPECT_EQ(t.getType(), Transition::INPUT);
  t.addLabel(out, 0); // an entry holding 0 counts
  net.deleteArc(arc);
  EXPECT_EQ(t.getType(), Transition::INOUT);
}

TEST(Transition, LabelQueries) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  Label& a = net.createInputLabel("a", "");
  Label& s = net.createSynchronizeLabel("s", "");
  EXPECT_TRUE(t.isNormal());
  t.addLabel(a, 1);
  EXPECT_TRUE(t.isNormal());
  // Adding a label again sums the multiplicities, 1 + 1 = 2, and with a multiplicity of 2 the
  // transition is no longer normal.
  t.addLabel(a, 1);
  EXPECT_EQ(t.getLabels().at(&a), 2u);
  EXPECT_FALSE(t.isNormal());
  // A synchronous label has no influence on the type: t stays INPUT here, and a transition with
  // nothing but such a label is INTERNAL.
  t.addLabel(s, 1);
  EXPECT_TRUE(t.isSynchronized());
  EXPECT_EQ(t.getType(), Transition::INPUT);
  EXPECT_EQ(t.getInputLabels(), std::set<Label*>{&a});
  EXPECT_TRUE(t.getOutputLabels().empty());
  EXPECT_EQ(t.getSynchronousLabels(), std::set<Label*>{&s});
  EXPECT_EQ(t.getSynchronousLabelNames(), std::set<std::string>{"s"});

  Transition& onlySync = net.createTransition("u");
  onlySync.addLabel(s, 1);
  EXPECT_EQ(onlySync.getType(), Transition::INTERNAL);
  EXPECT_TRUE(onlySync.isSynchronized());
  EXPECT_FALSE(onlySync.equalLabels(t));
  Transition& twin = net.createTransition("v");
  twin.addLabel(s, 1);
  EXPECT_TRUE(onlySync.equalLabels(twin));
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(Transition, ComplementTypes) {
  const Transition::Type types[] = {Transition::INTERNAL, Transition::INPUT, Transition::OUTPUT,
                                    Transition::INOUT};
  PetriNet net;
  Transition& t = net.createTransition("t");
  // Tries all 16 pairs. Only input and output complement each other, in either order; INOUT has no
  // complement, not even itself.
  for (Transition::Type mine : types) {
    t.setType(mine);
    for (Transition::Type theirs : types) {
      const bool expected = (mine == Transition::INPUT && theirs == Transition::OUTPUT) ||
                            (mine == Transition::OUTPUT && theirs == Transition::INPUT);
      EXPECT_EQ(t.isComplementType(theirs), expected) << mine << " vs " << theirs;
    }
  }
}

TEST(Node, Parallelism) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Place& q = net.createPlace("q", 0, 0);
  // A node is not parallel to itself. Two places without arcs are parallel, since their empty
  // surroundings agree.
  EXPECT_FALSE(p.isParallel(p));
  EXPECT_TRUE(p.isParallel(q));

  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  net.createArc(p, t, 2);
  net.createArc(p, u, 2);
  EXPECT_TRUE(t.isParallel(u));
  Label& a = net.createInputLabel("a", "");
  t.addLabel(a, 1);
  // The arcs still match, but "a" has multiplicity 1 on t and 2 on u, which is enough to end the
  // parallelism.
  u.addLabel(a, 2);
  EXPECT_FALSE(t.isParallel(u));

  Transition& v = net.createTransition("v");
  net.createArc(p, v, 3);
  v.addLabel(a, 1);
  EXPECT_FALSE(t.isParallel(v)); // same neighbours, other weight
}

TEST(Node, MergeWithAndWithoutAddingWeights) {
  for (bool addWeights : {false, true}) {
    PetriNet net;
    Place& p = net.createPlace("p", 2, 0);
    Place& q = net.createPlace("q", 5, 3);
    Transition& t = net.createTransition("t");
    Transition& u = net.createTransition("u");
    net.createArc(p, t, 1);
    net.createArc(q, t, 4);
    net.createArc(u, q, 7);
    q.setWasInterface(true);
    p.merge(q, addWeights);
    EXPECT_EQ(net.findNode("q"), nullptr);
    EXPECT_EQ(p.getCapacity(), 3u);
    // The merged place gets the larger count, 5, and not the sum 7.
    EXPECT_EQ(p.getTokenCount(), 5u);
    EXPECT_TRUE(p.wasInterface());
    EXPECT_EQ(p.getNameHistory(), (std::deque<std::string>{"p", "q"}));
    // Both places had an arc to t, with weights 1 and 4. Adding gives 5; without adding, p keeps
    // its own 1. The arc from u existed only at q, so its weight 7 is taken over either way.
    EXPECT_EQ(net.findArc(p, t)->getWeight(), addWeights ? 5u : 1u);
    EXPECT_EQ(net.findArc(u, p)->getWeight(), 7u);
    EXPECT_TRUE(netInvariantsHold(net));
  }
}

TEST(Transition, MergeTakesLabelsAndAddsWeights) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  Label& a = net.createOutputLabel("a", "");
  u.addLabel(a, 2);
  u.setCost(9);
  net.createArc(p, t, 1);
  net.createArc(p, u, 1);
  // Weights are added without asking for it, 1 + 1 = 2. The label moves over with its multiplicity
  // and sets the type, but the cost 9 of u is dropped.
  t.merge(u);
  EXPECT_EQ(a.getTransitions(), std::set<Transition*>{&t});
  EXPECT_EQ(t.getLabels().at(&a), 2u);
  EXPECT_EQ(t.getType(), Transition::OUTPUT);
  EXPECT_EQ(t.getCost(), 0);
  EXPECT_EQ(net.findArc(p, t)->getWeight(), 2u);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(Node, MergeArcsCopiesOneSide) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  net.createArc(q, t, 2);
  net.createArc(u, q, 3);
  // The last argument picks the side: true copies the outgoing arcs of q, false the incoming ones.
  // The arcs of q stay in place, so the calls below can read them again.
  p.mergeArcs(q, false, true);
  EXPECT_EQ(net.findArc(p, t)->getWeight(), 2u);
  EXPECT_EQ(net.findArc(u, p), nullptr);
  p.mergeArcs(q, false, false);
  EXPECT_EQ(net.findArc(u, p)->getWeight(), 3u);
  // The arc from u exists by now, so its weight is added: 3 + 3 = 6.
  p.mergeArcs(q, true, false);
  EXPECT_EQ(net.findArc(u, p)->getWeight(), 6u);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(Arc, EndsMergeAndMirror) {
  PetriNet net;
  Place& p = net.createPlace("p", 0, 0);
  Transition& t = net.createTransition("t");
  Arc& arc = net.createArc(p, t, 2);
  EXPECT_EQ(arc.getPlace(), &p);
  EXPECT_EQ(arc.getTransition(), &t);
  // Swaps the ends of the same arc object. The presets and postsets of both nodes and the net's
  // lookup by ends have to follow, or the arc would still be found in its old direction.
  arc.mirror();
  EXPECT_EQ(&arc.getSourceNode(), &t);
  EXPECT_EQ(&arc.getTargetNode(), &p);
  EXPECT_EQ(arc.getWeight(), 2u);
  EXPECT_TRUE(p.getPostset().empty());
  EXPECT_TRUE(t.getPreset().empty());
  EXPECT_EQ(p.getPreset(), std::set<Node*>{&t});
  EXPECT_EQ(net.getArcs(), std::set<Arc*>{&arc});
  EXPECT_EQ(net.findArc(t, p), &arc);
  EXPECT_TRUE(netInvariantsHold(net));

  Transition& u = net.createTransition("u");
  // An arc may join two transitions; it then has no place, and getPlace() gives null.
  Arc& between = net.createArc(t, u, 1);
  EXPECT_EQ(between.getPlace(), nullptr);
  Arc& other = net.createArc(p, u, 3);
  // Only the weight is merged, 2 + 3 = 5, although the two arcs have different ends. The other arc
  // keeps its 3.
  arc.merge(other);
  EXPECT_EQ(arc.getWeight(), 5u);
  EXPECT_EQ(other.getWeight(), 3u);
}
