/*
 * Checks how a net's ports file their labels, find them by name and let go of them. Each test
 * builds a small net, changes it through the net, its interface or a port, and then compares label
 * addresses, so an expected set names the very objects that were created and not merely equal
 * ones. Lookup by name gets the closest look: a plain walk over a port's labels serves as the
 * reference for the port's own search, under random changes and after copying a net.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "invariants.h"
#include "petrinet.h"

using namespace vondrel;
using vondrel::testing::netInvariantsHold;

// The default port has the empty name and exists from the start, yet an interface that holds
// nothing else still counts as empty.
TEST(Interface, NewInterfaceHasOnlyTheEmptyDefaultPort) {
  PetriNet net;
  Interface& interface = net.getInterface();
  EXPECT_TRUE(interface.isEmpty());
  ASSERT_NE(interface.getPort(""), nullptr);
  EXPECT_TRUE(interface.getInputLabels("").empty());
  EXPECT_TRUE(interface.getOutputLabels("").empty());
  EXPECT_TRUE(interface.getSynchronousLabels("").empty());
  EXPECT_TRUE(interface.getAsynchronousLabels("").empty());
}

// Either change is enough to end emptiness: a further port without a label, or a label in the
// default port.
TEST(Interface, Emptiness) {
  PetriNet withPort;
  withPort.createPort("a");
  EXPECT_FALSE(withPort.getInterface().isEmpty());
  PetriNet withLabel;
  withLabel.createOutputLabel("x", "");
  EXPECT_FALSE(withLabel.getInterface().isEmpty());
}

TEST(Interface, LabelQueriesByPortName) {
  PetriNet net;
  net.createPort("a");
  Label& x = net.createInputLabel("x", "");
  Label& y = net.createInputLabel("y", "a");
  Label& z = net.createOutputLabel("z", "a");
  Interface& interface = net.getInterface();
  // In this query the empty name stands for all ports, not for the default port alone: y lies in
  // port a and is still returned next to x.
  EXPECT_EQ(interface.getInputLabels(""), (std::set<Label*>{&x, &y}));
  EXPECT_EQ(interface.getInputLabels("a"), std::set<Label*>{&y});
  EXPECT_EQ(interface.getAsynchronousLabels("a"), (std::set<Label*>{&y, &z}));
  EXPECT_EQ(interface.getAsynchronousLabels(*interface.getPort("a")), (std::set<Label*>{&y, &z}));
  EXPECT_TRUE(interface.getInputLabels("nowhere").empty());
  // The default port counts too, so creating port a makes two.
  EXPECT_EQ(interface.getPorts().size(), 2u);
}

// The empty name sorts before "a", so the label of the default port wins as soon as it exists,
// although the one in port a was created earlier.
TEST(Interface, FindLabelVisitsPortsInNameOrder) {
  PetriNet net;
  net.createPort("a");
  Label& inA = net.createInputLabel("m", "a");
  EXPECT_EQ(net.getInterface().findLabel("m"), &inA);
  Label& inDefault = net.createOutputLabel("m", "");
  EXPECT_EQ(net.getInterface().findLabel("m"), &inDefault);
  EXPECT_EQ(net.getInterface().findLabel("none"), nullptr);
}

TEST(Port, DuplicateNamesAreDistinctLabels) {
  PetriNet net;
  Port& port = *net.getInterface().getPort("");
  Label& first = port.addInputLabel("m");
  Label& second = port.addInputLabel("m");
  ASSERT_NE(&first, &second);
  // Both labels are inputs, so only their addresses can decide between them. Which one lies lower
  // is up to the allocator, hence it is computed here and not taken from the order of creation.
  Label* earlier = std::min(&first, &second);
  Label* later = std::max(&first, &second);
  EXPECT_EQ(port.findLabel("m"), earlier);
  // One call removes one label, the one that the lookup would have found; its namesake stays
  // filed. A name that nobody bears removes nothing.
  port.removeLabel("m");
  EXPECT_EQ(port.getAllLabels(), std::set<Label*>{later});
  EXPECT_EQ(port.getInputLabels(), std::set<Label*>{later});
  port.removeLabel("nothing");
  EXPECT_EQ(port.getAllLabels().size(), 1u);
}

TEST(Port, LookupByNameFollowsPrefixedNames) {
  PetriNet net;
  Port& port = *net.getInterface().getPort("");
  Label& first = port.addInputLabel("m");
  Label& second = port.addOutputLabel("m");
  Label& other = port.addSynchronousLabel("n");
  port.prefixLabels("x.");
  EXPECT_EQ(port.findLabel("m"), nullptr);
  EXPECT_EQ(port.findLabel("x.m"), std::min(&first, &second));
  EXPECT_EQ(port.findLabel("x.n"), &other);
  // Renaming a single label must move it in the lookup as well: "x.n" becomes "y.x.n", and the
  // former name finds nothing any more.
  other.prefix("y.");
  EXPECT_EQ(port.findLabel("x.n"), nullptr);
  EXPECT_EQ(port.findLabel("y.x.n"), &other);
  port.removeLabel("x.m");
  EXPECT_EQ(port.findLabel("x.m"), std::max(&first, &second));
  port.removeLabel("x.m");
  EXPECT_EQ(port.findLabel("x.m"), nullptr);
  EXPECT_EQ(port.getAllLabels(), std::set<Label*>{&other});
}

namespace {

// The label that a walk over all labels of the port finds for the name: the first by type, of
// one type the first by address.
Label* firstByWalk(const Port& port, const std::string& name) {
  Label* found = nullptr;
  for (Label* label : port.getAllLabels()) {
    // The set iterates by address and the comparison of types is strict, so among labels of one
    // type the first one met, which has the lowest address, is kept.
    if (label->getName() == name && (found == nullptr || label->getType() < found->getType())) {
      found = label;
    }
  }
  return found;
}

} // namespace

TEST(Port, LookupAgreesWithAWalkOverAllLabels) {
  // Labels are filed, renamed and removed in a random mix with lookups in between, so that some
  // labels wait for the index while others are in it, and their names come in and out of order.
  const std::vector<std::string> names = {"a", "b", "c", "x.a", "x.b", "y.x.a", "x.x.a"};
  // The fixed seed repeats the same sequence of steps in every run, so the round and step in a
  // failure message can be reached again.
  std::mt19937 random(20270104);
  for (int round = 0; round < 20; ++round) {
    PetriNet net;
    Port& port = *net.getInterface().getPort("");
    for (int step = 0; step < 60; ++step) {
      // Only the plain names a, b and c are picked for adding, removing and renaming. The longer
      // ones arise by prefixing alone, and "y.x.a" never does, so it must stay unfound throughout.
      const std::string& name = names[random() % 3];
      switch (random() % 6) {
      case 0:
      case 1:
        port.addLabel(name, static_cast<Label::Type>(random() % 3));
        break;
      case 2:
        port.removeLabel(name);
        break;
      case 3:
        if (Label* label = port.findLabel(name)) {
          label->prefix("x.");
        }
        break;
      case 4:
        // Prefixing the whole port happens in about one step of 24 (1/6 times 1/4), which leaves
        // plain names around for the other steps to hit.
        if (random() % 4 == 0) {
          port.prefixLabels("x.");
        }
        break;
      default:
        break;
      }
      for (const std::string& asked : names) {
        ASSERT_EQ(port.findLabel(asked), firstByWalk(port, asked)) << "round " << round << " step " << step;
      }
    }
  }
}

TEST(Port, CopyOfAPartlyIndexedPortFindsEveryLabel) {
  // The lookup indexes the labels filed before it; those filed after it wait for the index.
  PetriNet net;
  Port& port = *net.getInterface().getPort("");
  port.addInputLabel("m");
  port.addOutputLabel("b");
  ASSERT_NE(port.findLabel("b"), nullptr);
  port.addSynchronousLabel("a");
  port.addOutputLabel("m");
  port.addInputLabel("z");
  PetriNet copy(net);
  const Port& copied = *copy.getInterface().getPort("");
  EXPECT_EQ(copied.getAllLabels().size(), 5u);
  for (const char* name : {"a", "b", "m", "z"}) {
    ASSERT_NE(copied.findLabel(name), nullptr) << name;
    // Addresses differ between a net and its copy, so the types are compared. For "m", borne by an
    // input and an output label, this tells whether both ports choose the same one.
    EXPECT_EQ(copied.findLabel(name)->getType(), port.findLabel(name)->getType()) << name;
    EXPECT_EQ(copied.findLabel(name), firstByWalk(copied, name)) << name;
  }
}

// Both transitions carry the label, so the removal has to reach every carrier and not just the
// first.
TEST(Port, RemovingALabelDetachesItFromItsTransitions) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  Label& a = net.createInputLabel("a", "");
  t.addLabel(a, 1);
  u.addLabel(a, 1);
  net.getInterface().getPort("")->removeLabel("a");
  EXPECT_TRUE(t.getLabels().empty());
  EXPECT_TRUE(u.getLabels().empty());
  EXPECT_EQ(t.getType(), Transition::INPUT); // types are left as they are
}

TEST(Port, MirrorSwapsInputAndOutput) {
  PetriNet net;
  Port& port = *net.getInterface().getPort("");
  Label& x = port.addInputLabel("x");
  Label& y = port.addOutputLabel("y");
  Label& z = port.addSynchronousLabel("z");
  // Mirroring keeps the label objects and changes their type in place. The sets by type must
  // follow, and a second mirroring restores the start.
  port.mirror();
  EXPECT_EQ(port.getInputLabels(), std::set<Label*>{&y});
  EXPECT_EQ(port.getOutputLabels(), std::set<Label*>{&x});
  EXPECT_EQ(y.getType(), Label::INPUT);
  EXPECT_EQ(x.getType(), Label::OUTPUT);
  EXPECT_EQ(z.getType(), Label::SYNCHRONOUS);
  EXPECT_EQ(port.getSynchronousLabels(), std::set<Label*>{&z});
  port.mirror();
  EXPECT_EQ(port.getInputLabels(), std::set<Label*>{&x});
  EXPECT_EQ(x.getType(), Label::INPUT);
  EXPECT_EQ(y.getType(), Label::OUTPUT);
}

TEST(Port, PrefixLabels) {
  PetriNet net;
  Port& port = *net.getInterface().getPort("");
  Label& a = port.addInputLabel("a");
  Label& b = port.addSynchronousLabel("b");
  port.prefixLabels("p_");
  EXPECT_EQ(a.getName(), "p_a");
  EXPECT_EQ(b.getName(), "p_b");
}

// Clearing also reaches the transitions: t loses its labels from both ports and is no longer
// listed as synchronized, while t itself stays in the net.
TEST(Interface, ClearLeavesAFreshDefaultPort) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  net.createPort("a");
  net.createPort("b");
  t.addLabel(net.createInputLabel("x", "a"), 1);
  t.addLabel(net.createSynchronizeLabel("s", ""), 1);
  net.getInterface().clear();
  ASSERT_EQ(net.getInterface().getPorts().size(), 1u);
  EXPECT_EQ(net.getInterface().getPorts().begin()->first, "");
  EXPECT_TRUE(net.getInterface().getPort("")->isEmpty());
  EXPECT_TRUE(t.getLabels().empty());
  EXPECT_TRUE(net.getSynchronizedTransitions().empty());
}

TEST(Interface, AddingAPortTwiceReplacesTheFormerPortCleanly) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  net.createPort("a");
  Label& old = net.createInputLabel("x", "a");
  t.addLabel(old, 1);
  // From here on the reference to the former label must not be used, since that label is gone
  // together with its port.
  Port& replacement = net.createPort("a");
  EXPECT_EQ(net.getInterface().getPort("a"), &replacement);
  EXPECT_TRUE(replacement.isEmpty());
  EXPECT_TRUE(t.getLabels().empty());
  // The old label went with its port; the transition's type lags until its arcs change.
  net.createArc(net.createPlace("p", 0, 0), t, 1);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(Interface, LabelsForAPortThatDoesNotExistCreateIt) {
  PetriNet net;
  Label& label = net.createOutputLabel("x", "new");
  ASSERT_NE(net.getInterface().getPort("new"), nullptr);
  // Comparing the addresses shows that the label was filed in the port just created and not in the
  // default one.
  EXPECT_EQ(&label.getPort(), net.getInterface().getPort("new"));
}
