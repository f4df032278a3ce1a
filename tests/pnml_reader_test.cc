// The pnml reader: its errors, the nets it builds from the elements it knows, the elements it
// passes over, documents in the shapes that other tools export, and the input dispatch around it.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "fixtures.h"
#include "formula_text.h"
#include "invariants.h"
#include "myio.h"
#include "net_dump.h"
#include "parser-pnml-parse.h"
#include "petrinet.h"
#include "xml_check.h"

using namespace vondrel;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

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

/// A document with the given net content and final markings after it.
std::string document(const std::string& net, const std::string& finalMarkings = "") {
  return "<pnml><net>" + net + "</net>" + finalMarkings + "</pnml>";
}

const std::string ports = "<ports><port id='x'><input id='a'/><output id='b'/><synchronous id='s'/></port></ports>";

/// A document with the labels of ports before the net.
std::string withPorts(const std::string& net) {
  return "<pnml><module>" + ports + "<net>" + net + "</net></module></pnml>";
}

// ----------------------------------------------------------------------------------------------
// Errors: line, token and message; all of them are syntax errors.

struct ErrorCase {
  const char* name;
  std::string text;
  int line;
  const char* token;
  std::string message;
};

void PrintTo(const ErrorCase& row, std::ostream* os) { *os << row.name; }

const std::vector<ErrorCase>& errorCases() {
  static const std::vector<ErrorCase> cases = {
      // The grammar.
      {"EmptyInput", "", 1, "", "syntax error, unexpected $end, expecting XML_START"},
      {"OnlyDeclarationAndComments", "<?xml version='1.0'?>\n<!-- nothing -->\n \n", 4, "",
       "syntax error, unexpected $end, expecting XML_START"},
      {"TextAfterTheRoot", "<pnml/>\n\nx", 3, "\n\nx", "syntax error, unexpected XML_DATA, expecting $end"},
      {"SecondRoot", "<pnml/><pnml/>", 1, "<pnml", "syntax error, unexpected XML_START, expecting $end"},
      {"UnclosedStartTag", "<pnml", 1, "", "syntax error, unexpected $end, expecting XML_SLASH or XML_CLOSE or XML_NAME"},
      {"UnclosedElement", "<pnml>\n", 2, "", "syntax error, unexpected $end, expecting XML_END or XML_DATA or XML_START"},
      {"ValueWithoutName", "<pnml ='1'/>", 1, "=", "syntax error, unexpected XML_EQ, expecting XML_SLASH or XML_CLOSE or XML_NAME"},
      // The scanner.
      {"DocumentTypeDeclaration", "<!DOCTYPE pnml>\n<pnml/>", 1, "<", "lexial error"},
      {"NamespacePrefixOfAnElement", "<pnml:net/>", 1, ":", "lexial error"},
      {"NamespacePrefixOfAnAttribute", "<pnml xmlns:x='u'/>", 1, ":", "lexial error"},
      {"UndefinedEntityReferenceInAValue", "<pnml a=\"&nbsp;\"/>", 1, "\"", "lexial error"},
      {"UnterminatedValue", "<pnml a='1\n/>", 1, "'", "lexial error"},
      {"DigitBeforeTheRoot", "\n5<pnml/>", 2, "5", "lexial error"},
      {"CdataBeforeTheRoot", "<![CDATA[x]]><pnml/>", 1, "<", "lexial error"},
      {"QuestionMarkAfterLineFeedEndsNoInstruction", "<?xml\n?>\n<pnml/>", 1, "<", "lexial error"},
      {"LinesOfCommentsAndValues", "<!--\n-- -\n-->\n<pnml a='1\n2'\n5/>", 6, "5", "lexial error"},
      {"LinesOfInstructionsAndData", "<?xml a\n b ?> c ?>\n<pnml>\n text \n more\n</pnml>x", 6, "x",
       "syntax error, unexpected XML_DATA, expecting $end"},
      // The six messages of net building, at the ">" that closes the element.
      {"UnknownFinalMarkingPlace",
       document("<place id='p'/>", "<finalmarkings><marking>\n<place idref='q'><text>1</text></place>"), 2, ">",
       "place with id 'q' not found"},
      {"ArcBeforeItsSource", document("<arc source='p' target='t'/><place id='p'/><transition id='t'/>"), 1, ">",
       "source node 'p' not found"},
      {"ArcToAnUnknownTarget", document("<place id='p'/>\n<arc source='p' target='t'>\n</arc>"), 3, ">",
       "target node 't' not found"},
      {"UnknownSendLabel", withPorts("<transition id='t'><send idref='x'/></transition>"), 1, ">",
       "output place with id 'x' not found"},
      {"PortsAfterTheNet", "<pnml><net><transition id='t'><receive idref='a'/></transition></net>" + ports + "</pnml>", 1, ">",
       "input place with id 'a' not found"},
      {"UnknownSynchronizeLabel", document("<transition id='t'><synchronize idref='s'/></transition>"), 1, ">",
       "synchronous label with id 's' not found"},
      // Documents that the net model cannot hold.
      {"ArcBetweenTwoPlaces", document("<place id='p'/><place id='q'/><arc source='p' target='q'/>"), 1, ">",
       "arc from 'p' to 'q' connects two places"},
      {"ArcBetweenTwoTransitions", document("<transition id='t'/><transition id='u'/><arc source='t' target='u'/>"),
       1, ">", "arc from 't' to 'u' connects two transitions"},
      {"FinalMarkingOfATransition",
       document("<transition id='t'/>", "<finalmarkings><marking><place idref='t'><text>1</text></place>"), 1,
       ">", "place with id 't' not found"},
      {"TwoPlacesOfOneId", document("<place id='p'/>\n<place id='p'/>"), 2, ">", "node id 'p' already used"},
      {"TransitionWithAPlaceId", document("<place id='p'/><transition id='p'/>"), 1, ">", "node id 'p' already used"},
      {"IdOfAnAutomaticName", document("<place/><place id='p1'/>"), 1, ">", "node id 'p1' already used"},
      {"TwoLabelsOfOneId", "<module><ports><port><input id='a'/></port><port><output id='a'/></port></ports></module>",
       1, ">", "label id 'a' already used"},
  };
  return cases;
}

class PnmlReaderError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(PnmlReaderError, ReportsLineTokenAndMessage) {
  const ErrorCase& expected = GetParam();
  std::istringstream in(expected.text);
  in >> io::pnml >> io::meta(io::INPUTFILENAME, "net.pnml");
  PetriNet net;
  try {
    io::operator>>(in, net);
    FAIL() << "no error for: " << expected.text;
  } catch (const exception::InputError& error) {
    EXPECT_EQ(error.type_, exception::InputError::SYNTAX_ERROR);
    EXPECT_EQ(error.filename_, "net.pnml");
    EXPECT_EQ(error.line_, expected.line);
    EXPECT_EQ(error.token_, expected.token);
    EXPECT_EQ(error.message_, expected.message);
  }
}

INSTANTIATE_TEST_SUITE_P(AllMessages, PnmlReaderError, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(PnmlReader, PrintsTheWholeErrorText) {
  std::istringstream in(document("<place id='p'/>\n<arc source='p' target='t'/>"));
  in >> io::pnml >> io::meta(io::INPUTFILENAME, "shop.pnml");
  PetriNet net;
  try {
    io::operator>>(in, net);
    FAIL() << "no error";
  } catch (const exception::InputError& error) {
    std::ostringstream text;
    io::operator<<(text, error);
    EXPECT_EQ(text.str(), "shop.pnml:2: error near '>': target node 't' not found");
  }
}

TEST(PnmlReader, AnErrorLeavesTheNetAsItWas) {
  PetriNet net;
  net.createPlace("kept");
  const std::string before = netDump(net);
  // The error comes in the middle of a final marking, which is discarded without a leak.
  std::istringstream in(document("<place id='p'/>", "<finalmarkings><marking><place idref='p'/><place idref='x'/>"));
  in >> io::pnml;
  EXPECT_THROW(io::operator>>(in, net), exception::InputError);
  EXPECT_EQ(netDump(net), before);
}

// ----------------------------------------------------------------------------------------------
// The nets built from documents, as their dumps.

struct NetCase {
  const char* name;
  std::string text;
  const char* dump;
};

void PrintTo(const NetCase& row, std::ostream* os) { *os << row.name; }

const std::string endOfDump = "port \"\" input= output= synchronous=\nfinal TRUE\n";

const std::vector<NetCase>& netCases() {
  static const std::vector<NetCase> cases = {
      {"InitialMarkings",
       document("<place id='a'/><place id='b'><initialMarking><text> 3 </text></initialMarking></place>"
                "<place id='c'><initialMarking><text>abc</text></initialMarking></place>"
                "<place id='d'><initialMarking><text>\n   5\n  </text></initialMarking></place>"),
       "place a tokens=0 capacity=0\nplace b tokens=3 capacity=0\nplace c tokens=0 capacity=0\n"
       "place d tokens=5 capacity=0\n"},
      {"ArcWeights",
       document("<transition id='t'/><place id='a'/><place id='b'/><place id='c'/><place id='d'/>"
                "<arc source='a' target='t'/><arc source='b' target='t'><inscription><text></text></inscription></arc>"
                "<arc source='t' target='c'><inscription><text>0</text></inscription></arc>"
                "<arc source='t' target='d'><inscription><text> 4 </text></inscription></arc>"),
       "place a tokens=0 capacity=0\nplace b tokens=0 capacity=0\nplace c tokens=0 capacity=0\n"
       "place d tokens=0 capacity=0\ntransition t type=INTERNAL cost=0\narc a -> t weight=1\narc b -> t weight=1\n"
       "arc t -> c weight=0\narc t -> d weight=4\n"},
      {"SecondArcAddsItsWeight",
       document("<place id='p'/><transition id='t'/><arc id='1' source='p' target='t'/>"
                "<arc id='2' source='p' target='t'><inscription><text>2</text></inscription></arc>"),
       "place p tokens=0 capacity=0\ntransition t type=INTERNAL cost=0\narc p -> t weight=3\n"},
      {"TransitionTakesTheLastLabelOfAKind",
       withPorts("<transition id='t'><send idref='b'/><send idref='a'/></transition>"),
       "transition t type=INPUT cost=0 labels=/a:i*1\nport \"\" input=a output=b synchronous=s\nfinal TRUE\n"},
      {"LabelReferredTwice", withPorts("<transition id='t'><receive idref='a'/><send idref='a'/></transition>"),
       "transition t type=INPUT cost=0 labels=/a:i*2\nport \"\" input=a output=b synchronous=s\nfinal TRUE\n"},
      {"LabelsOfAllPortsInTheDefaultPort",
       "<module><ports><port id='one'><input id='a'/></port><port id='two'><output id='b'/></port></ports></module>",
       "port \"\" input=a output=b synchronous=\nfinal TRUE\n"},
      {"NamesRenameNothing",
       document("<name><text>net</text></name><place id='p'><name><text>q</text></name></place>"
                "<transition id='t'><name><text>u</text></name></transition>"),
       "place p tokens=0 capacity=0\ntransition t type=INTERNAL cost=0\n"},
      {"NodesWithoutIdsGetAutomaticNames",
       document("<place/><place id=''/><transition/><place id='p'/><arc source='p' target=''/>"),
       "place p tokens=0 capacity=0\nplace p1 tokens=0 capacity=0\nplace p2 tokens=0 capacity=0\n"
       "transition t1 type=INTERNAL cost=0\narc p -> t1 weight=1\n"},
      {"TwoFinalMarkings",
       document("<place id='p'><initialMarking><text>1</text></initialMarking></place><place id='q'/>",
                "<finalmarkings><marking><place idref='q'><text>2</text></place></marking><marking/></finalmarkings>"),
       "place p tokens=1 capacity=0\nplace q tokens=0 capacity=0\nport \"\" input= output= synchronous=\n"
       "final OR(AND(p==1, q==0), AND(p==1, q==2))\n"},
      {"MarkingInsideAMarkingReplacesIt",
       document("<place id='p'/>", "<finalmarkings><marking><place idref='p'><text>2</text></place>"
                                   "<marking><place idref='p'><text>3</text></place></marking></marking></finalmarkings>"),
       "place p tokens=0 capacity=0\nport \"\" input= output= synchronous=\nfinal AND(p==3)\n"},
      {"FinalMarkingPlaceWithoutMarking",
       document("<place id='p'/>", "<finalmarkings><place idref='p'><text>2</text></place></finalmarkings>"),
       "place p tokens=0 capacity=0\n"},
      {"MarkingOutsideTheFinalMarkings", "<pnml><marking/><net><place id='p'/><marking/></net></pnml>",
       "place p tokens=0 capacity=0\n"},
      {"SkippedSubtreeHidesKnownElements",
       document("<toolspecific tool='x'><place id='hidden'/></toolspecific><place id='p'><graphics>"
                "<initialMarking><text>7</text></initialMarking></graphics></place>"),
       "place p tokens=0 capacity=0\n"},
      {"UnknownWrapperHidesTheNet", "<pnml><wrapper>" + document("<place id='p'/>") + "</wrapper></pnml>", ""},
      {"UnknownRootGivesAnEmptyNet", "<document>" + document("<place id='p'/>") + "</document>", ""},
      {"ElementNamesAreCaseSensitive", document("<Place id='x'/><place id='p'/>"), "place p tokens=0 capacity=0\n"},
      {"EmptyAndFullElementsAlike", document("<place id='a'/><place id='b'></place>"),
       "place a tokens=0 capacity=0\nplace b tokens=0 capacity=0\n"},
      {"EndTagsCloseTheInnermostElement", "<pnml><net><place id='a'></arc><place id='b'></></net></pnml>",
       "place a tokens=0 capacity=0\nplace b tokens=0 capacity=0\n"},
      {"AttributesWithoutValueAndRepeated", document("<place marked id='a' id=\"b\"/>"),
       "place b tokens=0 capacity=0\n"},
      {"ReferencesAreDecoded", document("<place id='p&#65;&#x42;&amp;'><initialMarking><text>&#x34;&#50;</text>"
                                        "</initialMarking></place>"),
       "place pAB& tokens=42 capacity=0\n"},
      {"DataInPiecesKeepsTheLast",
       document("<place id='p'><initialMarking><text>1<!-- c -->2</text></initialMarking></place>"),
       "place p tokens=2 capacity=0\n"},
      {"SectionLastsBeyondItsElement", "<pnml><net></net><place id='p'/></pnml>", "place p tokens=0 capacity=0\n"},
      {"InstructionInContentIsData", document("<place id='p'><?pi x?></place>"), "place p tokens=0 capacity=0\n"},
  };
  return cases;
}

class PnmlReaderNet : public ::testing::TestWithParam<NetCase> {};

TEST_P(PnmlReaderNet, Builds) {
  std::string expected = GetParam().dump;
  if (expected.find("port \"\"") == std::string::npos) {
    expected += endOfDump;
  }
  EXPECT_EQ(netDump(read(GetParam().text)), expected);
}

INSTANTIATE_TEST_SUITE_P(AllCases, PnmlReaderNet, ::testing::ValuesIn(netCases()),
                         [](const ::testing::TestParamInfo<NetCase>& info) { return info.param.name; });

// ----------------------------------------------------------------------------------------------
// Documents in the shapes of the writer and of other tools.

struct FixtureCase {
  const char* file;
  const char* dump;
};

TEST(PnmlReader, ThousandsOfFinalMarkings) {
  // Each marking's conjunction over both places is one more child of the root disjunction; a
  // place that a marking does not list keeps its initial count.
  std::string markings = "<finalmarkings>";
  std::vector<std::string> conjunctions;
  for (unsigned i = 0; i < 3000; ++i) {
    markings += "<marking><place idref='p'><text>" + std::to_string(i) + "</text></place></marking>\n";
    conjunctions.push_back("AND(p==" + std::to_string(i) + ", q==2)");
  }
  std::sort(conjunctions.begin(), conjunctions.end());
  std::string expected = "OR(";
  for (std::size_t i = 0; i < conjunctions.size(); ++i) {
    expected += (i > 0 ? ", " : "") + conjunctions[i];
  }
  const PetriNet net = read(document("<place id='p'/><place id='q'><initialMarking><text>2</text></initialMarking>"
                                     "</place>",
                                     markings + "</finalmarkings>"));
  EXPECT_EQ(vondrel::testing::formulaText(net.getFinalCondition().getFormula()), expected + ")");
}

TEST(PnmlReader, TokensLongerThanTheScannersBuffer) {
  // An id value, a comment and character data, each many times the size of a buffer refill.
  const std::string id = "p" + std::string(300000, 'x');
  const PetriNet net = read(document("<!--" + std::string(300000, '-') + "-->\n<place id='" + id + "'><initialMarking><text>" +
                                     std::string(300000, '0') + "3</text></initialMarking></place>"));
  ASSERT_NE(net.findPlace(id), nullptr);
  EXPECT_EQ(net.findPlace(id)->getTokenCount(), 3u);
}

TEST(PnmlReader, Fixtures) {
  const FixtureCase cases[] = {
      {"pnml-ports-pages.pnml", R"(place busy tokens=0 capacity=0
place done tokens=0 capacity=0
place idle tokens=1 capacity=0
transition accept type=INPUT cost=0 labels=/order:i*1
transition bill type=OUTPUT cost=0 labels=/invoice:o*1,/pay:s*1
arc accept -> busy weight=2
arc bill -> done weight=1
arc busy -> bill weight=2
arc idle -> accept weight=1
port "" input=order output=invoice synchronous=pay
final OR(AND(busy==0, done==0, idle==1), AND(busy==0, done==1, idle==0))
)"},
      // Exported by a process-mining tool: namespace, ISO type, graphics and tool data, UTF-8 ids.
      {"pnml-process-mining.pnml", R"(place p_café tokens=0 capacity=0
place sink tokens=0 capacity=0
place source tokens=1 capacity=0
transition t_order type=INTERNAL cost=0
transition tau_1 type=INTERNAL cost=0
arc p_café -> tau_1 weight=1
arc source -> t_order weight=1
arc t_order -> p_café weight=1
arc tau_1 -> sink weight=1
port "" input= output= synchronous=
final AND(p_café==0, sink==1, source==0)
)"},
      // CR LF line ends, single quotes, ISO-8859-1 ids (read into UTF-8), the core-model type, two pages.
      {"pnml-crlf-latin1.pnml", R"(place Ende tokens=0 capacity=0
place Straße tokens=2 capacity=0
transition über type=INTERNAL cost=0
arc Straße -> über weight=2
arc über -> Ende weight=1
port "" input= output= synchronous=
final TRUE
)"},
  };
  for (const FixtureCase& row : cases) {
    SCOPED_TRACE(row.file);
    const std::string text = fixtureText(row.file);
    EXPECT_TRUE(vondrel::testing::wellFormedXml(text));
    EXPECT_EQ(netDump(read(text)), row.dump);
  }
}

TEST(PnmlReader, ErrorsCountCrLfLineEnds) {
  std::istringstream in("<pnml>\r\n<net>\r\n<arc source='x'/>\r\n</net></pnml>");
  in >> io::pnml;
  PetriNet net;
  try {
    io::operator>>(in, net);
    FAIL() << "no error";
  } catch (const exception::InputError& error) {
    EXPECT_EQ(error.line_, 3);
  }
}

TEST(PnmlReader, ParseFunctionAndMetaInformation) {
  std::istringstream direct(document("<place id='p'/>"));
  EXPECT_EQ(parser::pnml::parse(direct).getPlaces().size(), 1u);

  PetriNet net;
  net.createPlace("old");
  std::istringstream in(document("<place id='p'/>"));
  in >> io::pnml >> io::meta(io::INPUTFILENAME, "in.pnml");
  io::operator>>(in, net);
  EXPECT_EQ(netDump(net), "place p tokens=0 capacity=0\n" + endOfDump);
  std::ostringstream out;
  EXPECT_EQ(net.getMetaInformation(out, io::INPUTFILENAME, "none"), "in.pnml");
  EXPECT_TRUE(in.eof());
}

} // namespace
