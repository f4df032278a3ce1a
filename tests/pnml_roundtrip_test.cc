// Round trips through the pnml writer and reader: write, read, write gives the same document byte
// for byte and the same net, for the fixtures and for random nets that the form can hold. Each
// document is the first one written of its net, so both number their arcs from 1.

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "automaton.h"
#include "exception.h"
#include "fixtures.h"
#include "formula_text.h"
#include "invariants.h"
#include "marking.h"
#include "myio.h"
#include "net_dump.h"
#include "petrinet.h"
#include "reader_cases.h"
#include "xml_check.h"

using namespace vondrel;
using vondrel::testing::formulaText;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;
using vondrel::testing::wellFormedXml;

using vondrel::testing::fixtureText;

namespace {

PetriNet read(const std::string& text) {
  std::istringstream in(text);
  in >> io::pnml;
  PetriNet net;
  io::operator>>(in, net);
  EXPECT_TRUE(netInvariantsHold(net));
  return net;
}

std::string write(const PetriNet& net) {
  std::ostringstream out;
  out << io::pnml;
  io::operator<<(out, net);
  return out.str();
}

PetriNet readOwfn(const std::string& text) {
  std::istringstream in(text);
  in >> io::owfn;
  PetriNet net;
  io::operator>>(in, net);
  return net;
}

/// Writes the net, reads the document back and writes that net again: both documents are equal
/// and well-formed, and the net read back from the second equals the one from the first. Returns
/// the net read back first.
PetriNet expectRoundTrip(const PetriNet& net) {
  const std::string first = write(net);
  PetriNet again = read(first);
  const std::string second = write(again);
  EXPECT_TRUE(wellFormedXml(first));
  EXPECT_TRUE(wellFormedXml(second));
  EXPECT_EQ(second, first);
  EXPECT_EQ(netDump(read(second)), netDump(again));
  return again;
}

TEST(PnmlRoundTrip, Fixtures) {
  for (const char* name : {"pnml-ports-pages.pnml", "pnml-process-mining.pnml", "pnml-data-petri-net.pnml",
                           "pnml-default-port-beside-ports.pnml"}) {
    SCOPED_TRACE(name);
    const PetriNet net = read(fixtureText(name));
    EXPECT_EQ(netDump(expectRoundTrip(net)), netDump(net));
  }
}

TEST(PnmlRoundTrip, NetWithoutFinalMarkings) {
  // The constant true is written as a final-markings section without any marking, which reads
  // back as the constant true. The ISO-8859-1 ids are read into UTF-8, which the written
  // document declares.
  const PetriNet net = read(fixtureText("pnml-crlf-latin1.pnml"));
  EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), "TRUE");
  EXPECT_EQ(netDump(expectRoundTrip(net)), netDump(net));
}

TEST(PnmlRoundTrip, OwfnNamesWithMarkupCharacters) {
  const PetriNet net = readOwfn(R"(INTERFACE
  INPUT in&out;
PLACE a&b, c<d>"e';
INITIALMARKING a&b: 1;
FINALMARKING c<d>"e';
TRANSITION t<&>
  CONSUME a&b, in&out;
  PRODUCE c<d>"e': 2;
)");
  EXPECT_EQ(netDump(expectRoundTrip(net)), R"(place a&b tokens=1 capacity=0
place c<d>"e' tokens=0 capacity=0
transition t<&> type=INPUT cost=0 labels=/in&out:i*1
arc a&b -> t<&> weight=1
arc t<&> -> c<d>"e' weight=2
port "" input=in&out output= synchronous=
final AND(a&b==0, c<d>"e'==1)
)");
}

/// An owfn net and the net that its pnml document reads back as.
struct OwfnCase {
  const char* name;
  std::string owfn;
  std::string dump;
};

void PrintTo(const OwfnCase& row, std::ostream* os) { *os << row.name; }

const std::vector<OwfnCase>& owfnCases() {
  static const std::vector<OwfnCase> cases = {
      // Every label reads back, the ones of the default port beside named ports included, and
      // lands in the default port.
      {"DefaultPortBesideAPort",
       "PLACE INTERNAL p; INPUT a, b; PORTS x: b; INITIALMARKING p; FINALCONDITION TRUE;\n"
       "TRANSITION t CONSUME a, p; PRODUCE p;\n",
       "place p tokens=1 capacity=0\ntransition t type=INPUT cost=0 labels=/a:i*1\narc p -> t weight=1\n"
       "arc t -> p weight=1\nport \"\" input=a,b output= synchronous=\nfinal TRUE\n"},
      {"DefaultPortBesidePortsFixture", fixtureText("owfn-default-port-beside-ports.owfn"),
       "place p tokens=1 capacity=0\nplace q tokens=0 capacity=0\n"
       "transition t1 type=INOUT cost=0 labels=/a:i*1,/c:o*1,/s:s*1\n"
       "transition t2 type=INPUT cost=0 labels=/b:i*1,/u:s*1\n"
       "arc p -> t1 weight=1\narc t1 -> q weight=1\narc t2 -> q weight=1\n"
       "port \"\" input=a,b output=c synchronous=s,u\nfinal AND(p==0, q==1)\n"},
      // The default port's element takes an id that no node, label or port has.
      {"NamesLikeTheDefaultPortsId",
       "PLACE INTERNAL portId1; INPUT portId2, b; PORTS portId3: b; INITIALMARKING portId1;\n"
       "FINALCONDITION TRUE; TRANSITION t CONSUME portId2, portId1; PRODUCE portId1;\n",
       "place portId1 tokens=1 capacity=0\ntransition t type=INPUT cost=0 labels=/portId2:i*1\n"
       "arc portId1 -> t weight=1\narc t -> portId1 weight=1\nport \"\" input=b,portId2 output= synchronous=\nfinal TRUE\n"},
      // The form says no multiplicity: a label that a transition carries is referred to once and
      // reads back with multiplicity 1, also when it had 0.
      {"LabelMultiplicityZero",
       "PLACE INTERNAL p; INPUT a; INITIALMARKING p; FINALCONDITION TRUE;\n"
       "TRANSITION t CONSUME a:0, p; PRODUCE p;\n",
       "place p tokens=1 capacity=0\ntransition t type=INPUT cost=0 labels=/a:i*1\narc p -> t weight=1\n"
       "arc t -> p weight=1\nport \"\" input=a output= synchronous=\nfinal TRUE\n"},
  };
  return cases;
}

class PnmlFromOwfn : public ::testing::TestWithParam<OwfnCase> {};

TEST_P(PnmlFromOwfn, ReadsBack) {
  const std::string first = write(readOwfn(GetParam().owfn));
  EXPECT_TRUE(wellFormedXml(first));
  const PetriNet again = read(first);
  EXPECT_EQ(netDump(again), GetParam().dump);
  EXPECT_EQ(netDump(expectRoundTrip(again)), netDump(again));
}

INSTANTIATE_TEST_SUITE_P(AllCases, PnmlFromOwfn, ::testing::ValuesIn(owfnCases()),
                         [](const ::testing::TestParamInfo<OwfnCase>& info) { return info.param.name; });

TEST(PnmlRoundTrip, DefaultPortBesidePortsFixtureIsTheWritersText) {
  EXPECT_EQ(write(readOwfn(fixtureText("owfn-default-port-beside-ports.owfn"))),
            fixtureText("pnml-default-port-beside-ports.pnml"));
}

TEST(PnmlRoundTrip, DataPetriNetExport) {
  // Guards and variables are data the net model does not hold: the guards are read past, the
  // variables skipped.
  const PetriNet net = read(fixtureText("pnml-data-petri-net.pnml"));
  EXPECT_EQ(netDump(net), R"(place p_approved tokens=0 capacity=0
place p_declined tokens=0 capacity=0
place p_registered tokens=0 capacity=0
place sink tokens=0 capacity=0
place source tokens=1 capacity=0
transition approve type=INTERNAL cost=0
transition decline type=INTERNAL cost=0
transition notify & archive type=INTERNAL cost=0
transition register request type=INTERNAL cost=0
transition tau_1 type=INTERNAL cost=0
arc approve -> p_approved weight=1
arc decline -> p_declined weight=1
arc notify & archive -> sink weight=1
arc p_approved -> notify & archive weight=1
arc p_declined -> tau_1 weight=1
arc p_registered -> approve weight=1
arc p_registered -> decline weight=1
arc register request -> p_registered weight=1
arc source -> register request weight=1
arc tau_1 -> sink weight=1
port "" input= output= synchronous=
final AND(p_approved==0, p_declined==0, p_registered==0, sink==1, source==0)
)");
  PetriNet explored = expectRoundTrip(net);
  const Automaton automaton(explored);
  std::ostringstream size;
  size << io::stat;
  io::operator<<(size, automaton);
  EXPECT_EQ(size.str(), "|Q|= 5  |E|= 5");
  EXPECT_EQ(automaton.getFinalStates().size(), 1u);
}

// ----------------------------------------------------------------------------------------------
// What the reader accepts reads back the same from the writer's text; everything else is refused
// with a clear error.

/// A document with the prolog before the root, the net content and one final marking that keeps
/// every place at its initial count, so that the final condition reads back the same.
std::string netDocument(const std::string& prolog, const std::string& net) {
  return prolog + "<pnml><net>" + net + "</net><finalmarkings><marking/></finalmarkings></pnml>";
}

/// The two texts with a NUL byte between them.
std::string withNul(const char* before, const char* after) { return before + std::string(1, '\0') + after; }

struct AcceptedCase {
  const char* name;
  std::string text;
  /// The dump of the net read, without the line of the default port when it is empty.
  std::string dump;
};

void PrintTo(const AcceptedCase& row, std::ostream* os) { *os << row.name; }

const std::string noLabels = "port \"\" input= output= synchronous=\n";

const std::vector<AcceptedCase>& acceptedCases() {
  static const std::vector<AcceptedCase> cases = {
      {"EntityReferencesInEveryId",
       "<pnml><module><ports><port id='x'><input id='a&amp;&lt;&gt;&quot;&apos;b'/></port></ports><net>"
       "<place id=\"p&amp;q\"><initialMarking><text>1</text></initialMarking></place>"
       "<transition id='t&lt;1&gt;'><receive idref='a&amp;&lt;&gt;&quot;&apos;b'/></transition>"
       "<arc source=\"p&amp;q\" target='t&lt;1&gt;'/></net>"
       "<finalmarkings><marking><place idref='p&amp;q'><text>0</text></place></marking></finalmarkings>"
       "</module></pnml>",
       "place p&q tokens=1 capacity=0\ntransition t<1> type=INPUT cost=0 labels=/a&<>\"'b:i*1\n"
       "arc p&q -> t<1> weight=1\nport \"\" input=a&<>\"'b output= synchronous=\nfinal AND(p&q==0)\n"},
      {"QuotesAndGreaterThanAsThemselves", netDocument("", "<place id='a\"b'/><place id=\"c'd>e\"/>"),
       "place a\"b tokens=0 capacity=0\nplace c'd>e tokens=0 capacity=0\n" + noLabels +
           "final AND(a\"b==0, c'd>e==0)\n"},
      {"CharacterReferencesInIdsAndTexts",
       netDocument("", "<place id='caf&#233;&#x1F600;'><initialMarking><text>&#51;</text></initialMarking></place>"
                       "<transition id='&#x74;'/><arc source='&#x74;' target='caf&#xe9;&#x1f600;'>"
                       "<inscription><text>&#x32;</text></inscription></arc>"),
       "place café😀 tokens=3 capacity=0\ntransition t type=INTERNAL cost=0\narc t -> café😀 weight=2\n" + noLabels +
           "final AND(café😀==3)\n"},
      {"GuardAttributes",
       netDocument("", "<transition id='t' guard=\"(points&lt;=0.0)&amp;&amp;(amount&gt;38.0)\"/>"
                       "<transition id='u' guard='risk==&quot;high&quot; &amp;&amp; x&#62;1'/>"),
       "transition t type=INTERNAL cost=0\ntransition u type=INTERNAL cost=0\n" + noLabels + "final AND()\n"},
      {"NulInAComment", netDocument(withNul("<!-- a", "b -->"), withNul("<!-- ", " --><place id='p'/>")),
       "place p tokens=0 capacity=0\n" + noLabels + "final AND(p==0)\n"},
      {"ByteOrderMark", netDocument("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?>\n", "<place id='caf\xc3\xa9'/>"),
       "place café tokens=0 capacity=0\n" + noLabels + "final AND(café==0)\n"},
      {"Utf8DocumentKeepsItsBytes", netDocument("<?xml version='1.0' encoding='utf-8'?>", "<place id='\xc3\x9f'/>"),
       "place ß tokens=0 capacity=0\n" + noLabels + "final AND(ß==0)\n"},
      {"Latin1Document",
       netDocument("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n",
                   "<place id='Stra\xdf" "e'><initialMarking><text>1</text></initialMarking></place>"
                   "<transition id='&#xfc;ber\xfc'/><arc source='Stra\xdf" "e' target='&#252;ber\xfc'/>"),
       "place Straße tokens=1 capacity=0\ntransition überü type=INTERNAL cost=0\narc Straße -> überü weight=1\n" +
           noLabels + "final AND(Straße==1)\n"},
      {"Latin1InAnyCase", netDocument("<?xml version='1.0' encoding = 'iso-8859-1' ?>", "<place id='\xe9'/>"),
       "place é tokens=0 capacity=0\n" + noLabels + "final AND(é==0)\n"},
      {"Latin1ByItsShortName", netDocument("<?xml version='1.0'\nencoding='LaTiN1'?>", "<place id='\xe9'/>"),
       "place é tokens=0 capacity=0\n" + noLabels + "final AND(é==0)\n"},
      {"PlacelessFinalMarking", "<pnml><net><transition id='t'/></net><finalmarkings><marking/></finalmarkings></pnml>",
       "transition t type=INTERNAL cost=0\n" + noLabels + "final AND()\n"},
      // A place that comes after the final markings keeps its initial count in them, as every
      // place that a marking does not list.
      {"FinalMarkingBeforeEveryPlace",
       "<pnml><finalmarkings><marking/></finalmarkings><net><place id='p'><initialMarking><text>2</text>"
       "</initialMarking></place></net></pnml>",
       "place p tokens=2 capacity=0\n" + noLabels + "final AND(p==2)\n"},
      {"PlaceAfterTheFinalMarkings",
       "<pnml><net><place id='p'/></net><finalmarkings><marking><place idref='p'><text>1</text></place></marking>"
       "<marking/></finalmarkings><net><place id='q'><initialMarking><text>3</text></initialMarking></place></net></pnml>",
       "place p tokens=0 capacity=0\nplace q tokens=3 capacity=0\n" + noLabels +
           "final OR(AND(p==0, q==3), AND(p==1, q==3))\n"},
      {"TwoPlacelessFinalMarkings", "<pnml><finalmarkings><marking/><marking></marking></finalmarkings></pnml>",
       noLabels + "final OR(AND(), AND())\n"},
  };
  return cases;
}

class PnmlAccepted : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(PnmlAccepted, ReadsBackTheSame) {
  const PetriNet net = read(GetParam().text);
  EXPECT_EQ(netDump(net), GetParam().dump);
  EXPECT_EQ(netDump(expectRoundTrip(net)), netDump(net));
}

INSTANTIATE_TEST_SUITE_P(AllCases, PnmlAccepted, ::testing::ValuesIn(acceptedCases()),
                         [](const ::testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

using vondrel::testing::InputErrorCase;

const std::vector<InputErrorCase>& refusedCases() {
  const auto syntax = exception::InputError::SYNTAX_ERROR;
  const std::string nul(1, '\0');
  static const std::vector<InputErrorCase> cases = {
      // A NUL byte starts no token, wherever it stands; the token is the NUL itself.
      {"NulBeforeTheRoot", withNul("\n", "<pnml/>"), syntax, 2, nul, "lexial error"},
      {"NulInAnElementName", withNul("<pnml>\n<ne", "t/></pnml>"), syntax, 2, nul, "lexial error"},
      {"NulInAnAttributeName", withNul("<pnml a", "b='1'/>"), syntax, 1, nul, "lexial error"},
      {"NulInADoubleQuotedValue", withNul("<pnml><net>\n<place id=\"a\n", "b\"/>"), syntax, 3, nul,
       "lexial error"},
      {"NulInASingleQuotedValue", withNul("<pnml><net><place id='a&amp;", "'/>"), syntax, 1, nul,
       "lexial error"},
      {"NulInCharacterData", withNul("<pnml><net><place id='p'><initialMarking><text>1\n", "</text>"), syntax, 2,
       nul, "lexial error"},
      {"NulAfterALineFeedInData", withNul("<pnml>x\n\n", "</pnml>"), syntax, 3, nul, "lexial error"},
      {"NulInAnEndTagName", withNul("<pnml></pn", "ml>"), syntax, 1, nul, "lexial error"},
      // References to what XML holds no character for.
      {"ReferenceToNul", "<pnml><net><place id='a&#0;'/>", syntax, 1, "'a&#0;'",
       "character reference '&#0;' names no XML character"},
      {"ReferenceToAControlCharacter", "<pnml><net><place id='&#x1;'/>", syntax, 1, "'&#x1;'",
       "character reference '&#x1;' names no XML character"},
      {"ReferenceToASurrogate", "<pnml><net><place id=\"&#xD800;\"/>", syntax, 1, "\"&#xD800;\"",
       "character reference '&#xD800;' names no XML character"},
      {"ReferenceBeyondUnicode", "<pnml><net><place id='&#x110000;'/>", syntax, 1, "'&#x110000;'",
       "character reference '&#x110000;' names no XML character"},
      {"ReferenceWithManyDigits", "<pnml><net><place id='&#000000000000000000000000065;&#99999999999999999999;'/>",
       syntax, 1, "'&#000000000000000000000000065;&#99999999999999999999;'",
       "character reference '&#99999999999999999999;' names no XML character"},
      {"ReferenceToNulInData", "<pnml><net><place id='p'><initialMarking><text>\n&#0;</text>", syntax, 2, "\n&#0;",
       "character reference '&#0;' names no XML character"},
      {"UndefinedEntity", "<pnml><net><place id='a&nbsp;'/>", syntax, 1, "'", "lexial error"},
      {"ByteOrderMarkAfterTheStart", " \xEF\xBB\xBF<pnml/>", syntax, 1, "\xEF\xBB\xBF",
       "syntax error, unexpected XML_NAME, expecting XML_START"},
  };
  return cases;
}

class PnmlRefused : public ::testing::TestWithParam<InputErrorCase> {};

TEST_P(PnmlRefused, WithAClearError) { vondrel::testing::expectInputError(GetParam(), io::pnml, "net.pnml"); }

INSTANTIATE_TEST_SUITE_P(AllCases, PnmlRefused, ::testing::ValuesIn(refusedCases()),
                         [](const ::testing::TestParamInfo<InputErrorCase>& info) { return info.param.name; });

/// A random net in what the form holds: places with tokens, arcs of any weight between places
/// and transitions, labels in the default port with at most one label of each kind per
/// transition, and a final condition of one to three final markings.
PetriNet randomNet(unsigned seed) {
  std::mt19937 random(seed);
  auto below = [&random](unsigned bound) { return std::uniform_int_distribution<unsigned>(0, bound - 1)(random); };
  const char* const stems[] = {"p", "place_", "q.", "x-", "caf\xc3\xa9"};
  PetriNet net;
  std::vector<Place*> places;
  std::vector<Transition*> transitions;
  const unsigned placeCount = 1 + below(12);
  for (unsigned i = 0; i < placeCount; ++i) {
    places.push_back(&net.createPlace(stems[below(5)] + std::to_string(i), below(2) == 0 ? 0 : below(5)));
  }
  const unsigned transitionCount = below(10);
  for (unsigned i = 0; i < transitionCount; ++i) {
    transitions.push_back(&net.createTransition("t" + std::to_string(i)));
  }
  for (unsigned i = 0; !transitions.empty() && i < 3 * transitionCount; ++i) {
    Place& place = *places[below(placeCount)];
    Transition& transition = *transitions[below(transitionCount)];
    Node& source = below(2) == 0 ? static_cast<Node&>(place) : transition;
    Node& target = &source == &place ? static_cast<Node&>(transition) : place;
    if (net.findArc(source, target) == nullptr) {
      net.createArc(source, target, below(4));
    }
  }
  const Label::Type types[] = {Label::INPUT, Label::OUTPUT, Label::SYNCHRONOUS};
  std::vector<Label*> labels[3];
  for (unsigned i = 0, count = below(6); i < count; ++i) {
    const unsigned kind = below(3);
    const std::string name = "l" + std::to_string(i);
    labels[kind].push_back(types[kind] == Label::INPUT    ? &net.createInputLabel(name)
                           : types[kind] == Label::OUTPUT ? &net.createOutputLabel(name)
                                                          : &net.createSynchronizeLabel(name));
  }
  for (Transition* transition : transitions) {
    for (const std::vector<Label*>& ofKind : labels) {
      if (!ofKind.empty() && below(2) == 0) {
        transition->addLabel(*ofKind[below(static_cast<unsigned>(ofKind.size()))], 1);
      }
    }
  }
  for (unsigned i = 0, count = 1 + below(3); i < count; ++i) {
    Marking marking(net, true);
    for (Place* place : places) {
      marking[*place] = below(3);
    }
    net.getFinalCondition().addMarking(marking);
  }
  return net;
}

TEST(PnmlRoundTrip, RandomNets) {
  for (unsigned seed = 0; seed < 60; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const PetriNet net = randomNet(seed);
    EXPECT_EQ(netDump(expectRoundTrip(net)), netDump(net));
  }
}

} // namespace
