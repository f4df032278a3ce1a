// The pnml writer: the exact document, the ports, arcs and final markings, the arc numbering, the
// failures, and the header comment. Every document written here is checked with xmllint.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <set>
#include <sstream>
#include <string>

#include "exception.h"
#include "formula.h"
#include "io-format.h"
#include "marking.h"
#include "myio.h"
#include "petrinet.h"
#include "xml_check.h"

using namespace vondrel;
using vondrel::testing::wellFormedXml;

namespace {

/// Writes the net as a document whose arcs are numbered from 1: an arc of a net that lives as
/// long as the program is written first, so the net written next counts as another net.
std::string pnmlText(const PetriNet& net) {
  // The first call builds this net and gives it its one arc; later calls find the arc set filled
  // and leave the net as it is.
  static PetriNet other;
  if (other.getArcs().empty()) {
    other.createArc(other.createPlace(), other.createTransition());
  }
  // This text is thrown away. What counts is that an arc of another net went through the writer,
  // because arc numbers go on as long as the same net is written.
  std::ostringstream ignored;
  ignored << io::pnml;
  io::util::operator<<(ignored, **other.getArcs().begin());
  std::ostringstream stream;
  stream << io::pnml;
  // The call names io::operator<<, which writes a whole net as a document, while the io::util one
  // above writes a single element.
  io::operator<<(stream, net);
  return stream.str();
}

/// Adds the marking in which the named places have the given counts and the others none.
void addFinalMarking(PetriNet& net, const std::map<std::string, unsigned>& counts) {
  // Counts that are not set below stay 0, so {{"p2", 1}} on a net with p1 and p2 stands for p1=0
  // and p2=1.
  Marking marking(net, true);
  for (const auto& entry : counts) {
    // The result of findPlace is dereferenced unchecked, so each name in counts must belong to a
    // place that already exists in the net.
    marking[*net.findPlace(entry.first)] = entry.second;
  }
  net.getFinalCondition().addMarking(marking);
}

// Returns the text from the first occurrence of first through the next occurrence of last, both
// included: between("xaby", "a", "b") gives "ab". If either is missing, the test is marked as
// failed but runs on, and the result is the empty string.
std::string between(const std::string& text, const std::string& first, const std::string& last) {
  const std::size_t begin = text.find(first);
  const std::size_t end = text.find(last, begin);
  EXPECT_NE(begin, std::string::npos) << first;
  EXPECT_NE(end, std::string::npos) << last;
  return begin == std::string::npos || end == std::string::npos ? "" : text.substr(begin, end + last.size() - begin);
}

// The raw string starts right at the XML declaration, since a document may have nothing before it,
// not even a line break. The lines for input file and invocation end in spaces because no meta
// text is set, and the comparison counts those spaces, so an editor that strips trailing blanks
// would break the test.
const char* const exampleHead = R"(<?xml version="1.0" encoding="utf-8"?>

<!--
  generator:   Vondrel 4.02-unreleased
  input file:  
  invocation:  
  net size:    |P|= 3  |P_in|= 1  |P_out|= 0  |T|= 1  |F|= 3
-->

<pnml>
  <module>
    <ports>
      <port id="portId1">
        <input id="a" />
      </port>
    </ports>

    <net id="n1" type="PTNet">
      <place id="p1">
        <initialMarking>
          <text>1</text>
        </initialMarking>
      </place>
      <place id="p2" />
      <transition id="t">
        <receive idref="a" />
      </transition>
      <arc id="arcId1" source="p1" target="t" />
      <arc id="arcId2" source="t" target="p2">
        <inscription>
          <text>2</text>
        </inscription>
      </arc>
    </net>
    <finalmarkings>
      <marking>
)";
// The closing tag is indented by seven spaces and the opening one by eight; the writer does the
// same, so the text must keep this difference.
const char* const exampleP1 = R"(        <place idref="p1">
          <text>0</text>
       </place>
)";
const char* const exampleP2 = R"(        <place idref="p2">
          <text>1</text>
       </place>
)";
// The document ends with an empty line after the closing pnml tag, which is part of the exact
// comparison.
const char* const exampleTail = R"(      </marking>
    </finalmarkings>
  </module>
</pnml>

)";

// The net is the smallest that shows both forms of several elements: a marked and an unmarked
// place, an arc of weight 1 without inscription and one of weight 2 with it, plus an input label
// that appears once as a port entry and once as a receive element.
TEST(PnmlWriter, WritesTheDocumentExactly) {
  PetriNet net;
  Place& p1 = net.createPlace("p1", 1);
  Place& p2 = net.createPlace("p2");
  Label& a = net.createInputLabel("a");
  Transition& t = net.createTransition("t");
  t.addLabel(a, 1);
  net.createArc(p1, t, 1);
  net.createArc(t, p2, 2);
  // p1 is not named here, yet the expected text lists it with 0: a final marking is written with
  // all places of this net.
  addFinalMarking(net, {{"p2", 1}});

  const std::string text = pnmlText(net);
  // The entries of one marking go by their text, here by place name.
  EXPECT_EQ(text, std::string(exampleHead) + exampleP1 + exampleP2 + exampleTail);
  EXPECT_TRUE(wellFormedXml(text));
}

TEST(PnmlWriter, DefaultPortWithoutLabels) {
  // The net is const, so this also shows that writing a document needs no change to the net.
  const PetriNet net;
  const std::string text = pnmlText(net);
  EXPECT_EQ(between(text, "    <ports>", "</ports>\n"),
            "    <ports>\n      <port id=\"portId1\">\n\n      </port>\n    </ports>\n");
  // The constant true gives a final-markings section without any marking.
  EXPECT_NE(text.find("    </net>\n    <finalmarkings>\n    </finalmarkings>\n  </module>\n"), std::string::npos);
  EXPECT_TRUE(wellFormedXml(text));
}

// Each row builds its net from scratch and gives the whole ports section it expects, so an extra
// port element would show as well as a missing one.
TEST(PnmlWriter, PortElements) {
  struct Row {
    const char* name;
    std::function<void(PetriNet&)> build;
    const char* ports;
  };
  const Row rows[] = {
      {"NamedPortsWithoutTheEmptyDefaultPort",
       [](PetriNet& net) {
         // "second" is created before "first" but expected after it: named ports go by name, not
         // by creation.
         net.createOutputLabel("b", "second");
         net.createSynchronizeLabel("s", "first");
       },
       R"(    <ports>
      <port id="first">
        <synchronous id="s" />
      </port>
      <port id="second">
        <output id="b" />
      </port>
    </ports>
)"},
      // The labels of the default port get an element of their own before the named ports.
      {"DefaultPortLabelsBesideNamedPorts",
       [](PetriNet& net) {
         // A label created without a port name lands in the default port, which is why this row
         // expects a generated id for it.
         net.createTransition("t").addLabel(net.createInputLabel("own"), 1);
         net.createOutputLabel("b", "second");
         net.createSynchronizeLabel("s", "first");
       },
       R"(    <ports>
      <port id="portId1">
        <input id="own" />
      </port>
      <port id="first">
        <synchronous id="s" />
      </port>
      <port id="second">
        <output id="b" />
      </port>
    </ports>
)"},
      // The default port's id is one that no node, label or port of the net has.
      {"OnlyPortBesideANodeOfItsId", [](PetriNet& net) { net.createPlace("portId1"); },
       "    <ports>\n      <port id=\"portId2\">\n\n      </port>\n    </ports>\n"},
      {"DefaultPortBesideNamesOfItsId",
       [](PetriNet& net) {
         // The three names take up portId1 (a port), portId2 (a transition) and portId3 (a label),
         // so the first free id for the default port is portId4.
         net.createTransition("portId2");
         net.createInputLabel("portId3");
         net.createOutputLabel("b", "portId1");
       },
       R"(    <ports>
      <port id="portId4">
        <input id="portId3" />
      </port>
      <port id="portId1">
        <output id="b" />
      </port>
    </ports>
)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PetriNet net;
    row.build(net);
    const std::string text = pnmlText(net);
    EXPECT_EQ(between(text, "    <ports>", "</ports>\n"), row.ports);
    EXPECT_TRUE(wellFormedXml(text));
  }
}

TEST(PnmlWriter, TransitionsReferToEachLabelOnce) {
  PetriNet net;
  Label& in = net.createInputLabel("in");
  Transition& t = net.createTransition("t");
  // Weight 2 on the label must not lead to two receive elements, nor is the weight written.
  t.addLabel(in, 2);
  net.createTransition("u");
  const std::string text = pnmlText(net);
  // The cut ends at the first "/>", which is that of the receive element; that nothing follows it
  // inside the transition is left to the next check.
  EXPECT_EQ(between(text, "      <transition id=\"t\"", "/>\n"),
            "      <transition id=\"t\">\n        <receive idref=\"in\" />\n");
  // The closing tag right after the single receive element rules out a second one, and u shows the
  // short form of a transition without labels.
  EXPECT_NE(text.find("        <receive idref=\"in\" />\n      </transition>\n      <transition id=\"u\" />\n"),
            std::string::npos);
  EXPECT_TRUE(wellFormedXml(text));
}

TEST(PnmlWriter, ArcWeights) {
  struct Row {
    unsigned weight;
    const char* text;
  };
  const Row rows[] = {
      {1, "      <arc id=\"arcId1\" source=\"p\" target=\"t\" />\n"},
      // Weight 0 is written out, so that it reads back as 0 rather than as 1.
      {0, "      <arc id=\"arcId1\" source=\"p\" target=\"t\">\n        <inscription>\n"
          "          <text>0</text>\n        </inscription>\n      </arc>\n"},
      {7, "      <arc id=\"arcId1\" source=\"p\" target=\"t\">\n        <inscription>\n"
          "          <text>7</text>\n        </inscription>\n      </arc>\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.weight);
    PetriNet net;
    // The order in which the two nodes are created is unspecified, as both calls are arguments of
    // one call; the explicit names keep the output the same either way.
    net.createArc(net.createPlace("p"), net.createTransition("t"), row.weight);
    const std::string text = pnmlText(net);
    // The line break in front and the end of the net behind pin the arc down as one complete
    // element, so an inscription added to the weight 1 arc would not slip through.
    EXPECT_NE(text.find(std::string("\n") + row.text + "    </net>\n"), std::string::npos) << text;
    EXPECT_TRUE(wellFormedXml(text));
  }
}

TEST(PnmlWriter, ArcNumbersGoOnForTheSameNetAndRestartForAnother) {
  PetriNet net;
  Place& p = net.createPlace("p");
  Transition& t = net.createTransition("t");
  net.createArc(p, t);
  net.createArc(t, p);
  PetriNet other;
  other.createArc(other.createPlace("q"), other.createTransition("u"));

  const std::string first = pnmlText(net);
  // The second document goes to a stream directly. pnmlText would first write its own net's arc,
  // and the numbers would start at 1 again instead of going on with 3.
  std::ostringstream stream;
  stream << io::pnml;
  io::operator<<(stream, net);
  const std::string second = stream.str();
  // Writing a different net to the same stream restarts the numbers, so the count follows the net
  // and not the stream.
  io::operator<<(stream, other);
  // The stream still holds the second document, so its length is cut off the front to leave the
  // third alone.
  const std::string third = stream.str().substr(second.size());

  EXPECT_NE(first.find("arcId2\""), std::string::npos);
  // The two arcs of p go by their transition, then the arc from p first.
  EXPECT_NE(second.find("<arc id=\"arcId3\" source=\"p\" target=\"t\" />\n"
                        "      <arc id=\"arcId4\" source=\"t\" target=\"p\" />\n"),
            std::string::npos)
      << second;
  EXPECT_NE(third.find("<arc id=\"arcId1\" source=\"q\" target=\"u\" />"), std::string::npos) << third;
  EXPECT_TRUE(wellFormedXml(second));
  EXPECT_TRUE(wellFormedXml(third));
}

TEST(PnmlWriter, ANetAtTheAddressOfADeadNetNumbersItsArcsAfresh) {
  // Raw storage with the alignment of a PetriNet lets two nets live at the same address one after
  // the other, which ordinary local variables would not guarantee.
  alignas(PetriNet) unsigned char storage[sizeof(PetriNet)];
  PetriNet* first = new (storage) PetriNet;
  first->createArc(first->createPlace("p"), first->createTransition("t"));
  pnmlText(*first);
  // A net made by placement new has to be destroyed by hand, and before the next one is
  // constructed in the same storage.
  first->~PetriNet();
  PetriNet* second = new (storage) PetriNet;
  second->createArc(second->createPlace("q"), second->createTransition("u"));
  EXPECT_NE(pnmlText(*second).find("<arc id=\"arcId1\" source=\"q\" target=\"u\" />"), std::string::npos);
  second->~PetriNet();
}

TEST(PnmlWriter, TwoFinalMarkings) {
  PetriNet net;
  net.createPlace("p");
  addFinalMarking(net, {{"p", 1}});
  addFinalMarking(net, {{"p", 2}});
  // The net is written to a stream of its own rather than through pnmlText, because the stream's
  // format and delimiter are read back afterwards.
  std::ostringstream stream;
  stream << io::pnml;
  io::operator<<(stream, net);
  const std::string text = stream.str();
  const std::string one = "        <place idref=\"p\">\n          <text>1</text>\n       </place>\n";
  const std::string two = "        <place idref=\"p\">\n          <text>2</text>\n       </place>\n";
  const std::string separator = "      </marking>\n      <marking>\n";
  // The end text includes the closing finalmarkings tag; a search for the closing marking tag
  // alone would stop after the first of the two markings.
  const std::string markings = between(text, "      <marking>\n", "      </marking>\n    </finalmarkings>");
  EXPECT_EQ(markings, "      <marking>\n" + one + separator + two + "      </marking>\n    </finalmarkings>");
  // The disjunction leaves its separator as the stream's delimiter.
  EXPECT_EQ(io::util::StreamMetaData<io::util::Delim>::data(stream).delim, separator);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Format>::data(stream), io::util::PNML);
  EXPECT_TRUE(wellFormedXml(text));
}

// Writes a formula by itself, without the document around it, so that the tests can compare the
// bare text of a proposition.
std::string formulaInPnml(const formula::Formula& formula) {
  std::ostringstream stream;
  stream << io::pnml;
  io::util::operator<<(stream, formula);
  return stream.str();
}

TEST(PnmlWriter, OtherPropositionsArePlainText) {
  PetriNet net;
  const Place& p = net.createPlace("p");
  EXPECT_EQ(formulaInPnml(formula::FormulaNotEqual(p, 1, nullptr)), "p # 1");
  EXPECT_EQ(formulaInPnml(formula::FormulaGreater(p, 2, nullptr)), "p &gt; 2");
  EXPECT_EQ(formulaInPnml(formula::FormulaGreaterEqual(p, 3, nullptr)), "p &gt;= 3");
  EXPECT_EQ(formulaInPnml(formula::FormulaLess(p, 4, nullptr)), "p &lt; 4");
  EXPECT_EQ(formulaInPnml(formula::FormulaLessEqual(p, 5, nullptr)), "p &lt;= 5");
  // The negated formula is put in parentheses after NOT, and the comparison inside is escaped as
  // it is on its own.
  EXPECT_EQ(formulaInPnml(formula::Negation(formula::FormulaGreater(p, 0, nullptr))), "NOT (p &gt; 0)");
  const Place& q = net.createPlace("a&b<c");
  EXPECT_EQ(formulaInPnml(formula::FormulaNotEqual(q, 1, nullptr)), "a&amp;b&lt;c # 1");
  // Both constants give no text at all, so the output does not tell true from false.
  EXPECT_EQ(formulaInPnml(formula::FormulaFalse()), "");
  EXPECT_EQ(formulaInPnml(formula::FormulaTrue()), "");
}

TEST(PnmlWriter, FormulasWithoutChildrenAreNotImplemented) {
  const std::set<const formula::Formula*> none;
  struct Row {
    const formula::Formula* formula;
    const char* message;
  };
  const formula::Disjunction disjunction;
  // An empty set of children gives a negation with nothing to negate, which the constructor taking
  // a formula could not express.
  const formula::Negation emptyNegation(none, nullptr);
  const Row rows[] = {
      {&disjunction, "don't know how to print an empty disjunction"},
      {&emptyNegation, "don't know how to print a negation of nothing"},
  };
  for (const Row& row : rows) {
    try {
      // The write must throw. If it returns, the next line records a failure and the loop goes on
      // to the other row; an exception of another type is not caught here and fails the test.
      formulaInPnml(*row.formula);
      ADD_FAILURE() << "no error: " << row.message;
    } catch (const exception::NotImplementedError& error) {
      std::ostringstream text;
      // The cast to the base class selects the operator that prints an Error, which yields the
      // bare message.
      io::operator<<(text, static_cast<const exception::Error&>(error));
      EXPECT_EQ(text.str(), row.message);
    }
  }
}

TEST(PnmlWriter, EmptyConjunctionIsAnEmptyMarking) {
  EXPECT_EQ(formulaInPnml(formula::Conjunction()), "");
  // The final marking of a net without places.
  PetriNet net;
  // Without places the marking has no proposition to hold, but it still counts as a marking: its
  // opening and closing tags are expected, unlike for the constant true.
  net.getFinalCondition().addMarking(Marking(net, true));
  const std::string text = pnmlText(net);
  EXPECT_NE(text.find("    <finalmarkings>\n      <marking>\n      </marking>\n    </finalmarkings>\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(wellFormedXml(text));
}

TEST(PnmlWriter, MetaTextsKeepTheHeaderCommentWellFormed) {
  PetriNet net;
  net.createPlace("p");
  std::ostringstream stream;
  // XML forbids two hyphens in a row inside a comment. A space goes between adjacent hyphens, so
  // "---x" becomes "- - -x", while the single hyphens in "maker-2" and at the end of the
  // invocation stay as they are.
  stream << io::pnml << io::meta(io::INVOCATION, "tool --reduce ---x -") << io::meta(io::CREATOR, "maker-2")
         << io::meta(io::INPUTFILENAME, "in--put.pnml");
  io::operator<<(stream, net);
  const std::string text = stream.str();
  EXPECT_EQ(between(text, "<!--\n", "-->\n"), R"(<!--
  generator:   maker-2
  input file:  in- -put.pnml
  invocation:  tool - -reduce - - -x -
  net size:    |P|= 1  |P_in|= 0  |P_out|= 0  |T|= 0  |F|= 0
-->
)");
  // The net's name keeps the input file as it is.
  EXPECT_NE(text.find("    <net id=\"n1\" type=\"PTNet\">\n    <name>\n      <text>in--put.pnml</text>\n    </name>\n"),
            std::string::npos);
  EXPECT_TRUE(wellFormedXml(text));
}

TEST(PnmlWriter, EscapesEveryNameAndText) {
  // Each name holds the four characters that XML gives a meaning and the apostrophe, which
  // needs no escape between double quotes.
  const std::string name = "a&b<c>d\"e'f";
  const std::string escaped = "a&amp;b&lt;c&gt;d&quot;e'f";
  PetriNet net;
  // The prefixes p, t, i, x, y and f tell the places where the name turns up apart, so a missing
  // escape can be traced to its element.
  Place& place = net.createPlace("p" + name, 1);
  Transition& transition = net.createTransition("t" + name);
  transition.addLabel(net.createInputLabel("i" + name, "x" + name), 1);
  net.createOutputLabel("o", "y" + name);
  net.createArc(place, transition);
  addFinalMarking(net, {{"p" + name, 2}});
  std::ostringstream stream;
  stream << io::pnml << io::meta(io::INPUTFILENAME, "f" + name);
  io::operator<<(stream, net);
  const std::string text = stream.str();
  // The lines cover ports, labels, the net's name, nodes, arc ends and the final marking. The
  // arc's line starts at its source, which leaves its number out of the comparison.
  for (const std::string& line : {"      <port id=\"x" + escaped + "\">\n        <input id=\"i" + escaped + "\" />\n",
                                  "      <port id=\"y" + escaped + "\">\n",
                                  "      <text>f" + escaped + "</text>\n",
                                  "      <place id=\"p" + escaped + "\">\n",
                                  "      <transition id=\"t" + escaped + "\">\n        <receive idref=\"i" + escaped + "\" />\n",
                                  "source=\"p" + escaped + "\" target=\"t" + escaped + "\" />\n",
                                  "        <place idref=\"p" + escaped + "\">\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\nnot in\n" << text;
  }
  EXPECT_TRUE(wellFormedXml(text));
}

TEST(PnmlWriter, ElementsThroughTheDispatch) {
  PetriNet net;
  Place& p = net.createPlace("p", 3);
  Label& out = net.createOutputLabel("o");
  std::ostringstream stream;
  stream << io::pnml;
  // The place is passed as a Node, so the writer has to find out the real type itself to produce a
  // place element.
  io::util::operator<<(stream, static_cast<const Node&>(p));
  io::util::operator<<(stream, out);
  // The place element ends with a line break but the label element does not.
  EXPECT_EQ(stream.str(), "      <place id=\"p\">\n        <initialMarking>\n          <text>3</text>\n"
                          "        </initialMarking>\n      </place>\n        <output id=\"o\" />");
}

} // namespace

// Arcs go by the name of their place, then of their transition, an arc from the place first.
TEST(PnmlWriter, ArcsGoByPlaceThenTransitionThenDirection) {
  // The arcs are created in an order that fits neither the names nor the directions, so output in
  // creation order would fail.
  PetriNet net;
  Place& x = net.createPlace("x", 0, 0);
  Place& w = net.createPlace("w", 0, 0);
  Transition& a = net.createTransition("a");
  Transition& b = net.createTransition("b");
  net.createArc(x, b, 1);
  net.createArc(a, x, 1);
  net.createArc(b, x, 1);
  net.createArc(x, a, 1);
  net.createArc(b, w, 1);
  const std::string text = pnmlText(net);
  std::string pairs;
  // Reads the arcs in document order and notes each as source>target. The offset 8 is the length
  // of the attribute name with its equals sign and opening quote.
  for (std::size_t at = text.find("<arc "); at != std::string::npos; at = text.find("<arc ", at + 1)) {
    const std::size_t source = text.find("source=\"", at) + 8;
    const std::size_t target = text.find("target=\"", at) + 8;
    pairs += text.substr(source, text.find('"', source) - source) + ">" +
             text.substr(target, text.find('"', target) - target) + " ";
  }
  // Place w comes before x, so b>w leads although it was created last. For x, transition a comes
  // before b, and within each pair the arc leaving x comes first.
  EXPECT_EQ(pairs, "b>w x>a a>x x>b b>x ");
}
