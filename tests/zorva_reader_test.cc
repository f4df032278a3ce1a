// The zorva reader: its errors, its tokens, the nets it builds and the input dispatch around it.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "invariants.h"
#include "myio.h"
#include "net_dump.h"
#include "parser-zorva-wrapper.h"
#include "petrinet.h"
#include "reader_cases.h"

using namespace vondrel;
using namespace std::string_literals;
using io::operator>>;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

namespace {

// Parses the text from memory. The invariant check is non-fatal, so a net that breaks it is still
// returned and the caller's comparison runs too. On bad input the extraction throws before the
// check is reached, and the exception passes to the caller, as
// ErrorsReleaseWhatIsUnderConstruction expects.
PetriNet read(const std::string& text) {
  std::istringstream in(text);
  in >> io::zorva;
  PetriNet net;
  in >> net;
  EXPECT_TRUE(netInvariantsHold(net));
  return net;
}

// Does the same for a fixture below the directory named by the VONDREL_TEST_DATA macro. If the
// file can't be opened, its name appears in the failure, and the read still goes ahead on the
// unopened stream.
PetriNet readFile(const std::string& name) {
  std::ifstream in(std::string(VONDREL_TEST_DATA) + "/" + name);
  EXPECT_TRUE(in.is_open()) << name;
  in >> io::zorva;
  PetriNet net;
  in >> net;
  EXPECT_TRUE(netInvariantsHold(net));
  return net;
}

const char* const kHead = "PLACE p; MARKING ; ";
// The smallest complete transition. It ends without a blank or line feed, so rows that add more
// text after it bring their own separator.
const char* const kTransition = "TRANSITION t CONSUME ; PRODUCE ;";

// Errors: kind, line, token and message of every message of the form, read from memory.

using ErrorCase = vondrel::testing::InputErrorCase;

const exception::InputError::Type SYNTAX = exception::InputError::SYNTAX_ERROR;
const exception::InputError::Type SEMANTIC = exception::InputError::SEMANTIC_ERROR;

// Function-local statics are built on the first call, so the table doesn't depend on the
// initialization order of other globals, and the returned reference stays valid while the tests
// are registered.
const std::vector<ErrorCase>& errorCases() {
  // A std::string rather than the pointer kHead, because the rows join it with literals by +,
  // which two character pointers don't support.
  static const std::string head = kHead;
  static const std::vector<ErrorCase> cases = {
      // Syntax errors.
      {"EmptyInput", "", SYNTAX, 1, "", "syntax error, unexpected $end, expecting KEY_PLACE"},
      {"PlaceNamesWithoutComma", "PLACE p q", SYNTAX, 1, "q", "syntax error, unexpected IDENT, expecting SEMICOLON"},
      {"PlaceSectionWithoutName", "PLACE ;", SYNTAX, 1, ";",
       "syntax error, unexpected SEMICOLON, expecting NUMBER or IDENT"},
      {"NegativeTokenCount", "PLACE p; MARKING p:-1;", SYNTAX, 1, "-1",
       "syntax error, unexpected NEGATIVE_NUMBER, expecting NUMBER"},
      {"NegativeCapacity", "PLACE SAFE -1: p;", SYNTAX, 1, "-1",
       "syntax error, unexpected NEGATIVE_NUMBER, expecting COLON or NUMBER"},
      {"CapacityPrefixWithoutBlank", "PLACE SAFE2: p;", SYNTAX, 1, ":",
       "syntax error, unexpected COLON, expecting SEMICOLON"},
      {"MarkingListNotClosed", "PLACE p; MARKING p:1\nTRANSITION t", SYNTAX, 2, "TRANSITION",
       "syntax error, unexpected KEY_TRANSITION, expecting SEMICOLON or COMMA"},
      {"TwoLeadingCommas", "PLACE p; MARKING , , p:1;", SYNTAX, 1, ",",
       "syntax error, unexpected COMMA, expecting NUMBER or IDENT"},
      {"LoneComma", "PLACE p; MARKING ,;", SYNTAX, 1, ";",
       "syntax error, unexpected SEMICOLON, expecting NUMBER or IDENT"},
      {"NoTransition", "PLACE p; MARKING p:1;", SYNTAX, 1, "",
       "syntax error, unexpected $end, expecting KEY_TRANSITION"},
      {"TransitionWithoutConsume", head + "TRANSITION t PRODUCE ;", SYNTAX, 1, "PRODUCE",
       "syntax error, unexpected KEY_PRODUCE, expecting KEY_CONSUME"},
      {"KeywordAsNodeName", head + "TRANSITION SAFE", SYNTAX, 1, "SAFE",
       "syntax error, unexpected KEY_SAFE, expecting NUMBER or IDENT"},
      {"ArcWithoutWeight", head + "TRANSITION t CONSUME p; PRODUCE ;", SYNTAX, 1, ";",
       "syntax error, unexpected SEMICOLON, expecting COLON"},
      {"NameAfterLastTransition", head + kTransition + "\nx", SYNTAX, 2, "x",
       "syntax error, unexpected IDENT, expecting $end"},
      {"FormulaSection", head + kTransition + "\n\nFORMULA\n  TRUE\n", SYNTAX, 3, "FORMULA",
       "syntax error, unexpected IDENT, expecting $end"},
      {"ControlOpener", "PLACE {$", SYNTAX, 1, "{$", "syntax error, unexpected LCONTROL, expecting NUMBER or IDENT"},
      {"ControlCloser", "PLACE $}", SYNTAX, 1, "$}", "syntax error, unexpected RCONTROL, expecting NUMBER or IDENT"},
      {"True", "PLACE TRUE", SYNTAX, 1, "TRUE", "syntax error, unexpected KEY_TRUE, expecting NUMBER or IDENT"},
      {"False", "PLACE p; MARKING FALSE", SYNTAX, 1, "FALSE",
       "syntax error, unexpected KEY_FALSE, expecting SEMICOLON or COMMA"},
      {"ErrorAfterLastLineFeed", "PLACE p;\r\nMARKING ;\n", SYNTAX, 3, "",
       "syntax error, unexpected $end, expecting KEY_TRANSITION"},
      // Lexical errors.
      {"OpeningParenthesis", "PLACE (", SYNTAX, 1, "(", "unexpected lexical token"},
      {"ClosingParenthesis", "PLACE p)", SYNTAX, 1, ")", "unexpected lexical token"},
      {"BraceOutsideComment", "{ one\ntwo }\n}", SYNTAX, 3, "}", "unexpected lexical token"},
      {"CommentsDoNotNest", "PLACE { a { b } c }", SYNTAX, 1, "}", "unexpected lexical token"},
      {"ControlCloserInsideAName", "PLACE a$}", SYNTAX, 1, "}", "unexpected lexical token"},
      // A NUL byte starts no token, wherever it stands but in a comment.
      {"NulStartingAName", "PLACE \0, p1;"s, SYNTAX, 1, "\0"s, "unexpected lexical token"},
      {"NulAfterAKeyword", "\nPLACE\0x;"s, SYNTAX, 2, "\0"s, "unexpected lexical token"},
      {"NulInsideANumber", "PLACE p; MARKING p:1\0;"s, SYNTAX, 1, "\0"s, "unexpected lexical token"},
      // Numbers beyond the range of their place.
      {"WeightBeyondUnsigned", head + "TRANSITION t CONSUME p:4294967296; PRODUCE ;", SYNTAX, 1, "4294967296",
       "number out of range"},
      // Semantic errors.
      {"TwoPlacesOfOneName", "PLACE p,\n p;", SEMANTIC, 2, "p", "node name already used"},
      {"PlaceInTwoGroups", "PLACE p; SAFE: p;", SEMANTIC, 1, "p", "node name already used"},
      {"TransitionNamedLikePlace", head + "TRANSITION p", SEMANTIC, 1, "p", "node name already used"},
      {"TwoTransitionsOfOneName", head + kTransition + "\nTRANSITION t", SEMANTIC, 2, "t", "node name already used"},
      {"UnknownPlaceInMarking", "PLACE p; MARKING q:3;", SEMANTIC, 1, "3", "unknown place"},
      {"UnknownPlaceInArc", head + "TRANSITION t CONSUME q:1; PRODUCE ;", SEMANTIC, 1, "1", "unknown place"},
      {"ArcToATransition", head + kTransition + " TRANSITION u CONSUME ; PRODUCE t:2;", SEMANTIC, 1, "2",
       "unknown place"},
  };
  return cases;
}

// Adds nothing to the base class; it ties the suite name to the parameter type, which TEST_P and
// the instantiation both need.
class ZorvaReaderError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ZorvaReaderError, ReportsKindLineTokenAndMessage) {
  vondrel::testing::expectInputError(GetParam(), io::zorva, "net.zorva");
}

// The lambda names each test after its row instead of its index. GoogleTest requires these names
// to be unique and made of letters, digits and underscores, which limits what a new row may be
// called.
INSTANTIATE_TEST_SUITE_P(AllMessages, ZorvaReaderError, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// Covers the assembled text, where the table above checks the parts separately. The three rows
// show three layouts: "near" and the quoted token for a lexical error, the quoted token without
// "near" for a semantic one, and no token at the end of the input.
TEST(ZorvaReader, PrintsTheWholeErrorText) {
  const std::pair<std::string, std::string> cases[] = {
      {"PLACE p )", "net.zorva:1: error near ')': unexpected lexical token"},
      {"PLACE p, p;", "net.zorva:1: error: 'p': node name already used"},
      {"", "net.zorva:1: error: syntax error, unexpected $end, expecting KEY_PLACE"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(vondrel::testing::printedInputError(entry.first, io::zorva, "net.zorva"), entry.second);
  }
}

// The scanner's tokens, read through the reader object's scanner as the parser reads them.

std::vector<std::string> tokens(const std::string& text) {
  // The template argument selects the zorva scanner. In the result, names and numbers carry their
  // text, as in IDENT(p), while keywords and symbols appear by token name alone.
  return vondrel::testing::scannedTokens<parser::zorva::Parser>(text);
}

using TokenCase = vondrel::testing::ScannerCase;

// Rows hold a name, the text and the full token sequence. Words are taken as long as possible
// before they are classified: SAFE2 is a name although SAFE is a keyword, and "--5" is a name
// because only a single minus followed by digits makes a negative number. A comment ends at the
// first closing brace, even that of "$}": in "{ a {$ b $} x" only x remains. An unclosed comment
// runs to the end without an error.
const std::vector<TokenCase>& tokenCases() {
  static const std::vector<TokenCase> cases = {
      {"AllKeywordsAndSymbols", "TRUE FALSE SAFE PLACE TRANSITION MARKING CONSUME PRODUCE : ; ,",
       {"KEY_TRUE", "KEY_FALSE", "KEY_SAFE", "KEY_PLACE", "KEY_TRANSITION", "KEY_MARKING", "KEY_CONSUME",
        "KEY_PRODUCE", "COLON", "SEMICOLON", "COMMA"}},
      {"KeywordsAreWholeUpperCaseWords", "PLACEx place Safe SAFE2 SAFE",
       {"IDENT(PLACEx)", "IDENT(place)", "IDENT(Safe)", "IDENT(SAFE2)", "KEY_SAFE"}},
      {"DigitsFollowedByNameCharactersAreName", "12ab 1-2 12", {"IDENT(12ab)", "IDENT(1-2)", "NUMBER(12)"}},
      {"LeadingZerosStayInTheText", "007", {"NUMBER(007)"}},
      {"MinusBeforeDigitsIsNegativeNumber", "-5 -0 - -a --5",
       {"NEGATIVE_NUMBER(-5)", "NEGATIVE_NUMBER(-0)", "IDENT(-)", "IDENT(-a)", "IDENT(--5)"}},
      // The grammar converts a number to the type of its place; the scanner keeps any length.
      {"LongNumbers", "99999999999 99999999999999999999 -99999999999999999999",
       {"NUMBER(99999999999)", "NUMBER(99999999999999999999)", "NEGATIVE_NUMBER(-99999999999999999999)"}},
      {"DollarInsideAndBeforeNames", "$a a$ $ a$b", {"IDENT($a)", "IDENT(a$)", "IDENT($)", "IDENT(a$b)"}},
      {"SeparatorsEndNames", "a,b;c:d e\tf\rg\nh",
       {"IDENT(a)", "COMMA", "IDENT(b)", "SEMICOLON", "IDENT(c)", "COLON", "IDENT(d)", "IDENT(e)", "IDENT(f)",
        "IDENT(g)", "IDENT(h)"}},
      {"ControlBrackets", "{$ $} a $}", {"LCONTROL", "RCONTROL", "IDENT(a)", "RCONTROL"}},
      {"CommentBetweenNames", "a{ PLACE\n p; }b", {"IDENT(a)", "IDENT(b)"}},
      {"ControlOpenerRightAfterTheCommentOpens", "{{$} x", {"LCONTROL", "IDENT(x)"}},
      {"ControlBracketsInsideCommentText", "{ a {$ b $} x", {"IDENT(x)"}},
      {"UnclosedCommentEndsTheInput", "a {" + std::string(100000, 'x') + "\n{$ $}", {"IDENT(a)"}},
      {"NulInCommentIsSkipped", "{ a\0b } e"s, {"IDENT(e)"}},
      {"LongNameGrowsTheBuffer", "a " + std::string(40000, 'n') + " b",
       {"IDENT(a)", "IDENT(" + std::string(40000, 'n') + ")", "IDENT(b)"}},
  };
  return cases;
}

// The parameterized suite is registered as TrickyCases/ZorvaScanner, so it stays separate from the
// plain TEST of the same name below, and a filter of ZorvaScanner.* selects only that plain test.
class ZorvaScanner : public ::testing::TestWithParam<TokenCase> {};

// Compares whole sequences, so a surplus, missing or reordered token fails as well as a wrong one.
TEST_P(ZorvaScanner, Tokens) { EXPECT_EQ(tokens(GetParam().text), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(TrickyCases, ZorvaScanner, ::testing::ValuesIn(tokenCases()),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

// Bison numbers named tokens upwards from 258 in order of declaration. Adding, removing or moving
// a token in the grammar shifts those behind it, and these samples from the beginning, middle and
// end reveal that.
TEST(ZorvaScanner, NumbersOfTheTokens) {
  using token = parser::zorva::yy::BisonParser::token;
  EXPECT_EQ(token::LCONTROL, 258);
  EXPECT_EQ(token::KEY_PLACE, 263);
  EXPECT_EQ(token::COMMA, 270);
  EXPECT_EQ(token::IDENT, 273);
}

// What each construct builds.

const char* const kDefaultPortAndTrue = "port \"\" input= output= synchronous=\nfinal TRUE\n";

// One input and the net expected from it. The input comes from either fixture or text, never from
// both.
struct BuildCase {
  // Also becomes the suffix of the test name, so it must be unique and a valid identifier part.
  const char* name;
  /// A fixture file in tests/data, or the text itself when empty.
  const char* fixture;
  // Ignored when fixture names a file.
  std::string text;
  // The exact netDump output: places, transitions and arcs, each group in name order, then the
  // port and final condition lines.
  std::string dump;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it, the
// struct would be shown as raw bytes.
void PrintTo(const BuildCase& row, std::ostream* os) { *os << row.name; }

const std::vector<BuildCase>& buildCases() {
  // Every row ends with these lines, since no construct tested here changes the ports or the final
  // condition. Being a std::string, it can be added to the literals, which the compiler has
  // already joined into one.
  static const std::string defaults = kDefaultPortAndTrue;
  // A place outside a SAFE group has capacity 0. Numbers used as node names lose their leading
  // zeros, although the scanner keeps them: "PRODUCE 02:1" in NumbersNameNodes gives the arc 3 ->
  // 2 to the place declared as 2.
  static const std::vector<BuildCase> cases = {
      {"SmallestNet", "", "PLACE p; MARKING ; TRANSITION t CONSUME ; PRODUCE ;",
       "place p tokens=0 capacity=0\n"
       "transition t type=INTERNAL cost=0\n" +
           defaults},
      {"CapacitiesApplyToTheirGroup", "zorva-capacities.zorva", "",
       "place p tokens=1 capacity=1\n"
       "place q tokens=0 capacity=1\n"
       "place r tokens=0 capacity=2\n"
       "place s tokens=0 capacity=0\n"
       "place z tokens=0 capacity=0\n"
       "transition t type=INTERNAL cost=0\n"
       "arc p -> t weight=1\n"
       "arc t -> q weight=1\n" +
           defaults},
      {"MarkingsTakeTheLastCountAndNumbersAsNames", "zorva-markings.zorva", "",
       "place 7 tokens=3 capacity=0\n"
       "place idle tokens=0 capacity=0\n"
       "place p tokens=2 capacity=0\n"
       "transition t type=INTERNAL cost=0\n" +
           defaults},
      {"RepeatedArcsAddTheirWeights", "zorva-repeated-arcs.zorva", "",
       "place p tokens=2 capacity=0\n"
       "place q tokens=0 capacity=0\n"
       "place r tokens=0 capacity=0\n"
       "transition t type=INTERNAL cost=0\n"
       "transition u type=INTERNAL cost=0\n"
       "arc p -> t weight=3\n"
       "arc q -> t weight=0\n"
       "arc t -> p weight=1\n"
       "arc t -> r weight=5\n" +
           defaults},
      {"NumbersNameNodes", "", "PLACE 1, 2; MARKING 1:1; TRANSITION 3 CONSUME 1:1; PRODUCE 02:1;",
       "place 1 tokens=1 capacity=0\n"
       "place 2 tokens=0 capacity=0\n"
       "transition 3 type=INTERNAL cost=0\n"
       "arc 1 -> 3 weight=1\n"
       "arc 3 -> 2 weight=1\n" +
           defaults},
      {"CommentsAnywhereAndOpenAtTheEnd", "",
       "{ head }PLACE{ a\n b }p;MARKING{}p:1;TRANSITION t{x}CONSUME p:{ weight }1;PRODUCE;{ no end\n",
       "place p tokens=1 capacity=0\n"
       "transition t type=INTERNAL cost=0\n"
       "arc p -> t weight=1\n" +
           defaults},
  };
  return cases;
}

class ZorvaReaderBuilds : public ::testing::TestWithParam<BuildCase> {};

TEST_P(ZorvaReaderBuilds, TheNet) {
  const BuildCase& row = GetParam();
  // The first character decides, so fixture must point to a string, an empty one for inline text,
  // and must not be null.
  const PetriNet net = *row.fixture != '\0' ? readFile(row.fixture) : read(row.text);
  EXPECT_EQ(netDump(net), row.dump);
}

INSTANTIATE_TEST_SUITE_P(Constructs, ZorvaReaderBuilds, ::testing::ValuesIn(buildCases()),
                         [](const ::testing::TestParamInfo<BuildCase>& info) { return info.param.name; });

// Input dispatch and meta information.

TEST(ZorvaInputDispatch, NetTakesTheStreamsMetaInformation) {
  PetriNet net;
  // This place must be gone afterwards, which shows that reading replaces the old content instead
  // of adding to it.
  net.createPlace("replaced");
  std::istringstream in("PLACE p; MARKING ; TRANSITION t CONSUME ; PRODUCE ;\n");
  in >> io::zorva >> io::meta(io::INPUTFILENAME, "in.zorva");
  in >> net;
  EXPECT_EQ(net.findPlace("replaced"), nullptr);
  EXPECT_NE(net.findPlace("p"), nullptr);
  // A fresh stream without meta information of its own, so the file name found below can only come
  // from the net. The last argument, "none", is what the call returns if there is no entry.
  std::ostringstream probe;
  EXPECT_EQ(net.getMetaInformation(probe, io::INPUTFILENAME, "none"), "in.zorva");
  // The parser has to read up to the end to know that no further transition follows.
  EXPECT_TRUE(in.eof());
}

// A read that throws must leave both the structure and the meta information of the target as they
// were.
TEST(ZorvaInputDispatch, FailedReadLeavesTheNet) {
  PetriNet net;
  std::istringstream first("PLACE q; MARKING q:1; TRANSITION t CONSUME q:1; PRODUCE ;");
  first >> io::zorva >> io::meta(io::CREATOR, "kept");
  first >> net;
  // Taken after the successful read, so it describes the net with q and not an empty one.
  const std::string before = netDump(net);

  // Only the last arc is wrong, as x is not a place. By then p, its marking, t and the first arc
  // have been read, so a reader that filled the target directly would leave traces in the dump.
  std::istringstream in("PLACE p; MARKING p:1; TRANSITION t CONSUME p:1; PRODUCE x:1;");
  in >> io::zorva;
  EXPECT_THROW(in >> net, exception::InputError);
  EXPECT_EQ(netDump(net), before);
  std::ostringstream probe;
  EXPECT_EQ(net.getMetaInformation(probe, io::CREATOR, "none"), "kept");
}

TEST(ZorvaInputDispatch, ParseFunctionReturnsTheNetWithoutMetaInformation) {
  std::istringstream in("PLACE p; MARKING p:4; TRANSITION t CONSUME ; PRODUCE ;");
  in >> io::meta(io::CREATOR, "me");
  // Calls the parser directly, without the format manipulator and without operator>>. The creator
  // set on the stream therefore does not reach the net, and the lookup below falls back to "none".
  const PetriNet net = parser::zorva::parse(in);
  EXPECT_EQ(net.findPlace("p")->getTokenCount(), 4u);
  std::ostringstream probe;
  EXPECT_EQ(net.getMetaInformation(probe, io::CREATOR, "none"), "none");
}

// Bad input of every kind ends as an input error; the sanitizer build checks that nothing leaks.

TEST(ZorvaReader, ErrorsReleaseWhatIsUnderConstruction) {
  // The texts break off at different depths: after a place name, within a marking list, after two
  // arcs of an unfinished transition, and in a second transition whose last arc has a name but no
  // weight while the first is complete.
  const char* const texts[] = {
      "PLACE p q",
      "PLACE p; MARKING p:1 q",
      "PLACE p; MARKING ; TRANSITION t CONSUME p:1, p:2 q",
      "PLACE p; MARKING ; TRANSITION t CONSUME p:1; PRODUCE p:1; TRANSITION u CONSUME p:1; PRODUCE x",
  };
  for (const char* text : texts) {
    // The text is added to the message because the loop would otherwise not show which input
    // failed.
    EXPECT_THROW(read(text), exception::InputError) << text;
  }
}

} // namespace
