/*
 * Compares the dot text of sample nets with goldens byte for byte. Each sample names a build
 * function, an optional input file name, the number of writes and a function that returns the
 * expected text. The fixture builds and writes the net first; the expected text is made afterwards
 * from the same net, because most goldens take their ids from it. The same goldens also go to
 * Graphviz. The last tests look at the stream settings after a write and at single elements in
 * each output mode.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "graphviz.h"
#include "invariants.h"
#include "io-format.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;
using vondrel::testing::graphvizAccepts;

namespace {

/// Replaces every "@name@" by the graph id of the node, else of the interface label, of that
/// name. The dot ids tests check the numbering itself; here the goldens name the ids this way.
std::string withIds(PetriNet& net, const std::string& golden) {
  std::string text;
  std::size_t start = 0;
  // Every round handles one pair of "@" signs: it copies the text before the pair, adds the id and
  // goes on behind the closing sign. For a place p with the id p1, "@p@_l" becomes "p1_l".
  for (std::size_t open = golden.find('@'); open != std::string::npos; open = golden.find('@', start)) {
    const std::size_t close = golden.find('@', open + 1);
    const std::string name = golden.substr(open + 1, close - open - 1);
    text += golden.substr(start, open - start);
    // Nodes are looked up first, so a label that shares its name with a node cannot be reached by
    // this notation.
    if (const Node* node = net.findNode(name)) {
      text += io::__dot::getNodeName(*node, false);
    } else {
      const Label* label = net.getInterface().findLabel(name);
      // An unknown name fails the test but does not stop it; the empty text below avoids using the
      // null pointer.
      EXPECT_NE(label, nullptr) << name;
      text += label != nullptr ? io::__dot::getLabelName(*label, false) : "";
    }
    start = close + 1;
  }
  return text + golden.substr(start);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
  // again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// The graph label is plain "Petri net" because samples using this header set no input file name;
// otherwise the label goes on with "generated from" and the name.
const char* const header = R"(digraph N {
 graph [fontname="Helvetica" nodesep=0.25 ranksep="0.25" remincross=true label="Petri net"]
 node [fontname="Helvetica" fixedsize=true width=".3" height=".3" label="" style=filled]
 edge [fontname="Helvetica" color=white arrowhead=none weight="20.0"]

)";

// The three headings with their node defaults are written even when the net has no labels at all.
const char* const defaultPortHeadings = R"(// interface
/// input
 node [shape=circle fillcolor=orange]

/// output
 node [shape=circle fillcolor=yellow]

/// synchronous
 node [shape=box fillcolor=black]


)";

void buildSmallExample(PetriNet& net) {
  Place& p = net.createPlace("p", 1);
  Transition& t = net.createTransition("t");
  net.createArc(p, t, 2);
}

// The ids are spelled out, since a net with one place and one transition gives p1 and t1. The
// parameter is unused and only fits the signature that NetSample asks for.
std::string smallExample(PetriNet&) {
  return R"(digraph N {
 graph [fontname="Helvetica" nodesep=0.25 ranksep="0.25" remincross=true label="Petri net generated from a.owfn"]
 node [fontname="Helvetica" fixedsize=true width=".3" height=".3" label="" style=filled]
 edge [fontname="Helvetica" color=white arrowhead=none weight="20.0"]

// interface
/// input
 node [shape=circle fillcolor=orange]

/// output
 node [shape=circle fillcolor=yellow]

/// synchronous
 node [shape=box fillcolor=black]


// places
 node [shape=circle fillcolor=white]
p1	[fillcolor=black peripheries=2 height=".2" width=".2" ]
 p1_l	[style=invis]
 p1_l -> p1 [headlabel="p"]
 // transitions
 node [shape=box]
t1	[]
 t1_l	[style=invis]
 t1_l -> t1 [headlabel="t"]

 // inner cluster
 subgraph cluster1
 {
  t1 t1_l
  p1 p1_l
  label="" style=invis
 }

 // arcs
 edge [fontname="Helvetica" arrowhead=normal color=black]
 p1 -> t1	[label="2"]

}
)";
}

/// Two named ports (x with a label of each kind, y with one output label), an input label in the
/// default port, and transitions of every type: t1 input (multiplicity 2), t2 synchronous only,
/// t3 input and output.
void buildLabelsAndPorts(PetriNet& net) {
  net.createPort("x");
  net.createPort("y");
  Label& a = net.createInputLabel("a", "x");
  net.createOutputLabel("b", "x");
  Label& s = net.createSynchronizeLabel("s", "x");
  Label& c = net.createOutputLabel("c", "y");
  Label& d = net.createInputLabel("d");
  Place& p = net.createPlace("p");
  Place& q = net.createPlace("q");
  Transition& t1 = net.createTransition("t1");
  // The multiplicity 2 becomes label="2" on the arc from the label to the transition, just as the
  // weight 4 does on the arc from p. A multiplicity of 1 is not written.
  t1.addLabel(a, 2);
  Transition& t2 = net.createTransition("t2");
  t2.addLabel(s, 1);
  Transition& t3 = net.createTransition("t3");
  // With an input and an output label t3 has no single colour, so the golden expects a small table
  // with an orange row above a yellow one. t1 is plain orange, and t2, which only synchronises,
  // has no colour.
  t3.addLabel(d, 1);
  t3.addLabel(c, 1);
  net.createArc(p, t1, 4);
  net.createArc(t2, q, 1);
}

std::string labelsAndPorts(PetriNet& net) {
  // Where a port has no labels of some kind, its cluster contains a line of two blanks. The empty
  // literal in the middle adds nothing to the text; it keeps these blanks from standing at the end
  // of a source line.
  const std::string golden = std::string(header) + R"(// interface
/// port 'x'
//// input
 node [shape=circle fillcolor=orange]
@a@
  @a@_l	[style=invis]
  @a@ -> @a@_l	[headlabel="a"]
//// output
 node [shape=circle fillcolor=yellow]
@b@
  @b@_l	[style=invis]
  @b@ -> @b@_l	[headlabel="b"]
//// synchronous
 node [shape=box fillcolor=black]
s1	[width=.1]
  s1_l	[style=invis]
  s1 -> s1_l	[headlabel="s"]
//// cluster
 subgraph cluster_port1
 {
  @a@ @a@_l
  @b@ @b@_l
  s1 s1_l
  label="x" style="filled,rounded"; bgcolor=grey95  labelloc=t;
 }


/// port 'y'
//// input
 node [shape=circle fillcolor=orange]

//// output
 node [shape=circle fillcolor=yellow]
@c@
  @c@_l	[style=invis]
  @c@ -> @c@_l	[headlabel="c"]
//// synchronous
 node [shape=box fillcolor=black]

//// cluster
 subgraph cluster_port2
 {
  )" "" R"(
  @c@ @c@_l
  )" "" R"(
  label="y" style="filled,rounded"; bgcolor=grey95  labelloc=t;
 }



// places
 node [shape=circle fillcolor=white]
@p@	[]
 @p@_l	[style=invis]
 @p@_l -> @p@ [headlabel="p"]
@q@	[]
 @q@_l	[style=invis]
 @q@_l -> @q@ [headlabel="q"]
 // transitions
 node [shape=box]
@t1@	[fillcolor=orange]
 @t1@_l	[style=invis]
 @t1@_l -> @t1@ [headlabel="t1"]
@t2@	[]
 @t2@_l	[style=invis]
 @t2@_l -> @t2@ [headlabel="t2"]
@t3@	[fillcolor=gold label=< <TABLE BORDER="1" CELLBORDER="0" CELLSPACING="0" CELLPADDING="0" HEIGHT="21" WIDTH="21" FIXEDSIZE="TRUE"><TR><TD HEIGHT="11" WIDTH="21" FIXEDSIZE="TRUE" BGCOLOR="ORANGE"></TD></TR><TR><TD HEIGHT="10" WIDTH="21" FIXEDSIZE="TRUE" BGCOLOR="YELLOW"></TD></TR></TABLE> >]
 @t3@_l	[style=invis]
 @t3@_l -> @t3@ [headlabel="t3"]

 // inner cluster
 subgraph cluster1
 {
  @t1@ @t1@_l @t2@ @t2@_l @t3@ @t3@_l
  @p@ @p@_l @q@ @q@_l
  label="" style="dashed"
 }

 // arcs
 edge [fontname="Helvetica" arrowhead=normal color=black]
 @p@ -> @t1@	[label="4"]
 @t2@ -> @q@	[]
 @a@ -> @t1@	[weight=10000.0 label="2"]

 s1 -> @t2@	[weight=10000.0 arrowhead=none]

 @t3@ -> @c@	[weight=10000.0]
 @d@ -> @t3@	[weight=10000.0]

}
)";
  return withIds(net, golden);
}

/// The second write of one net numbers its port clusters on from the first.
std::string labelsAndPortsWrittenAgain(PetriNet& net) {
  // Only the cluster numbers differ from the first write, 1 and 2 becoming 3 and 4. All ids stay
  // the same.
  std::string text = labelsAndPorts(net);
  text = replaceAll(text, "cluster_port2", "cluster_port4");
  return replaceAll(text, "cluster_port1", "cluster_port3");
}

/// Places without, with one and with three tokens, two former interface places (one marked),
/// arcs of weight 1 and 3; no interface labels.
void buildMarkedNet(PetriNet& net) {
  Place& empty = net.createPlace("empty");
  Place& one = net.createPlace("one", 1);
  // A single token is drawn as a black dot, but three tokens appear as the number 3 in the place.
  Place& three = net.createPlace("three", 3);
  net.createPlace("was").setWasInterface(true);
  // Marked and formerly in the interface: the golden holds the attributes of the token first and
  // then the second fillcolor.
  net.createPlace("wasMarked", 1).setWasInterface(true);
  Transition& t = net.createTransition("t");
  net.createArc(empty, t, 1);
  net.createArc(t, one, 3);
  net.createArc(three, t, 1);
}

std::string markedNet(PetriNet& net) {
  // Without interface labels the inner cluster is written with style=invis, while the samples with
  // labels expect a dashed frame.
  return withIds(net, std::string(header) + defaultPortHeadings + R"(// places
 node [shape=circle fillcolor=white]
@empty@	[]
 @empty@_l	[style=invis]
 @empty@_l -> @empty@ [headlabel="empty"]
@one@	[fillcolor=black peripheries=2 height=".2" width=".2" ]
 @one@_l	[style=invis]
 @one@_l -> @one@ [headlabel="one"]
@three@	[label="3" fontcolor=black fontname="Helvetica" ]
 @three@_l	[style=invis]
 @three@_l -> @three@ [headlabel="three"]
@was@	[fillcolor=lightgoldenrod1]
 @was@_l	[style=invis]
 @was@_l -> @was@ [headlabel="was"]
@wasMarked@	[fillcolor=black peripheries=2 height=".2" width=".2" fillcolor=lightgoldenrod1]
 @wasMarked@_l	[style=invis]
 @wasMarked@_l -> @wasMarked@ [headlabel="wasMarked"]
 // transitions
 node [shape=box]
t1	[]
 t1_l	[style=invis]
 t1_l -> t1 [headlabel="t"]

 // inner cluster
 subgraph cluster1
 {
  t1 t1_l
  @empty@ @empty@_l @one@ @one@_l @three@ @three@_l @was@ @was@_l @wasMarked@ @wasMarked@_l
  label="" style=invis
 }

 // arcs
 edge [fontname="Helvetica" arrowhead=normal color=black]
 @empty@ -> t1	[]
 t1 -> @one@	[label="3"]
 @three@ -> t1	[]

}
)");
}

/// Labels only in the default port, each carried by one transition.
void buildDefaultPortLabels(PetriNet& net) {
  // Labels of the default port get no cluster of their own. Arcs run from an input label to its
  // transition and from a transition to its output label; the arc of a synchronous label starts at
  // the label and has no arrowhead.
  Label& in = net.createInputLabel("in");
  Label& out = net.createOutputLabel("out");
  Label& sync = net.createSynchronizeLabel("sync");
  net.createTransition("a").addLabel(in, 1);
  net.createTransition("b").addLabel(out, 3);
  net.createTransition("c").addLabel(sync, 2);
}

std::string defaultPortLabels(PetriNet& net) {
  return withIds(net, std::string(header) + R"(// interface
/// input
 node [shape=circle fillcolor=orange]
i1
  i1_l	[style=invis]
  i1 -> i1_l	[headlabel="in"]
/// output
 node [shape=circle fillcolor=yellow]
o1
  o1_l	[style=invis]
  o1 -> o1_l	[headlabel="out"]
/// synchronous
 node [shape=box fillcolor=black]
s1	[width=.1]
  s1_l	[style=invis]
  s1 -> s1_l	[headlabel="sync"]

// places
 node [shape=circle fillcolor=white]

 // transitions
 node [shape=box]
@a@	[fillcolor=orange]
 @a@_l	[style=invis]
 @a@_l -> @a@ [headlabel="a"]
@b@	[fillcolor=yellow]
 @b@_l	[style=invis]
 @b@_l -> @b@ [headlabel="b"]
@c@	[]
 @c@_l	[style=invis]
 @c@_l -> @c@ [headlabel="c"]

 // inner cluster
 subgraph cluster1
 {
  @a@ @a@_l @b@ @b@_l @c@ @c@_l
  )" "" R"(
  label="" style="dashed"
 }

 // arcs
 edge [fontname="Helvetica" arrowhead=normal color=black]

 i1 -> @a@	[weight=10000.0]

 @b@ -> o1	[weight=10000.0 label="3"]

 s1 -> @c@	[weight=10000.0 label="2" arrowhead=none]

}
)");
}

/// Quotes and backslashes in every quoted string, and a line feed in a port name.
void buildQuotesAndBackslashes(PetriNet& net) {
  net.createPort("port \"x\"\\");
  // The line feed is kept inside the quoted cluster label but becomes a blank in the heading "///
  // port 'two lines'". A comment in dot ends with its line, so the rest of the name would
  // otherwise be read as part of the graph.
  net.createPort("two\nlines");
  // Without escaping, the first quote in this name would end the string and the rest would be read
  // as another attribute list. The golden expects each quote with a backslash before it.
  Label& label = net.createInputLabel("a\"] [image=\"/etc/passwd", "port \"x\"\\");
  net.createOutputLabel("out\\", "two\nlines");
  Place& place = net.createPlace("say \"hi\"");
  Transition& transition = net.createTransition("back\\slash\\");
  transition.addLabel(label, 1);
  net.createArc(place, transition, 1);
}

std::string quotesAndBackslashes(PetriNet& net) {
  // The sample has one input and one output label, so the first of each set is the one wanted. The
  // first star goes through the iterator, the second through the stored pointer.
  const Label& quoted = **net.getInterface().getInputLabels("").begin();
  const Label& backslash = **net.getInterface().getOutputLabels("").begin();
  const std::string golden =
      R"(digraph N {
 graph [fontname="Helvetica" nodesep=0.25 ranksep="0.25" remincross=true label="Petri net generated from C:\\in \"x\".owfn"]
 node [fontname="Helvetica" fixedsize=true width=".3" height=".3" label="" style=filled]
 edge [fontname="Helvetica" color=white arrowhead=none weight="20.0"]

// interface
/// port 'port "x"\'
//// input
 node [shape=circle fillcolor=orange]
i1
  i1_l	[style=invis]
  i1 -> i1_l	[headlabel="a\"] [image=\"/etc/passwd"]
//// output
 node [shape=circle fillcolor=yellow]

//// synchronous
 node [shape=box fillcolor=black]

//// cluster
 subgraph cluster_port1
 {
  i1 i1_l
  )" "" R"(
  )" "" R"(
  label="port \"x\"\\" style="filled,rounded"; bgcolor=grey95  labelloc=t;
 }


/// port 'two lines'
//// input
 node [shape=circle fillcolor=orange]

//// output
 node [shape=circle fillcolor=yellow]
o1
  o1_l	[style=invis]
  o1 -> o1_l	[headlabel="out\\"]
//// synchronous
 node [shape=box fillcolor=black]

//// cluster
 subgraph cluster_port2
 {
  )" "" R"(
  o1 o1_l
  )" "" R"(
  label="two
lines" style="filled,rounded"; bgcolor=grey95  labelloc=t;
 }



// places
 node [shape=circle fillcolor=white]
p1	[]
 p1_l	[style=invis]
 p1_l -> p1 [headlabel="say \"hi\""]
 // transitions
 node [shape=box]
t1	[fillcolor=orange]
 t1_l	[style=invis]
 t1_l -> t1 [headlabel="back\\slash\\"]

 // inner cluster
 subgraph cluster1
 {
  t1 t1_l
  p1 p1_l
  label="" style="dashed"
 }

 // arcs
 edge [fontname="Helvetica" arrowhead=normal color=black]
 p1 -> t1	[]
 i1 -> t1	[weight=10000.0]

}
)";
  // The golden spells out the ids i1 and o1; these checks tell a changed numbering apart from a
  // fault in the quoting.
  EXPECT_EQ(io::__dot::getLabelName(quoted, false), "i1");
  EXPECT_EQ(io::__dot::getLabelName(backslash, false), "o1");
  return golden;
}

struct NetSample {
  const char* name;
  void (*build)(PetriNet&);
  // Null means that no file name is put on the stream, which selects the short graph label.
  const char* inputFile;
  /// How often the net is written; the last text is compared.
  int writes;
  // A function and not a fixed text, because the ids have to be asked from the net that was
  // written.
  std::string (*expected)(PetriNet&);
};

const NetSample netSamples[] = {
    {"SmallExample", buildSmallExample, "a.owfn", 1, smallExample},
    {"LabelsAndPorts", buildLabelsAndPorts, nullptr, 1, labelsAndPorts},
    {"PortClustersNumberedOnInASecondWrite", buildLabelsAndPorts, nullptr, 2, labelsAndPortsWrittenAgain},
    {"MarkedNet", buildMarkedNet, nullptr, 1, markedNet},
    {"DefaultPortLabels", buildDefaultPortLabels, nullptr, 1, defaultPortLabels},
    {"QuotesAndBackslashes", buildQuotesAndBackslashes, "C:\\in \"x\".owfn", 1, quotesAndBackslashes},
};

class DotNetGolden : public ::testing::TestWithParam<NetSample> {
protected:
  /// Builds the sample, writes it as often as the sample says and returns the last text.
  std::string write() {
    // Builds into the fixture's net, so it is meant to be called once per test; a second call
    // would add the sample's nodes again.
    GetParam().build(net_);
    EXPECT_TRUE(vondrel::testing::netInvariantsHold(net_));
    std::string text;
    for (int i = 0; i < GetParam().writes; ++i) {
      // Each write gets a fresh stream but the same net, so cluster numbers that go on in the
      // second write cannot come from the stream.
      std::ostringstream stream;
      if (GetParam().inputFile != nullptr) {
        // Must be set before the net is written, since the name goes into the first lines of the
        // text.
        stream << io::meta(io::INPUTFILENAME, GetParam().inputFile);
      }
      stream << io::dot;
      io::operator<<(stream, net_);
      text = stream.str();
    }
    return text;
  }

  // Outlives write() so that the expected text can still look up ids in it.
  PetriNet net_;
};

} // namespace

TEST_P(DotNetGolden, WritesTheGolden) {
  // The write comes first: it builds the net, and the expected text is then derived from the net
  // in that state.
  const std::string text = write();
  EXPECT_EQ(text, GetParam().expected(net_));
}

TEST_P(DotNetGolden, GraphvizAcceptsTheGolden) {
  VONDREL_SKIP_WITHOUT_GRAPHVIZ();
  // Called only to build and number the net; its text is not needed, as the golden is what
  // Graphviz has to read.
  write();
  EXPECT_TRUE(graphvizAccepts(GetParam().expected(net_)));
}

INSTANTIATE_TEST_SUITE_P(Nets, DotNetGolden, ::testing::ValuesIn(netSamples),
                         [](const ::testing::TestParamInfo<NetSample>& info) { return info.param.name; });

// Unlike the automaton writer, the net writer does not restore the settings. The mode and
// delimiter given here are replaced, and the stream is left with NAMES and a line feed.
TEST(DotNetWriter, LeavesTheDelimiterAndTheNamesMode) {
  PetriNet net;
  buildLabelsAndPorts(net);
  std::ostringstream stream;
  stream << io::dot << io::util::delim(", ") << io::util::mode(io::util::MARKINGS);
  io::operator<<(stream, net);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Mode>::data(stream), io::util::NAMES);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Delim>::data(stream).delim, "\n");
}

// Writing a single port brings back the caller's mode, here ARCS, but leaves the delimiter as a
// line feed and not the ", " set before.
TEST(DotNetWriter, PortRestoresTheModeAndSetsTheLineDelimiter) {
  PetriNet net;
  Port& port = net.createPort("x");
  net.createInputLabel("a", port);
  std::ostringstream stream;
  stream << io::dot << io::util::delim(", ") << io::util::mode(io::util::ARCS);
  io::util::operator<<(stream, port);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Mode>::data(stream), io::util::ARCS);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Delim>::data(stream).delim, "\n");
}

// Writes one place, transition, label and arc in every listed mode. In the names mode a transition
// gives the arcs to its labels and not its id, and a label gives text only as a declaration or in
// a cluster.
TEST(DotNetWriter, ElementsByMode) {
  PetriNet net;
  Place& place = net.createPlace("p", 2);
  Label& label = net.createInputLabel("a");
  Transition& transition = net.createTransition("t");
  transition.addLabel(label, 1);
  Arc& arc = net.createArc(place, transition, 1);
  struct Case {
    const char* name;
    io::util::Mode mode;
    const char* place;
    const char* transition;
    const char* label;
    /// Arcs are written in the arcs mode only.
    const char* arc;
  };
  // A null pointer in the last column marks the modes in which the arc is left out of the test.
  const Case cases[] = {
      {"declarations", io::util::DECLARATIONS,
       "p1\t[label=\"2\" fontcolor=black fontname=\"Helvetica\" ]\n p1_l\t[style=invis]\n p1_l -> p1 [headlabel=\"p\"]",
       "t1\t[fillcolor=orange]\n t1_l\t[style=invis]\n t1_l -> t1 [headlabel=\"t\"]",
       "i1\n  i1_l\t[style=invis]\n  i1 -> i1_l\t[headlabel=\"a\"]", nullptr},
      {"names", io::util::NAMES, "p1", " i1 -> t1\t[weight=10000.0]\n", "", nullptr},
      {"markings", io::util::MARKINGS, "p1", "t1", "", nullptr},
      {"arcs", io::util::ARCS, "p1", "t1", "", " p1 -> t1\t[]"},
      {"cluster", io::util::CLUSTER, "p1 p1_l", "t1 t1_l", "i1 i1_l", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each element gets a new stream, so a mode or delimiter changed by one write cannot affect
    // the next.
    auto written = [&](auto& element) {
      std::ostringstream stream;
      stream << io::dot << io::util::mode(c.mode);
      io::util::operator<<(stream, element);
      return stream.str();
    };
    EXPECT_EQ(written(place), c.place);
    // Written through the base class, the place must still give the text of a place.
    EXPECT_EQ(written(static_cast<const Node&>(place)), c.place);
    EXPECT_EQ(written(transition), c.transition);
    EXPECT_EQ(written(label), c.label);
    if (c.arc != nullptr) {
      EXPECT_EQ(written(arc), c.arc);
    }
  }
}
