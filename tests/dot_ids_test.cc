/*
 * Checks the graph ids that the dot writer gives to places, transitions and interface labels, and
 * the numbers of its port clusters. The tests write a net, ask getNodeName and getLabelName for
 * the ids, then write again, change the net or write another one and compare. The numbering
 * outlives a single write, so the order of the writes within a test is part of what it checks.
 */
#include <gtest/gtest.h>

#include <map>
#include <new>
#include <set>
#include <sstream>
#include <string>

#include "io-format.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;
using io::__dot::getLabelName;
using io::__dot::getNodeName;

namespace {

std::string dotText(const PetriNet& net) {
  std::ostringstream stream;
  stream << io::dot;
  io::operator<<(stream, net);
  return stream.str();
}

/// The ids of every node and interface label, by kind and name.
std::map<std::string, std::string> idsOf(PetriNet& net) {
  std::map<std::string, std::string> ids;
  for (const Node* node : net.getNodes()) {
    // The kind in the key keeps a node, an input label and an output label of the same name apart
    // in the map.
    ids["node " + node->getName()] = getNodeName(*node, false);
  }
  // The empty port name yields the labels of all ports here: the expected ids below include "a"
  // from port x and "c" from port y.
  for (const Label* label : net.getInterface().getInputLabels("")) {
    ids["input " + label->getName()] = getLabelName(*label, false);
  }
  for (const Label* label : net.getInterface().getOutputLabels("")) {
    ids["output " + label->getName()] = getLabelName(*label, false);
  }
  return ids;
}

/// Every node has an id of its own, and none is empty.
::testing::AssertionResult nodeIdsDistinct(const PetriNet& net) {
  std::set<std::string> seen;
  for (const Node* node : net.getNodes()) {
    const std::string id = getNodeName(*node, false);
    // insert reports false in `second` when the id was already in the set, which is how a
    // duplicate shows.
    if (id.empty() || !seen.insert(id).second) {
      return ::testing::AssertionFailure() << "node " << node->getName() << " has the id '" << id << "'";
    }
  }
  return ::testing::AssertionSuccess();
}

/// Two named ports with two labels each, and places and transitions using them.
void buildPortedNet(PetriNet& net) {
  // The nodes form the chain p, t, q, u. Each port holds one input and one output label, so the
  // numbering of labels has to run across ports.
  Label& a = net.createInputLabel("a", "x");
  net.createOutputLabel("b", "x");
  net.createInputLabel("c", "y");
  Label& d = net.createOutputLabel("d", "y");
  Place& p = net.createPlace("p", 1);
  Place& q = net.createPlace("q");
  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  t.addLabel(a, 1);
  u.addLabel(d, 1);
  net.createArc(p, t);
  net.createArc(t, q);
  net.createArc(q, u);
}

/// The numbers of the port clusters in the text, in order.
std::string clusterNumbers(const std::string& text) {
  std::string numbers;
  const std::string key = "subgraph cluster_port";
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    // Takes what stands between the key and the end of the line, so "subgraph cluster_port1" adds
    // "1 " to the result.
    numbers += text.substr(at + key.size(), text.find('\n', at) - at - key.size()) + " ";
  }
  return numbers;
}

} // namespace

TEST(DotIds, PlacesTransitionsAndLabelsAreCountedApartInNameOrder) {
  PetriNet net;
  buildPortedNet(net);
  dotText(net);
  const std::map<std::string, std::string> expected = {
      {"node p", "p1"},   {"node q", "p2"},   {"node t", "t1"},    {"node u", "t2"},
      {"input a", "i1"},  {"input c", "i2"},  {"output b", "o1"}, {"output d", "o2"},
  };
  EXPECT_EQ(idsOf(net), expected);
  // The second argument asks for the id of the node's label, which is the node's id with "_l"
  // added.
  EXPECT_EQ(getNodeName(*net.findPlace("p"), true), "p1_l");
}

// Node and label ids must stay the same over two writes, while the cluster numbers go on from 2 to
// 3.
TEST(DotIds, TheSameNetKeepsItsIdsAndNumbersItsPortClustersOn) {
  PetriNet net;
  buildPortedNet(net);
  const std::string first = dotText(net);
  const std::map<std::string, std::string> ids = idsOf(net);
  const std::string second = dotText(net);
  EXPECT_EQ(idsOf(net), ids);
  EXPECT_EQ(clusterNumbers(first), "1 2 ");
  EXPECT_EQ(clusterNumbers(second), "3 4 ");
}

// Writing another net must not disturb the ids of the first. The cluster numbers start again at 1
// only if the other net had named ports; otherwise they go on with 3.
TEST(DotIds, AnotherNetInBetween) {
  struct Case {
    const char* name;
    bool otherHasPorts;
    const char* clustersAfterwards;
  };
  const Case cases[] = {
      {"other net without named ports", false, "3 4 "},
      {"other net with named ports", true, "1 2 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PetriNet net;
    buildPortedNet(net);
    dotText(net);
    const std::map<std::string, std::string> ids = idsOf(net);
    PetriNet other;
    other.createPlace("z");
    // A transition with the name of a place in the first net, so a mix-up between the two nets
    // would show as a wrong kind of id.
    other.createTransition("p");
    if (c.otherHasPorts) {
      other.createInputLabel("e", "w");
    }
    dotText(other);
    const std::string again = dotText(net);
    EXPECT_EQ(idsOf(net), ids);
    EXPECT_EQ(clusterNumbers(again), c.clustersAfterwards);
  }
}

// Each change happens after a first write has given out ids, and each leaves a node called "new".
// Its id must differ from all others and be used alike in the declaration, the name label, the
// cluster and the arc.
TEST(DotIds, NodesAddedOrRenamedAfterAWriteGetIdsOfTheirOwn) {
  struct Case {
    const char* name;
    void (*change)(PetriNet&);
  };
  const Case cases[] = {
      {"place added", [](PetriNet& net) { net.createArc(net.createPlace("new"), *net.findTransition("u")); }},
      {"transition added", [](PetriNet& net) { net.createArc(*net.findPlace("p"), net.createTransition("new")); }},
      {"place renamed", [](PetriNet& net) { net.findPlace("q")->setName("new"); }},
      {"transition deleted, place added",
       [](PetriNet& net) {
         // Deleting t first means that a node has gone and another has come, so the number of
         // nodes is the same as before.
         net.deleteTransition(*net.findTransition("t"));
         net.createArc(net.createPlace("new"), *net.findTransition("u"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PetriNet net;
    buildPortedNet(net);
    dotText(net);
    c.change(net);
    const std::string text = dotText(net);
    ASSERT_TRUE(nodeIdsDistinct(net));
    const Node& added = *net.findNode("new");
    const std::string id = getNodeName(added, false);
    EXPECT_NE(text.find("\n" + id + "\t["), std::string::npos) << text;
    EXPECT_NE(text.find(" " + id + "_l -> " + id + " [headlabel=\"new\"]"), std::string::npos) << text;
    EXPECT_NE(text.find(" " + id + " " + id + "_l"), std::string::npos) << text;
    // The arc of the new node uses the id of its declaration.
    EXPECT_TRUE(text.find("\n " + id + " -> ") != std::string::npos || text.find(" -> " + id + "\t[") != std::string::npos)
        << text;
  }
}

// Builds two nets one after the other in the same storage. If ids were remembered by address
// alone, the name "x" would still lead to the dead net's transition; the place must get "p1"
// instead.
TEST(DotIds, ANetAtTheAddressOfADeadNetIsNumberedAfresh) {
  alignas(PetriNet) unsigned char storage[sizeof(PetriNet)];
  PetriNet* first = new (storage) PetriNet;
  first->createTransition("x");
  first->createPlace("y");
  dotText(*first);
  // Objects made with placement new are not destroyed automatically, so the destructor has to be
  // called by hand before the storage is used again.
  first->~PetriNet();
  PetriNet* second = new (storage) PetriNet;
  Place& x = second->createPlace("x");
  EXPECT_EQ(getNodeName(x, false), "p1");
  second->~PetriNet();
}

// Both labels are counted, but the id is found by name, so the second one's "i2" is reported for
// either.
TEST(DotIds, LabelsSharingANameShareTheLaterId) {
  PetriNet net;
  Label& first = net.createInputLabel("a", "x");
  Label& second = net.createInputLabel("a", "y");
  EXPECT_EQ(getLabelName(first, false), "i2");
  EXPECT_EQ(getLabelName(second, false), "i2");
}

// The port is built directly and is not part of the net's interface. Its label must still get an
// input id different from "i1", though the test leaves the number open, and asking for it must not
// change the id of the label inside.
TEST(DotIds, ALabelOutsideTheInterfaceGetsAnIdOfItsOwn) {
  PetriNet net;
  Label& inside = net.createInputLabel("a");
  net.createOutputLabel("b");
  Port loose(net, "loose");
  Label& outside = loose.addInputLabel("c");
  EXPECT_EQ(getLabelName(inside, false), "i1");
  const std::string id = getLabelName(outside, false);
  EXPECT_EQ(id.substr(0, 1), "i");
  EXPECT_NE(id, "i1");
  EXPECT_EQ(getLabelName(outside, true), id + "_l");
  EXPECT_EQ(getLabelName(inside, false), "i1");
}
