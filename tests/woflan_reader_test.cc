// The woflan reader: every message with its kind, line and token, the nets it builds, unnamed
// transitions, and the input dispatch around it.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "invariants.h"
#include "myio.h"
#include "net_dump.h"
#include "parser-woflan-parse.h"
#include "petrinet.h"
#include "reader_cases.h"

using namespace vondrel;
using io::operator>>;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

namespace {

// Turns a text into a net through the stream operators and checks the net's invariants on the way
// out. An InputError thrown by the parser passes through to the calling test, so the invariant
// check runs only for texts that were accepted.
PetriNet read(const std::string& text) {
  std::istringstream in(text);
  in >> io::woflan;
  PetriNet net;
  in >> net;
  // EXPECT and not ASSERT, because the fatal gtest macros return without a value and so do not
  // compile in a function that returns a net.
  EXPECT_TRUE(netInvariantsHold(net));
  return net;
}

// ----------------------------------------------------------------------------------------------
// Errors.

const exception::InputError::Type SYNTAX = exception::InputError::SYNTAX_ERROR;
// Used for texts that fit the grammar but break a rule about names or labels. Lexical errors have
// no type of their own in the table below; they are expected as SYNTAX.
const exception::InputError::Type SEMANTIC = exception::InputError::SEMANTIC_ERROR;

using ErrorCase = vondrel::testing::InputErrorCase;

// Message for a text that ends before its first declaration. Once a declaration is complete the
// end of the text is legal too, so the row SecondSemicolon expects a longer list that starts with
// $end.
const char* const kDeclarationExpected = "syntax error, unexpected $end, expecting KEY_TRANSITION or KEY_PLACE";

const std::vector<ErrorCase>& errorCases() {
  static const std::vector<ErrorCase> cases = {
      // Syntax errors.
      {"EmptyText", "", SYNTAX, 1, "", kDeclarationExpected},
      {"CommentsAndBlanksOnly", "-- nothing\n\t\r\n-- here\n", SYNTAX, 4, "", kDeclarationExpected},
      {"SemicolonWithoutDeclaration", ";", SYNTAX, 1, ";",
       "syntax error, unexpected SEMICOLON, expecting KEY_TRANSITION or KEY_PLACE"},
      {"PlaceWithoutName", "place;", SYNTAX, 1, ";", "syntax error, unexpected SEMICOLON, expecting IDENT"},
      {"PlaceWithoutSemicolonAtTheEnd", "place \"p\"", SYNTAX, 1, "", "syntax error, unexpected $end, expecting SEMICOLON"},
      {"InitWithoutCount", "place \"p\" init;", SYNTAX, 1, ";", "syntax error, unexpected SEMICOLON, expecting NUMBER"},
      {"EmptyInList", "place \"p\";\ntrans \"t\" in;", SYNTAX, 2, ";", "syntax error, unexpected SEMICOLON, expecting IDENT"},
      {"EmptyOutList", "trans \"t\" out\n;", SYNTAX, 2, ";", "syntax error, unexpected SEMICOLON, expecting IDENT"},
      {"OutListBeforeInList", "place \"p\"; trans \"t\" out \"p\" in \"p\";", SYNTAX, 1, "in",
       "syntax error, unexpected KEY_IN, expecting SEMICOLON"},
      {"LabelAfterInList", "place \"p\"; trans \"t\" in \"p\" ~\"u\";", SYNTAX, 1, "~", "syntax error, unexpected TILDE, expecting SEMICOLON"},
      {"SecondSemicolon", "place \"p\";;", SYNTAX, 1, ";",
       "syntax error, unexpected SEMICOLON, expecting $end or KEY_TRANSITION or KEY_PLACE"},
      {"CommaBetweenArcs", "place \"p\"; trans \"t\" in \"p\", \"p\";", SYNTAX, 1, ",",
       "syntax error, unexpected COMMA, expecting SEMICOLON"},
      {"ColonAfterPlace", "place \"p\":", SYNTAX, 1, ":", "syntax error, unexpected COLON, expecting SEMICOLON"},
      // Lexical errors.
      {"CommentWithoutClosingLineFeed", "place \"p\";\n-- the end", SYNTAX, 2, "-", "unexpected lexical token"},
      {"SingleDash", "place \"p\" - ;", SYNTAX, 1, "-", "unexpected lexical token"},
      {"SignedCount", "place \"p\" init -1;", SYNTAX, 1, "-", "unexpected lexical token"},
      {"UpperCaseKeyword", "PLACE \"p\";", SYNTAX, 1, "P", "unexpected lexical token"},
      {"BareName", "place p;", SYNTAX, 1, "p", "unexpected lexical token"},
      {"LetterAfterKeyword", "placex", SYNTAX, 1, "x", "unexpected lexical token"},
      {"EmptyQuotes", "place \"\";", SYNTAX, 1, "\"", "unexpected lexical token"},
      {"UnclosedQuote", "place \"p;\n\n", SYNTAX, 1, "\"", "unexpected lexical token"},
      // Rule errors.
      {"TwoPlacesOfOneName", "place \"p\";\nplace \"p\";", SEMANTIC, 2, ";", "node name already used"},
      {"TwoPlacesOfOneNameWithInit", "place \"p\";\nplace \"p\" init 3;", SEMANTIC, 2, "3", "node name already used"},
      {"PlaceNamedLikeTransition", "trans \"t\";\nplace \"t\";", SEMANTIC, 2, ";", "node name already used"},
      {"TransitionNamedLikePlace", "place \"p\";\ntrans \"p\";", SEMANTIC, 2, "\"p\"", "node name already used"},
      {"TwoTransitionsOfOneName", "trans \"t\"; trans \"t\";", SEMANTIC, 1, "\"t\"", "node name already used"},
      {"LabelNamedLikePlace", "place \"p\"; trans \"t\" ~\"p\";", SEMANTIC, 1, "\"p\"", "node name already used"},
      {"RelabelledNameDeclaredAgain", "trans \"t\" ~\"u\";\ntrans \"u\";", SEMANTIC, 2, "\"u\"",
       "node name already used"},
      {"UnnamedWithoutLabel", "place \"p\"; trans in \"p\";", SEMANTIC, 1, "in", "transition must be labeled"},
      {"UnnamedWithoutAnything", "trans\n;", SEMANTIC, 2, ";", "transition must be labeled"},
      {"UnnamedLabelledLikeANode", "place \"p\"; trans ~\"p\";", SEMANTIC, 1, "\"p\"", "node name already used"},
      {"UnknownPlace", "trans \"t\" in \"p\";", SEMANTIC, 1, "\"p\"", "unknown place"},
      {"PlaceDeclaredFurtherDown", "trans \"t\" out \"p\";\nplace \"p\";", SEMANTIC, 1, "\"p\"", "unknown place"},
      {"TransitionInArcList", "trans \"t\"; trans \"u\" in \"t\";", SEMANTIC, 1, "\"t\"", "unknown place"},
      {"LineFeedsInsideNamesCount", "place \"a\nb\";\nplace \"a\nb\";", SEMANTIC, 4, ";", "node name already used"},
  };
  return cases;
}

// Holds no state of its own; whatever a test needs comes from its table row.
class WoflanReaderError : public ::testing::TestWithParam<ErrorCase> {};

// The file name passed here is not part of the rows, so they can be written without repeating it.
TEST_P(WoflanReaderError, ReportsKindLineTokenAndMessage) {
  vondrel::testing::expectInputError(GetParam(), io::woflan, "net.wof");
}

// The row's name becomes the suffix of the test name. gtest demands that these suffixes are unique
// and made of letters and digits, so a new row needs a fresh name without blanks or dashes.
INSTANTIATE_TEST_SUITE_P(AllMessages, WoflanReaderError, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

// Pins the two shapes of the printed text. A lexical error says "error near" and then the token,
// while a rule error puts the token after "error:". In the second row the token keeps its own
// double quotes inside the single ones.
TEST(WoflanReader, PrintsTheWholeErrorText) {
  const std::pair<std::string, std::string> cases[] = {
      {"place \"p\" init -1;", "net.wof:1: error near '-': unexpected lexical token"},
      {"trans \"t\" in \"p\";", "net.wof:1: error: '\"p\"': unknown place"},
  };
  // Both rows go through the same call, so a difference in the output comes from the kind of error
  // and not from the way it is printed here.
  for (const auto& entry : cases) {
    EXPECT_EQ(vondrel::testing::printedInputError(entry.first, io::woflan, "net.wof"), entry.second);
  }
}

// ----------------------------------------------------------------------------------------------
// The nets that texts build.

struct NetCase {
  const char* name;
  std::string text;
  // The complete dump that the net must give, including the lines for the port and the final
  // condition, which appear even though the woflan text says nothing about them.
  std::string dump;
};

// gtest finds this function through the argument's namespace and uses it to show a parameter.
// Without it a failing test would print the raw contents of the row instead of its name.
void PrintTo(const NetCase& row, std::ostream* os) { *os << row.name; }

// The dump lists places before transitions and transitions before arcs, whatever the order of the
// text, as DeclarationsInAnyOrder shows. A name repeated in a list adds to the arc weight: "p"
// "q""p" gives p weight 2 and q weight 1, with or without a blank between the names. A label on a
// named transition replaces the name and records both in the history, even when they are equal
// (history=t,t), while a transition that has only a label gets no history.
const std::vector<NetCase>& netCases() {
  static const std::vector<NetCase> cases = {
      {"InitialTokens", "place \"a\"; place \"b\" init 0; place \"c\" init 5;",
       "place a tokens=0 capacity=0\n"
       "place b tokens=0 capacity=0\n"
       "place c tokens=5 capacity=0\n"
       "port \"\" input= output= synchronous=\n"
       "final TRUE\n"},
      {"RepeatedNamesAddWeight", "place \"p\"; place \"q\";\ntrans \"t\" in \"p\" \"q\"\"p\" out \"p\";",
       "place p tokens=0 capacity=0\n"
       "place q tokens=0 capacity=0\n"
       "transition t type=INTERNAL cost=0\n"
       "arc p -> t weight=2\n"
       "arc q -> t weight=1\n"
       "arc t -> p weight=1\n"
       "port \"\" input= output= synchronous=\n"
       "final TRUE\n"},
      {"TransitionWithoutArcs", "trans \"t\";",
       "transition t type=INTERNAL cost=0\n"
       "port \"\" input= output= synchronous=\n"
       "final TRUE\n"},
      {"LabelRenamesAndKeepsTheOldName", "place \"p\"; trans \"t\" ~\"u\" out \"p\";",
       "place p tokens=0 capacity=0\n"
       "transition u type=INTERNAL cost=0 history=u,t\n"
       "arc u -> p weight=1\n"
       "port \"\" input= output= synchronous=\n"
       "final TRUE\n"},
      {"LabelEqualToTheName", "trans \"t\" ~\"t\";",
       "transition t type=INTERNAL cost=0 history=t,t\n"
       "port \"\" input= output= synchronous=\n"
       "final TRUE\n"},
      {"KeywordsTouchTheirNeighbours", "place\"p\"init3;trans\"t\"~\"u\"in\"p\"out\"p\";",
       "place p tokens=3 capacity=0\n"
       "transition u type=INTERNAL cost=0 history=u,t\n"
       "arc p -> u weight=1\n"
       "arc u -> p weight=1\n"
       "port \"\" input= output= synchronous=\n"
       "final TRUE\n"},
      {"NamesHoldBlanksSemicolonsAndKeywords", "-- comment\nplace \"in out; trans\"; -- more\ntrans \"place\" in \"in out; trans\";\n",
       "place in out; trans tokens=0 capacity=0\n"
       "transition place type=INTERNAL cost=0\n"
       "arc in out; trans -> place weight=1\n"
       "port \"\" input= output= synchronous=\n"
       "final TRUE\n"},
      {"DeclarationsInAnyOrder", "trans \"t\"; place \"p\"; trans \"u\" in \"p\"; place \"q\" init 1;",
       "place p tokens=0 capacity=0\n"
       "place q tokens=1 capacity=0\n"
       "transition t type=INTERNAL cost=0\n"
       "transition u type=INTERNAL cost=0\n"
       "arc p -> u weight=1\n"
       "port \"\" input= output= synchronous=\n"
       "final TRUE\n"},
      // Each unnamed declaration creates its own transition, named by its label, and the later
      // named declaration needs no label.
      {"UnnamedTransitionsAreNamedByTheirLabels",
       "place \"p\";\ntrans ~\"a\" in \"p\";\ntrans ~\"b\" out \"p\" \"p\";\ntrans \"c\" in \"p\";",
       "place p tokens=0 capacity=0\n"
       "transition a type=INTERNAL cost=0\n"
       "transition b type=INTERNAL cost=0\n"
       "transition c type=INTERNAL cost=0\n"
       "arc b -> p weight=2\n"
       "arc p -> a weight=1\n"
       "arc p -> c weight=1\n"
       "port \"\" input= output= synchronous=\n"
       "final TRUE\n"},
  };
  return cases;
}

class WoflanReaderNet : public ::testing::TestWithParam<NetCase> {};

// The comparison covers the whole dump, so an extra node or arc fails the test as surely as a
// missing one. The invariants are checked inside read().
TEST_P(WoflanReaderNet, Builds) { EXPECT_EQ(netDump(read(GetParam().text)), GetParam().dump); }

INSTANTIATE_TEST_SUITE_P(Texts, WoflanReaderNet, ::testing::ValuesIn(netCases()),
                         [](const ::testing::TestParamInfo<NetCase>& info) { return info.param.name; });

TEST(WoflanReader, LineFeedsInsideANameCountAsLines) {
  try {
    read("place \"a\nb\nc\"; \n\n trans \"t\" in \"x\";");
    // Reached only if nothing was thrown. Without it a reader that accepted the text would let the
    // test pass, since the expectations stand in the handler.
    FAIL() << "no error";
  } catch (const exception::InputError& error) {
    // The line and token are read from the exception's fields and not from its printed text, so
    // this check does not depend on the message format.
    EXPECT_EQ(error.line_, 5);
    EXPECT_EQ(error.token_, "\"x\"");
  }
}

// ----------------------------------------------------------------------------------------------
// The input dispatch and the parse function.

TEST(WoflanReader, ReadGivesTheNetTheStreamsMetaInformation) {
  std::istringstream in("place \"p\" init 2;");
  in >> io::woflan >> io::meta(io::CREATOR, "me");
  PetriNet net;
  // Gives the net some content before the read. The dump expected below has no place "old", which
  // shows that reading replaces the net and does not add to it.
  net.createPlace("old");
  in >> net;
  EXPECT_EQ(netDump(net), "place p tokens=2 capacity=0\nport \"\" input= output= synchronous=\nfinal TRUE\n");
  // A fresh stream without meta information of its own, so the creator returned below can only
  // come from the net, which took it over from the input stream.
  std::ostringstream probe;
  EXPECT_EQ(net.getMetaInformation(probe, io::CREATOR), "me");
  // The parser must read up to the end of the text and not stop after the last semicolon.
  EXPECT_TRUE(in.eof());
}

TEST(WoflanReader, FailedReadLeavesTheNetAsItWas) {
  PetriNet net;
  net.createPlace("old", 4);
  const std::string before = netDump(net);
  // The place "p" is valid and comes before the unknown "q", so the error is raised when part of
  // the text has already been parsed. A reader that filled the target directly would leave "p"
  // behind or lose "old".
  std::istringstream in("place \"p\"; trans \"t\" in \"q\";");
  in >> io::woflan;
  EXPECT_THROW(in >> net, exception::InputError);
  // Compares with the dump taken before the read, so the place and its 4 tokens must both have
  // survived.
  EXPECT_EQ(netDump(net), before);
  EXPECT_TRUE(netInvariantsHold(net));
}

TEST(WoflanReader, ParseFunctionReadsWithoutAFormatOnTheStream) {
  std::istringstream in("place \"p\"; trans \"t\" in \"p\";");
  // Calls the parser directly, without the stream operator that picks one by the stream's format,
  // so no io::woflan is set here. The net is returned by value and not filled in place.
  const PetriNet net = parser::woflan::parse(in);
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(net.getArcs().size(), 1u);
}

} // namespace
