// The woflan writer: whole texts byte by byte, the element writers, the header's meta
// information, transitions without preset or postset, and the stream settings it leaves.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "formula.h"
#include "interface.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;
using io::util::operator<<;

namespace {

// Writes a net with no meta information on the stream. The operator for whole nets is called by
// its qualified name, because the using declaration above brings in only the operators of
// io::util, which write single elements.
std::string write(const PetriNet& net) {
  std::ostringstream out;
  out << io::woflan;
  io::operator<<(out, net);
  return out.str();
}

// A text without a line feed comes back whole, since substr then gets npos as its length.
std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

/// Places a, b (5 tokens) and c; t takes a once and b three times and puts two tokens on c;
/// u moves a token from c back to a.
void buildSample(PetriNet& net) {
  Place& a = net.createPlace("a");
  Place& b = net.createPlace("b", 5);
  Place& c = net.createPlace("c");
  // The nodes and arcs are deliberately not made in the order of the output: u comes before t, and
  // the arc from b before the one from a, while the expected text has t before u and a before b.
  Transition& u = net.createTransition("u");
  Transition& t = net.createTransition("t");
  net.createArc(b, t, 3);
  net.createArc(a, t, 1);
  net.createArc(t, c, 2);
  net.createArc(c, u, 1);
  net.createArc(u, a, 1);
}

TEST(WoflanWriter, WholeNet) {
  PetriNet net;
  buildSample(net);
  std::ostringstream out;
  out << io::woflan << io::meta(io::INPUTFILENAME, "in.wof");
  io::operator<<(out, net);
  // The raw string makes each blank count, including those at the ends of the lines, so an editor
  // that strips trailing blanks breaks this test. An arc's weight is written by repeating the
  // name, three times for b, and a count of zero leaves out "init".
  EXPECT_EQ(out.str(), R"(-- Petri net created by Vondrel 4.02-unreleased reading in.wof


  place "a";
place "b"  init 5;
place "c";

trans "t"
  in "a"  "b" "b" "b" 
  out "c" "c" 
;
trans "u"
  in "c" 
  out "a" 
;

-- END OF FILE
)");
}

// A list without names is left out with its keyword, so that the text reads back.
TEST(WoflanWriter, SourceSinkAndIsolatedTransitions) {
  PetriNet net;
  Place& p = net.createPlace("p", 1);
  net.createArc(net.createTransition("source"), p, 1);
  net.createArc(p, net.createTransition("sink"), 2);
  net.createTransition("alone");
  // An arc of weight 0 repeats its name zero times. The transition is therefore written without an
  // "in" list, just like "alone", although the arc exists in the net.
  net.createArc(p, net.createTransition("weightless"), 0);
  EXPECT_EQ(write(net), R"(-- Petri net created by Vondrel 4.02-unreleased


  place "p"  init 1;

trans "alone"

;
trans "sink"
  in "p" "p" 
;
trans "source"

  out "p" 
;
trans "weightless"

;

-- END OF FILE
)");
}

TEST(WoflanWriter, NetsWithoutPlacesOrTransitions) {
  const char* const header = "-- Petri net created by Vondrel 4.02-unreleased\n\n\n";
  PetriNet empty;
  // The semicolons that close the place list and the transition list are written even when the
  // list is empty.
  EXPECT_EQ(write(empty), header + std::string("  ;\n\n;\n\n-- END OF FILE\n"));
  PetriNet placesOnly;
  placesOnly.createPlace("p");
  EXPECT_EQ(write(placesOnly), header + std::string("  place \"p\";\n\n;\n\n-- END OF FILE\n"));
  PetriNet transitionsOnly;
  transitionsOnly.createTransition("t");
  EXPECT_EQ(write(transitionsOnly), header + std::string("  ;\n\ntrans \"t\"\n\n;\n\n-- END OF FILE\n"));
}

TEST(WoflanWriter, ElementWriters) {
  PetriNet net;
  buildSample(net);
  std::ostringstream out;
  out << io::woflan;
  // The place b has a single outgoing arc, the one of weight 3 to t, so begin() is well defined
  // and gives the name three times. Single elements come without the closing semicolon, which
  // belongs to the net writer.
  out << *net.findPlace("a") << '|' << *net.findPlace("b") << '|' << **net.findPlace("b")->getPostsetArcs().begin()
      << '|';
  out << *net.findTransition("u");
  EXPECT_EQ(out.str(), "place \"a\"|place \"b\"  init 5|\"b\" \"b\" \"b\" |trans \"u\"\n  in \"c\" \n  out \"a\" \n");
}

TEST(WoflanWriter, OnlyNodesAndArcsHaveElementWriters) {
  PetriNet net;
  Place& p = net.createPlace("p");
  Label& label = net.createInputLabel("a", net.createPort("x"));
  const formula::FormulaEqual proposition = (p == 1u);
  std::ostringstream out;
  // Labels, interfaces, ports and formulas must leave no trace in this format. The place comes
  // last and is passed as a Node reference, yet still gets the text of a place.
  out << io::woflan << label << net.getInterface() << *net.getInterface().getPort("x") << proposition
      << formula::FormulaTrue() << net.getFinalCondition() << static_cast<const Node&>(p);
  EXPECT_EQ(out.str(), "place \"p\"");
}

TEST(WoflanWriter, HeaderTakesMetaInformationFromStreamThenNet) {
  // Reading hands these two values over to the net, where the writer finds them when its own
  // stream has none.
  std::istringstream in("place \"p\"; trans \"t\" in \"p\";");
  in >> io::woflan >> io::meta(io::CREATOR, "net creator") >> io::meta(io::INPUTFILENAME, "net.wof");
  PetriNet net;
  io::operator>>(in, net);

  EXPECT_EQ(firstLine(write(net)), "-- Petri net created by net creator reading net.wof");

  std::ostringstream out;
  // An empty file name set on the stream still counts as set: it removes the "reading" part and
  // does not fall back to the net's "net.wof".
  out << io::woflan << io::meta(io::CREATOR, "stream creator") << io::meta(io::INPUTFILENAME, "");
  io::operator<<(out, net);
  EXPECT_EQ(firstLine(out.str()), "-- Petri net created by stream creator");
}

// The writer changes settings that stay on the stream, so whatever is written next starts from
// them. The delimiter comes from the last list written: a blank after the arc lists, or ";\n" when
// there are only places.
TEST(WoflanWriter, LeavesNamesModeAndTheLastDelimiter) {
  PetriNet net;
  buildSample(net);
  std::ostringstream out;
  out << io::woflan;
  io::operator<<(out, net);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Mode>::data(out), io::util::NAMES);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Delim>::data(out).delim, " ");

  PetriNet placesOnly;
  placesOnly.createPlace("p");
  std::ostringstream other;
  other << io::woflan;
  io::operator<<(other, placesOnly);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Delim>::data(other).delim, ";\n");
}

} // namespace
