// The owfn reader: its errors, its tokens, the nets it builds and the input dispatch around it.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>
#include <streambuf>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "formula.h"
#include "formula_text.h"
#include "marking.h"
#include "invariants.h"
#include "myio.h"
#include "net_dump.h"
#include "parser-owfn-wrapper.h"
#include "petrinet.h"
#include "reader_cases.h"

using namespace vondrel;
using namespace std::string_literals;
using io::operator>>;
using vondrel::testing::formulaText;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

namespace {

// The format has to be set before the net is read, since a stream without the owfn format leaves
// the net untouched. An input error leaves this function as an exception, which the tests that
// expect one rely on, so nothing is caught here.
PetriNet read(const std::string& text) {
  std::istringstream in(text);
  in >> io::owfn;
  PetriNet net;
  in >> net;
  return net;
}

PetriNet readFile(const std::string& name) {
  std::ifstream in(std::string(VONDREL_TEST_DATA) + "/" + name);
  // A file that does not open is recorded as a failure but does not end the function, since a
  // helper that returns a value cannot use the fatal form. The read below still runs on the
  // unopened stream.
  EXPECT_TRUE(in.is_open()) << name;
  in >> io::owfn;
  PetriNet net;
  in >> net;
  return net;
}

std::string finalText(const std::string& text) {
  // The net is a temporary that lives until the end of this full expression, so the formula
  // reference stays valid just long enough to be turned into text. Keeping the reference in a
  // variable beyond the statement would leave it dangling.
  return formulaText(read(text).getFinalCondition().getFormula());
}

const char* const kHead = "PLACE INITIALMARKING; NOFINALMARKING ";

// The bound is taken from the parser, so the cases just inside and just beyond it move along when
// it changes.
const unsigned kMaxDepth = parser::owfn::Parser::kMaxFormulaDepth;

/// A net whose final condition negates p1 = 1 the given number of times: a tree one level deeper.
std::string notChain(unsigned negations) {
  std::string text = "PLACE INTERNAL p1, p2;\nINITIALMARKING;\nFINALCONDITION\n";
  for (unsigned i = 0; i < negations; ++i) {
    text += "NOT ";
  }
  // The text has to end in exactly ";\n": the test at the depth bound inserts a further operand
  // before the last two characters.
  return text + "p1 = 1;\n";
}

/// A net whose final condition nests the given number of alternating operators,
/// (p1 = 0 OR (p1 = 1 AND (p1 = 2 OR ... p1 = n))): a tree one level deeper.
std::string andOrNest(unsigned operators) {
  std::string text = "PLACE INTERNAL p1, p2;\nINITIALMARKING;\nFINALCONDITION\n";
  for (unsigned i = 0; i < operators; ++i) {
    // The operators must alternate. A parenthesized chain of the same operator is lifted into its
    // parent, so a nest of ANDs alone would stay flat and never reach the bound. With 3 operators
    // the condition is (p1 = 0 OR (p1 = 1 AND (p1 = 2 OR p1 = 3))).
    text += "(p1 = " + std::to_string(i) + (i % 2 == 0 ? " OR " : " AND ");
  }
  text += "p1 = " + std::to_string(operators);
  // One closing parenthesis for each one opened in the loop. This overload of append takes a count
  // and a character.
  text.append(operators, ')');
  return text + ";\n";
}

// ----------------------------------------------------------------------------------------------
// Errors: kind, line, token and message of every example of the format, read from memory.

using ErrorCase = vondrel::testing::InputErrorCase;

const exception::InputError::Type SYNTAX = exception::InputError::SYNTAX_ERROR;
const exception::InputError::Type SEMANTIC = exception::InputError::SEMANTIC_ERROR;

// Rows with a NUL byte carry the s suffix on both the text and the token. It keeps the full length
// of the literal, whereas a string made from a plain character pointer would end at the first NUL
// and the case would test a shorter input.
const std::vector<ErrorCase>& errorCases() {
  // A std::string, so that the rows can append literals with +, which two character pointers do
  // not allow. It is declared before the table because the rows read it while the table is built.
  static const std::string head = kHead;
  // A semantic error is raised when the parser acts on a rule, so its token is the last one
  // scanned, not always the wrong name. In "PLACE INITIALMARKING p;" the parser must look past p
  // for a colon and blames ";", while "CONSUME a, a:2;" blames "2". The two nesting rows use
  // kMaxDepth operators; with the leaf that makes one level more than allowed.
  static const std::vector<ErrorCase> cases = {
      // Syntax errors.
      {"EmptyInput", "", SYNTAX, 1, "", "syntax error, unexpected $end, expecting KEY_INTERFACE or KEY_PLACE"},
      {"EndAfterInitialMarking", "PLACE INITIALMARKING ;", SYNTAX, 1, "",
       "syntax error, unexpected $end, expecting KEY_FINALMARKING or KEY_NOFINALMARKING or KEY_FINALCONDITION"},
      {"KeywordAsTransitionName", head + "\nTRANSITION SAFE", SYNTAX, 2, "SAFE",
       "syntax error, unexpected KEY_SAFE, expecting IDENT or NUMBER"},
      {"TransitionWithoutConsume", head + "TRANSITION t PRODUCE;", SYNTAX, 1, "PRODUCE",
       "syntax error, unexpected KEY_PRODUCE, expecting KEY_CONSUME"},
      {"NegativeTokenCount", "PLACE INTERNAL p; INITIALMARKING p: -1;", SYNTAX, 1, "-1",
       "syntax error, unexpected NEGATIVE_NUMBER, expecting NUMBER"},
      {"PlaceSectionAfterTransitions", head + "TRANSITION t CONSUME; PRODUCE;\nPLACE", SYNTAX, 2, "PLACE",
       "syntax error, unexpected KEY_PLACE, expecting $end"},
      {"EmptyConstrainList", head + "TRANSITION t CONSUME; PRODUCE; CONSTRAIN ;", SYNTAX, 1, ";",
       "syntax error, unexpected SEMICOLON, expecting IDENT or NUMBER"},
      {"PlainPlaceListWithoutRoles", "PLACE p1, p2; INITIALMARKING; NOFINALMARKING", SYNTAX, 1, "INITIALMARKING",
       "syntax error, unexpected KEY_INITIALMARKING, expecting SEMICOLON"},
      {"NegativeNumberInCondition", "PLACE INTERNAL p; INITIALMARKING; FINALCONDITION p = -1;", SYNTAX, 1, "-1",
       "syntax error, unexpected NEGATIVE_NUMBER, expecting NUMBER"},
      {"NegativeCapacity", "PLACE INTERNAL SAFE -1 : p;", SYNTAX, 1, "-1",
       "syntax error, unexpected NEGATIVE_NUMBER, expecting COLON or NUMBER"},
      {"NegativeMaxUniqueEvents", "PLACE INTERNAL p {$ MAX_UNIQUE_EVENTS = -1 $};", SYNTAX, 1, "-1",
       "syntax error, unexpected NEGATIVE_NUMBER, expecting NUMBER"},
      {"EmptyTransitionRoles", head + "TRANSITION t ROLES ; CONSUME; PRODUCE;", SYNTAX, 1, ";",
       "syntax error, unexpected SEMICOLON, expecting IDENT or NUMBER"},
      {"FiveOrMoreExpectedTokens", "PLACE INTERNAL p; INITIALMARKING; FINALCONDITION p;", SYNTAX, 1, ";",
       "syntax error, unexpected SEMICOLON"},
      {"EndAfterTransitionKeyword", head + "\nTRANSITION", SYNTAX, 2, "",
       "syntax error, unexpected $end, expecting IDENT or NUMBER"},
      {"ErrorAfterLastLineFeed", "PLACE\nINITIALMARKING;\n", SYNTAX, 3, "",
       "syntax error, unexpected $end, expecting KEY_FINALMARKING or KEY_NOFINALMARKING or KEY_FINALCONDITION"},
      // Lexical errors.
      {"SecondClosingBrace", "{ a } }", SYNTAX, 1, "}", "unexpected lexical token"},
      {"StrayBraceAfterComment", "{ one\ntwo\nthree }\n}", SYNTAX, 4, "}", "unexpected lexical token"},
      {"CarriageReturnIsNoLine", "\r\r}", SYNTAX, 1, "}", "unexpected lexical token"},
      {"BraceAfterNameWithDollar", "PLACE INTERNAL 2$}", SYNTAX, 1, "}", "unexpected lexical token"},
      {"SymbolAsTransitionName", head + "TRANSITION ;", SYNTAX, 1, ";", "Unexpected symbol at transition identifier"},
      // A NUL byte starts no token, wherever it stands but in a comment.
      {"NulStartingAPlaceName", "PLACE INTERNAL \0, p1;"s, SYNTAX, 1, "\0"s, "unexpected lexical token"},
      {"NulInsideAName", "PLACE INTERNAL\n ab\0cd;"s, SYNTAX, 2, "\0"s, "unexpected lexical token"},
      {"NulAfterAKeyword", "PLACE\0x;"s, SYNTAX, 1, "\0"s, "unexpected lexical token"},
      {"NulInsideATransitionName", head + "TRANSITION t\0;"s, SYNTAX, 1, "\0"s, "unexpected lexical token"},
      {"NulStartingATransitionName", head + "TRANSITION \0t;"s, SYNTAX, 1, "\0"s, "unexpected lexical token"},
      // Numbers beyond the range of their place.
      {"TokenCountBeyondUnsigned", "PLACE INTERNAL p; INITIALMARKING p: 4294967296;", SYNTAX, 1, "4294967296",
       "number out of range"},
      {"CostBeyondInt", head + "TRANSITION t COST 2147483648; CONSUME; PRODUCE;", SYNTAX, 1, "2147483648",
       "number out of range"},
      {"CostBelowInt", head + "TRANSITION t COST -2147483649; CONSUME; PRODUCE;", SYNTAX, 1, "-2147483649",
       "number out of range"},
      // Semantic errors.
      {"PlaceNamedLikeLabel", "INTERFACE INPUT a; PLACE a;", SEMANTIC, 1, "a", "node name already used"},
      {"LabelNamedLikePlace", "PLACE INTERNAL p; INPUT p;", SEMANTIC, 1, "p", "node name already used"},
      {"TwoPlacesOfOneName", "PLACE INTERNAL p, p;", SEMANTIC, 1, "p", "node name already used"},
      {"TwoLabelsOfOneName", "INTERFACE INPUT a; OUTPUT a;", SEMANTIC, 1, "a", "node name already used"},
      {"TransitionNamedLikePlace", "PLACE INTERNAL p; INITIALMARKING; NOFINALMARKING TRANSITION p CONSUME;",
       SEMANTIC, 1, "CONSUME", "node name already used"},
      {"TransitionNamedLikeLabel", "INTERFACE INPUT a; INITIALMARKING; NOFINALMARKING TRANSITION a CONSUME;",
       SEMANTIC, 1, "CONSUME", "node name already used"},
      {"TwoTransitionsOfOneName", head + "TRANSITION t CONSUME; PRODUCE;\nTRANSITION t CONSUME; PRODUCE;",
       SEMANTIC, 2, "CONSUME", "node name already used"},
      {"UnknownPortParticipant", "PLACE INPUT a; PORTS p1: b;", SEMANTIC, 1, "b", "unknown interface label"},
      {"PortParticipantAssignedTwice", "PLACE INPUT a; OUTPUT b; PORTS p1: a; p2: b, a;", SEMANTIC, 1, "a",
       "interface label already assigned to port 'p1'"},
      {"UnknownPlaceInInitialMarking", "PLACE INITIALMARKING p;", SEMANTIC, 1, ";", "unknown place"},
      {"UnknownPlaceInFinalMarking", "PLACE INITIALMARKING; FINALMARKING p;", SEMANTIC, 1, ";", "unknown place"},
      {"UnknownPlaceInCondition", "PLACE INITIALMARKING; FINALCONDITION p = 1;", SEMANTIC, 1, "1", "unknown place"},
      {"UnknownPlaceInArc", head + "TRANSITION t CONSUME p; PRODUCE;", SEMANTIC, 1, ";", "unknown place"},
      {"UndeclaredRole", head + "TRANSITION t ROLES r; CONSUME; PRODUCE;", SEMANTIC, 1, "r",
       "role has not been specified"},
      {"PlaceTwiceInPreset", "PLACE INTERNAL p; INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME p, p; PRODUCE;",
       SEMANTIC, 1, ";", "place already in preset"},
      {"LabelTwiceInPreset", "PLACE INPUT a; INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME a, a:2; PRODUCE;",
       SEMANTIC, 1, "2", "place already in preset"},
      {"PlaceTwiceInPostset", "PLACE INTERNAL p; INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME; PRODUCE p,\n p;",
       SEMANTIC, 2, ";", "place already in postset"},
      {"ConsumingOutputLabel", "PLACE OUTPUT b; INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME b; PRODUCE;",
       SEMANTIC, 1, ";", "can only consume from places and input labels"},
      {"ConsumingSynchronousLabel",
       "PLACE SYNCHRONOUS s; INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME s; PRODUCE;", SEMANTIC, 1, ";",
       "can only consume from places and input labels"},
      {"ProducingInputLabel", "PLACE INPUT a; INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME; PRODUCE a;",
       SEMANTIC, 1, ";", "can only produce to places and output labels"},
      {"SynchronizingUnknownLabel", head + "TRANSITION t CONSUME; PRODUCE; SYNCHRONIZE s;", SEMANTIC, 1, "s",
       "unknown label"},
      {"SynchronizingInputLabel",
       "PLACE INPUT a; INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME; PRODUCE; SYNCHRONIZE a;", SEMANTIC, 1,
       "a", "can only synchronize with synchronous labels"},
      {"NegationsNestedTooDeeply", notChain(kMaxDepth), SEMANTIC, 4, "1", "formula nested too deeply"},
      {"OperatorsNestedTooDeeply", andOrNest(kMaxDepth), SEMANTIC, 4, ")", "formula nested too deeply"},
  };
  return cases;
}

class OwfnReaderError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(OwfnReaderError, ReportsKindLineTokenAndMessage) {
  vondrel::testing::expectInputError(GetParam(), io::owfn, "net.owfn");
}

// The name of each row becomes part of the test's name. GoogleTest accepts only letters, digits
// and underscores there and demands that the names differ, so a new row needs a unique name of
// that form.
INSTANTIATE_TEST_SUITE_P(AllMessages, OwfnReaderError, ::testing::ValuesIn(errorCases()),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(OwfnReader, PrintsTheWholeErrorText) {
  // The three shapes of a report: a token that the scanner rejects follows "near", a semantic
  // error quotes the name before its message, and an error at the end of the input has an empty
  // token and so names none.
  const std::pair<std::string, std::string> cases[] = {
      {"{ a } }", "net.owfn:1: error near '}': unexpected lexical token"},
      {"PLACE INTERNAL p, p;", "net.owfn:1: error: 'p': node name already used"},
      {"", "net.owfn:1: error: syntax error, unexpected $end, expecting KEY_INTERFACE or KEY_PLACE"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(vondrel::testing::printedInputError(entry.first, io::owfn, "net.owfn"), entry.second);
  }
}

// ----------------------------------------------------------------------------------------------
// The scanner's tokens, read through the reader object's scanner as the parser reads them.

std::vector<std::string> tokens(const std::string& text) {
  // Names and numbers come back with their text in parentheses, other tokens by their kind alone.
  // The end of the input adds no entry, so a text that is only a comment gives an empty list. A
  // lexical error passes through as an exception.
  return vondrel::testing::scannedTokens<parser::owfn::Parser>(text);
}

using TokenCase = vondrel::testing::ScannerCase;

// A word is as long as its characters allow, and only a whole word counts as a keyword, number or
// operator: "TRUEx" and "p<>5" are single names. "=" always ends an ordinary name, so "p>=5"
// splits into the name "p>", "=" and 5, not into p, ">=" and 5. Blanks around operators therefore
// change the meaning.
const std::vector<TokenCase>& tokenCases() {
  // The word right after TRANSITION follows rules of its own: it may contain "=", keeps its
  // leading zeros as a name and may be spelled like CONSUME, though SAFE remains a keyword. This
  // holds for one word only, so the second 007 in "TRANSITION 007 007" is a number, and a comment
  // in between ends it too.
  static const std::vector<TokenCase> cases = {
      {"CommentIsSkipped", "{ PLACE p; }", {}},
      {"KeywordsAreUpperCase", "place Place PLACE", {"IDENT(place)", "IDENT(Place)", "KEY_PLACE"}},
      {"KeywordFollowedByNameCharacterIsName", "TRUEx PLACE1 AND2", {"IDENT(TRUEx)", "IDENT(PLACE1)", "IDENT(AND2)"}},
      {"DigitsFollowedByNameCharacterAreName", "5a -5a 007x - --5",
       {"IDENT(5a)", "IDENT(-5a)", "IDENT(007x)", "IDENT(-)", "IDENT(--5)"}},
      {"OperatorsBetweenBlanks", "p > 5", {"IDENT(p)", "OP_GT", "NUMBER(5)"}},
      {"OperatorsInsideNames", "p>5 p >5 p <>5", {"IDENT(p>5)", "IDENT(p)", "IDENT(>5)", "IDENT(p)", "IDENT(<>5)"}},
      {"NotEqualSpellings", "p <> 5 p # 5 p<>5",
       {"IDENT(p)", "OP_NE", "NUMBER(5)", "IDENT(p)", "OP_NE", "NUMBER(5)", "IDENT(p<>5)"}},
      {"EqualsIsNeverPartOfAName", "p=5 p>=5", {"IDENT(p)", "OP_EQ", "NUMBER(5)", "IDENT(p>)", "OP_EQ", "NUMBER(5)"}},
      {"ComparisonOperators", "< <= > >= = ( ) : ; ,",
       {"OP_LT", "OP_LE", "OP_GT", "OP_GE", "OP_EQ", "LPAR", "RPAR", "COLON", "SEMICOLON", "COMMA"}},
      {"DoubledEquals", "== !=", {"OP_EQ", "OP_EQ", "IDENT(!)", "OP_EQ"}},
      {"ControlBrackets", "{$ MAX_OCCURRENCES = 2 $}",
       {"LCONTROL", "KEY_MAX_OCCURRENCES", "OP_EQ", "NUMBER(2)", "RCONTROL"}},
      {"ControlBracketOnlyWhereATokenStarts", "2 $}", {"NUMBER(2)", "RCONTROL"}},
      {"ControlOpenerInsideComment", "{{$} x", {"LCONTROL", "IDENT(x)"}},
      {"ControlBracketsInsideCommentText", "{ a {$ b c } x", {"IDENT(x)"}},
      {"CommentEndsAtTheFirstBrace", "{ a $} c", {"IDENT(c)"}},
      {"TransitionNameMayBeKeyword", "TRANSITION CONSUME", {"KEY_TRANSITION", "IDENT(CONSUME)"}},
      {"TransitionNameKeepsLeadingZeros", "TRANSITION 007 007", {"KEY_TRANSITION", "IDENT(007)", "NUMBER(007)"}},
      {"TransitionNameMayHoldEquals", "TRANSITION a=b a=b",
       {"KEY_TRANSITION", "IDENT(a=b)", "IDENT(a)", "OP_EQ", "IDENT(b)"}},
      {"TransitionNameAfterBlanks", "TRANSITION \t\r\n t1:", {"KEY_TRANSITION", "IDENT(t1)", "COLON"}},
      {"KeywordsStayInTransitionName", "TRANSITION SAFE", {"KEY_TRANSITION", "KEY_SAFE"}},
      {"CommentEndsTransitionName", "TRANSITION {c} 007", {"KEY_TRANSITION", "NUMBER(007)"}},
      {"TransitionAtTheEnd", "TRANSITION", {"KEY_TRANSITION"}},
      {"Numbers", "-0 -5 5", {"NEGATIVE_NUMBER(-0)", "NEGATIVE_NUMBER(-5)", "NUMBER(5)"}},
      // The grammar converts a number to the type of its place; the scanner keeps any length.
      {"LongNumbers", "99999999999 99999999999999999999 -99999999999999999999",
       {"NUMBER(99999999999)", "NUMBER(99999999999999999999)", "NEGATIVE_NUMBER(-99999999999999999999)"}},
      {"BlanksSeparateTokens", "a\tb\rc\nd", {"IDENT(a)", "IDENT(b)", "IDENT(c)", "IDENT(d)"}},
      {"FormFeedIsNameCharacter", "a\fb", {"IDENT(a\fb)"}},
      {"NulInCommentIsSkipped", "{ a\0b } e"s, {"IDENT(e)"}},
      {"LongNameGrowsTheBuffer", "a " + std::string(40000, 'n') + " b", {"IDENT(a)", "IDENT(" + std::string(40000, 'n') + ")", "IDENT(b)"}},
      {"UnclosedCommentEndsTheInput", "a {" + std::string(100000, 'x') + "\n{$ $", {"IDENT(a)"}},
      {"AllKeywords",
       "SAFE INTERFACE PLACE INTERNAL INPUT OUTPUT SYNCHRONIZE SYNCHRONOUS CONSTRAIN INITIALMARKING FINALMARKING "
       "NOFINALMARKING FINALCONDITION CONSUME PRODUCE PORT PORTS ROLES ALL_PLACES_EMPTY COST "
       "ALL_OTHER_PLACES_EMPTY ALL_OTHER_INTERNAL_PLACES_EMPTY ALL_OTHER_EXTERNAL_PLACES_EMPTY MAX_UNIQUE_EVENTS "
       "ON_LOOP MAX_OCCURRENCES TRUE FALSE NOT AND OR",
       {"KEY_SAFE",
        "KEY_INTERFACE",
        "KEY_PLACE",
        "KEY_INTERNAL",
        "KEY_INPUT",
        "KEY_OUTPUT",
        "KEY_SYNCHRONIZE",
        "KEY_SYNCHRONOUS",
        "KEY_CONSTRAIN",
        "KEY_INITIALMARKING",
        "KEY_FINALMARKING",
        "KEY_NOFINALMARKING",
        "KEY_FINALCONDITION",
        "KEY_CONSUME",
        "KEY_PRODUCE",
        "KEY_PORT",
        "KEY_PORTS",
        "KEY_ROLES",
        "KEY_ALL_PLACES_EMPTY",
        "KEY_COST",
        "KEY_ALL_OTHER_PLACES_EMPTY",
        "KEY_ALL_OTHER_INTERNAL_PLACES_EMPTY",
        "KEY_ALL_OTHER_EXTERNAL_PLACES_EMPTY",
        "KEY_MAX_UNIQUE_EVENTS",
        "KEY_ON_LOOP",
        "KEY_MAX_OCCURRENCES",
        "KEY_TRUE",
        "KEY_FALSE",
        "OP_NOT",
        "OP_AND",
        "OP_OR"}},
  };
  return cases;
}

class OwfnScanner : public ::testing::TestWithParam<TokenCase> {};

TEST_P(OwfnScanner, Tokens) { EXPECT_EQ(tokens(GetParam().text), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(TrickyCases, OwfnScanner, ::testing::ValuesIn(tokenCases()),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

TEST(OwfnScanner, CommentAdvancesTheLineCounter) {
  try {
    tokens("{ line 1\nline 2\n line 3 }\n}");
    // Reached only if nothing was thrown; without it the test would pass when the scanner accepts
    // the brace.
    FAIL() << "no error";
  } catch (const exception::InputError& error) {
    EXPECT_EQ(error.line_, 4);
    EXPECT_EQ(error.token_, "}");
  }
}

TEST(OwfnScanner, NumbersOfTheTokens) {
  using parser::owfn::yy::BisonParser;
  // Bison numbers named tokens from 258 upwards in the order of their declaration, because smaller
  // values are kept for single characters and its own tokens. These samples from the sequence
  // notice a token inserted, removed or moved before one of them.
  EXPECT_EQ(BisonParser::token::KEY_SAFE, 258);
  EXPECT_EQ(BisonParser::token::SEMICOLON, 291);
  EXPECT_EQ(BisonParser::token::IDENT, 292);
  EXPECT_EQ(BisonParser::token::OP_EQ, 305);
}

// ----------------------------------------------------------------------------------------------
// The three interface forms, read from files.

TEST(OwfnReader, InterfaceWithLabelLists) {
  const PetriNet net = readFile("owfn-interface-labels.owfn");
  EXPECT_TRUE(netInvariantsHold(net));
  // The dump covers the whole net, so an extra or lost node, arc or label fails the comparison as
  // surely as a wrong value. A label is written as port, slash, name, kind and multiplicity; the
  // default port has an empty name, hence "/a:i*2" for input label a consumed twice. Transition
  // 007 keeps its zeros.
  EXPECT_EQ(netDump(net), "place p1 tokens=2 capacity=0 maxOccurrence=5\n"
                          "place p2 tokens=0 capacity=2\n"
                          "place p3 tokens=1 capacity=0\n"
                          "transition 007 type=INOUT cost=0 labels=/b:i*1,/d:o*1,/e:i*1\n"
                          "transition t1 type=INOUT cost=3 roles=r1 labels=/a:i*2,/c:o*1,/s:s*2\n"
                          "arc 007 -> p1 weight=1\n"
                          "arc p1 -> t1 weight=1\n"
                          "arc p2 -> 007 weight=1\n"
                          "arc t1 -> p2 weight=3\n"
                          "port \"\" input=a,b,e output=c,d synchronous=s\n"
                          "roles r1,r2\n"
                          "final OR(AND(p1==0, p2==2, p3==1), AND(p1==1, p2==0, p3==0))\n");
  // The constraint labels reach the net: a net with transitions x and y translates them.
  PetriNet constraintNet;
  // The constraint labels do not appear in the dump above, so they are checked through a second
  // net. It owns only x and y, which means that the key t1 found below comes from the net that was
  // read.
  constraintNet.createTransition("x");
  constraintNet.createTransition("y");
  const auto translated = constraintNet.translateConstraintLabels(net);
  // A fatal check, because the lines below dereference begin(), which is undefined for an empty
  // result.
  ASSERT_EQ(translated.size(), 1u);
  EXPECT_EQ(translated.begin()->first->getName(), "t1");
  EXPECT_EQ(translated.begin()->second.size(), 2u);
}

TEST(OwfnReader, InterfaceWithPorts) {
  const PetriNet net = readFile("owfn-interface-ports.owfn");
  EXPECT_TRUE(netInvariantsHold(net));
  // A label now shows its port before the slash, as in "north/a:i*1", and the default port is
  // listed even though it holds nothing. The double negation in the final condition stays as it
  // is: the reader does not cancel NOT against NOT.
  EXPECT_EQ(netDump(net), "place p tokens=1 capacity=0\n"
                          "place q tokens=0 capacity=0\n"
                          "place r tokens=0 capacity=0\n"
                          "transition t type=INOUT cost=0 roles=boss labels=north/a:i*1,north/b:o*1,south/s:s*1\n"
                          "transition u type=OUTPUT cost=0 labels=south/c:o*1\n"
                          "arc p -> t weight=1\n"
                          "arc q -> u weight=2\n"
                          "arc t -> q weight=1\n"
                          "arc u -> r weight=1\n"
                          "port \"\" input= output= synchronous=\n"
                          "port \"north\" input=a output=b synchronous=\n"
                          "port \"south\" input= output=c synchronous=s\n"
                          "roles boss\n"
                          "final AND(OR(AND(p==0, q>=1), NOT(NOT(q==2))), r==0)\n");
}

TEST(OwfnReader, TypedPlacesWithPortAssignments) {
  const PetriNet net = readFile("owfn-typed-places.owfn");
  EXPECT_TRUE(netInvariantsHold(net));
  // The type of a transition follows from its input and output labels alone: t2 has an input label
  // and a synchronous one and counts as INPUT. The labels moved to left and right are gone from
  // the default port, which remains as an empty entry.
  EXPECT_EQ(netDump(net), "place p1 tokens=1 capacity=1\n"
                          "place p2 tokens=0 capacity=1\n"
                          "place p3 tokens=2 capacity=3\n"
                          "place p4 tokens=0 capacity=0\n"
                          "transition t1 type=INOUT cost=0 labels=left/a:i*1,left/c:o*1\n"
                          "transition t2 type=INPUT cost=5 labels=right/b:i*1,right/s:s*1\n"
                          "arc p1 -> t1 weight=1\n"
                          "arc t1 -> p4 weight=1\n"
                          "arc t2 -> p3 weight=1\n"
                          "port \"\" input= output= synchronous=\n"
                          "port \"left\" input=a output=c synchronous=\n"
                          "port \"right\" input=b output= synchronous=s\n"
                          "roles r\n"
                          "final AND(p1==0, p2==0, p3==0, p4==1)\n");
}

TEST(OwfnReader, PlainPlaceListWithRoles) {
  // A place list without a kind such as INTERNAL is accepted here because ROLES follows. The error
  // table shows the same list followed directly by INITIALMARKING, which is a syntax error.
  const PetriNet net = read("PLACE p1, p2; ROLES r; INITIALMARKING; NOFINALMARKING");
  EXPECT_EQ(netDump(net), "place p1 tokens=0 capacity=0\n"
                          "place p2 tokens=0 capacity=0\n"
                          "port \"\" input= output= synchronous=\n"
                          "roles r\n"
                          "final TRUE\n");
}

TEST(OwfnReader, InterfaceAfterPortBlocksTakesPlacesAndRolesOnly) {
  // A second INPUT list after that of the port block is not taken as labels of the default port
  // but rejected.
  EXPECT_THROW(read("INTERFACE PORT a INPUT x; INPUT y; INITIALMARKING; NOFINALMARKING"), exception::InputError);
  // Places and roles may alternate once the port blocks are done: the second PLACE section adds q
  // to p instead of replacing it, which makes two places.
  PetriNet net = read("INTERFACE PORT a OUTPUT x; PORT b INPUT y; PLACE p; ROLES r; PLACE q;"
                            "INITIALMARKING; NOFINALMARKING");
  EXPECT_EQ(net.getPlaces().size(), 2u);
  EXPECT_TRUE(net.isRoleSpecified("r"));
}

// ----------------------------------------------------------------------------------------------
// What each construct builds.

TEST(OwfnReader, EmptyNets) {
  PetriNet empty = read("PLACE INITIALMARKING ; NOFINALMARKING");
  EXPECT_TRUE(empty.getPlaces().empty());
  EXPECT_TRUE(empty.getTransitions().empty());
  EXPECT_TRUE(empty.getInterface().isEmpty());
  // The two ways to leave out a final condition are opposites. NOFINALMARKING gives TRUE, which
  // holds on every marking, while FINALCONDITION with nothing before its semicolon gives FALSE,
  // which holds on none.
  EXPECT_EQ(formulaText(empty.getFinalCondition().getFormula()), "TRUE");
  EXPECT_EQ(finalText("INTERFACE INITIALMARKING ; FINALCONDITION ;"), "FALSE");
  EXPECT_NO_THROW(read("PLACE INTERNAL p1, p2; INITIALMARKING; NOFINALMARKING"));
}

TEST(OwfnReader, CapacitiesApplyToTheirGroup) {
  // SAFE belongs to the group up to the next semicolon. Alone it stands for a capacity of 1, with
  // a number for that number, and it ends with the group: p4, in a group without SAFE, must get 0
  // and not inherit the 3 of p3.
  const PetriNet net = read("PLACE INTERNAL SAFE : p1, p2; SAFE 3 : p3; p4; INITIALMARKING; NOFINALMARKING");
  EXPECT_EQ(net.findPlace("p1")->getCapacity(), 1u);
  EXPECT_EQ(net.findPlace("p2")->getCapacity(), 1u);
  EXPECT_EQ(net.findPlace("p3")->getCapacity(), 3u);
  EXPECT_EQ(net.findPlace("p4")->getCapacity(), 0u);
}

TEST(OwfnReader, ListsMayHoldEmptyEntriesAndGroups) {
  // An entry missing before a comma and a group without places are both skipped. "SAFE 2:;"
  // therefore applies to nothing, and its capacity must not leak into the next group, so p2 keeps
  // 0. A place in the initial marking without a count gets 1 token.
  const PetriNet net = read("PLACE INTERNAL , p1;; SAFE 2:; p2; INPUT , a; INITIALMARKING , p1; NOFINALMARKING");
  EXPECT_EQ(net.getPlaces().size(), 2u);
  EXPECT_EQ(net.findPlace("p1")->getTokenCount(), 1u);
  EXPECT_EQ(net.findPlace("p2")->getCapacity(), 0u);
}

TEST(OwfnReader, MaxOccurrencesConcernsPlacesOnly) {
  // The input label a comes right after p2 and has a command of its own. If that command reached
  // the place read last, p2 would end with 2 instead of 4. A value of -1 is allowed here, unlike
  // for MAX_UNIQUE_EVENTS.
  PetriNet net = read("PLACE INTERNAL p1 {$ MAX_OCCURRENCES = -1 $}, p2 {$ MAX_OCCURRENCES = 4 $};"
                      "INPUT a {$ MAX_OCCURRENCES = 2 $}; INITIALMARKING; NOFINALMARKING");
  EXPECT_EQ(net.findPlace("p1")->getMaxOccurrence(), -1);
  EXPECT_EQ(net.findPlace("p2")->getMaxOccurrence(), 4);
  // The same check on a place that has no command itself: p1 must keep -1, the value of a place
  // for which nothing was set.
  net = read("PLACE INTERNAL p1; INPUT a {$ MAX_OCCURRENCES = 2 $}; INITIALMARKING; NOFINALMARKING");
  EXPECT_EQ(net.findPlace("p1")->getMaxOccurrence(), -1);
  // The first of two commands is applied first, so the last one stays.
  net = read("PLACE INTERNAL p {$ MAX_OCCURRENCES = 1 MAX_OCCURRENCES = 2 $}; INITIALMARKING; NOFINALMARKING");
  EXPECT_EQ(net.findPlace("p")->getMaxOccurrence(), 2);
}

TEST(OwfnReader, NumberNamesLoseLeadingZeros) {
  // As a place, 007 is scanned as a number and stored by its value, so 7 and 007 name the same
  // place. The transition name is scanned as a name and stays "007", and therefore does not
  // collide with the place "7".
  const PetriNet net = read("PLACE INTERNAL 007; INITIALMARKING 7: 2; NOFINALMARKING TRANSITION 007 CONSUME 7; PRODUCE;");
  ASSERT_NE(net.findPlace("7"), nullptr);
  EXPECT_EQ(net.findPlace("7")->getTokenCount(), 2u);
  EXPECT_NE(net.findTransition("007"), nullptr);
}

TEST(OwfnReader, InitialMarkingKeepsTheLastValue) {
  // Entries are applied from left to right and a later one overwrites: p1 first gets 1 token and
  // then 0. A repeated place is no error here, in contrast to CONSUME and PRODUCE lists, and p3,
  // which is not listed, has 0.
  const PetriNet net = read("PLACE INTERNAL p1, p2, p3; INITIALMARKING p1, p2 : 3, p1 : 0; NOFINALMARKING");
  EXPECT_EQ(net.findPlace("p1")->getTokenCount(), 0u);
  EXPECT_EQ(net.findPlace("p2")->getTokenCount(), 3u);
  EXPECT_EQ(net.findPlace("p3")->getTokenCount(), 0u);
}

TEST(OwfnReader, FinalMarkings) {
  const std::string places = "PLACE INTERNAL p1, p2; INITIALMARKING; ";
  // Each semicolon closes one marking, and a marking fixes every place, with 0 for those it does
  // not list. So "p1; p2: 2;" is p1=1, p2=0 or p1=0, p2=2. The text lists children in sorted
  // order, which is why the second marking comes first.
  EXPECT_EQ(finalText(places + "FINALMARKING p1; p2: 2;"), "OR(AND(p1==0, p2==2), AND(p1==1, p2==0))");
  EXPECT_EQ(finalText(places + "FINALMARKING ;"), "AND(p1==0, p2==0)");
  // The second semicolon closes a marking without entries, which is the empty marking and not a
  // missing one, so the disjunction gets a child with both places at 0.
  EXPECT_EQ(finalText(places + "FINALMARKING p1 ; ;"), "OR(AND(p1==0, p2==0), AND(p1==1, p2==0))");
  // A place listed twice keeps its last count, 3, as in the initial marking. A single marking
  // gives its conjunction directly, with no disjunction around it.
  EXPECT_EQ(finalText(places + "FINALMARKING p1, p1: 3, p2;"), "AND(p1==3, p2==1)");
}

struct ConditionCase {
  const char* name;
  const char* condition;
  const char* formula;
};

// GoogleTest finds this overload through the namespace of the struct and shows the row by its
// name. Otherwise it would print the bytes of the three pointers, which say nothing and can change
// from run to run.
void PrintTo(const ConditionCase& row, std::ostream* os) { *os << row.name; }

// AND and OR have equal rank and group from the left, so "p1 = 1 OR p2 = 1 AND p3 = 1" is a
// conjunction whose first child is the disjunction. ALL_OTHER_PLACES_EMPTY adds nothing where it
// stands: it adds an empty check for each place not mentioned, around the whole condition, even
// when it is written under a NOT.
const std::vector<ConditionCase>& conditionCases() {
  // A chain of one operator becomes a single node, and its neutral constant is dropped: TRUE in
  // AND, FALSE in OR. The node stays even with one child or none, as in "AND(p1==1)" and "AND()".
  // In the last row both inner ANDs lose all their children and merge into "AND()", the FALSE
  // constants vanish, and "OR(AND())" is left.
  static const std::vector<ConditionCase> cases = {
      {"True", "TRUE", "TRUE"},
      {"False", "FALSE", "FALSE"},
      {"AllPlacesEmpty", "ALL_PLACES_EMPTY", "AND(p1==0, p2==0, p3==0)"},
      {"AllOtherPlacesEmpty", "p1 = 1 AND ALL_OTHER_PLACES_EMPTY", "AND(p1==1, p2==0, p3==0)"},
      {"AllOtherPlacesEmptyUnderNegation", "NOT (p1 = 1 AND ALL_OTHER_PLACES_EMPTY)",
       "AND(NOT(p1==1), p2==0, p3==0)"},
      {"AllOtherInternalAndExternalChangeNothing",
       "p1 = 1 AND ALL_OTHER_INTERNAL_PLACES_EMPTY AND ALL_OTHER_EXTERNAL_PLACES_EMPTY", "p1==1"},
      {"NotEqualIsNegatedEquality", "p1 <> 2 OR p2 # 2", "OR(NOT(p1==2), NOT(p2==2))"},
      {"Comparisons", "p1 < 1 AND p1 > 2 AND p2 >= 3 AND p2 <= 4 AND p3 = 5",
       "AND(p1<1, p1>2, p2<=4, p2>=3, p3==5)"},
      {"AndAndOrBindAlike", "p1 = 1 OR p2 = 1 AND p3 = 1", "AND(OR(p1==1, p2==1), p3==1)"},
      {"NotBindsTighter", "NOT p1 = 1 AND p2 = 1", "AND(NOT(p1==1), p2==1)"},
      {"ChainsAreFlat", "p1 = 1 AND p2 = 2 AND p3 = 3 AND p1 = 4", "AND(p1==1, p1==4, p2==2, p3==3)"},
      {"ParenthesizedChainsAreLifted", "(p1 = 1 AND p2 = 2) AND (p3 = 3 AND (p1 = 4))",
       "AND(p1==1, p1==4, p2==2, p3==3)"},
      {"NeutralConstantsAreDropped", "TRUE AND p1 = 1 AND TRUE", "AND(p1==1)"},
      {"OnlyNeutralConstants", "TRUE AND TRUE", "AND()"},
      {"FalseStaysInConjunction", "FALSE AND p1 = 1", "AND(FALSE, p1==1)"},
      {"FalseDroppedFromDisjunction", "FALSE OR p1 = 1 OR FALSE", "OR(p1==1)"},
      {"MixedChains", "(p1 = 1 OR p2 = 1) AND p3 = 1 OR (p1 = 2 OR p2 = 2) AND (p3 = 2 AND p3 = 3)",
       "AND(OR(AND(OR(p1==1, p2==1), p3==1), p1==2, p2==2), p3==2, p3==3)"},
      {"NegatedChain", "NOT (p1 = 1 OR p2 = 1 OR TRUE) AND NOT TRUE", "AND(NOT(OR(TRUE, p1==1, p2==1)), NOT(TRUE))"},
      {"ChainOfEmptyChains", "(TRUE AND TRUE) AND (TRUE AND TRUE) OR (FALSE OR FALSE)", "OR(AND())"},
  };
  return cases;
}

class OwfnFinalCondition : public ::testing::TestWithParam<ConditionCase> {};

// The net declares three places, so a condition on fewer of them shows what is added for the rest.
// The expected texts list p1 to p3 and change if a place is added here.
TEST_P(OwfnFinalCondition, Builds) {
  const std::string text =
      std::string("PLACE INTERNAL p1, p2, p3; INITIALMARKING; FINALCONDITION ") + GetParam().condition + ";";
  EXPECT_EQ(finalText(text), GetParam().formula);
}

INSTANTIATE_TEST_SUITE_P(Formulas, OwfnFinalCondition, ::testing::ValuesIn(conditionCases()),
                         [](const ::testing::TestParamInfo<ConditionCase>& info) { return info.param.name; });

TEST(OwfnReader, ChainsGiveTheTreeOfTwoOperandConstructors) {
  PetriNet net;
  // These places belong to another net than the one read below, but carry the same names. The
  // comparison works because the text of a formula refers to places by name. Overloaded && and ||
  // keep the precedence of C++, where && binds tighter, so the parentheses below spell out the
  // grouping of the owfn text.
  Place& p1 = net.createPlace("p1");
  Place& p2 = net.createPlace("p2");
  // ((p1 = 1 AND TRUE) OR p2 = 1 OR FALSE) AND (p1 = 2 AND p2 = 2) AND NOT p1 = 3, one operator at a time.
  const formula::Formula& built =
      ((((p1 == 1) && formula::FormulaTrue()) || (p2 == 1)) || formula::FormulaFalse()) &&
      ((p1 == 2) && (p2 == 2)) && !(p1 == 3);
  EXPECT_EQ(finalText("PLACE INTERNAL p1, p2; INITIALMARKING; FINALCONDITION "
                      "((p1 = 1 AND TRUE) OR p2 = 1 OR FALSE) AND (p1 = 2 AND p2 = 2) AND NOT p1 = 3;"),
            formulaText(built));
}

TEST(OwfnReader, TransitionsWithLabelsAndArcs) {
  // A synchronous label may be repeated, and each mention adds one to its multiplicity, so "s, s"
  // gives 2. In CONSUME and PRODUCE a repetition is an error and the multiplicity is written after
  // a colon, as in a:2.
  const PetriNet net = read("PLACE INTERNAL p; INPUT a; OUTPUT b; SYNCHRONOUS s; INITIALMARKING; NOFINALMARKING "
                            "TRANSITION t CONSUME a:2, p; PRODUCE b; SYNCHRONIZE s, s; "
                            "TRANSITION u CONSUME; PRODUCE p:0; SYNCHRONIZE ; "
                            "TRANSITION v CONSUME; PRODUCE; SYNCHRONIZE , s;");
  EXPECT_TRUE(netInvariantsHold(net));
  // Synchronous labels do not affect the type: v has one and is INTERNAL, like u, which has no
  // labels. The arc with weight 0 is kept as an arc and not dropped. There is no roles line,
  // because the net declares no roles.
  EXPECT_EQ(netDump(net), "place p tokens=0 capacity=0\n"
                          "transition t type=INOUT cost=0 labels=/a:i*2,/b:o*1,/s:s*2\n"
                          "transition u type=INTERNAL cost=0\n"
                          "transition v type=INTERNAL cost=0 labels=/s:s*1\n"
                          "arc p -> t weight=1\n"
                          "arc u -> p weight=0\n"
                          "port \"\" input=a output=b synchronous=s\n"
                          "final TRUE\n");
}

TEST(OwfnReader, PlaceMayBeConsumedAndProduced) {
  const PetriNet net =
      read("PLACE INTERNAL p; INITIALMARKING; NOFINALMARKING TRANSITION t COST 7; CONSUME p:2; PRODUCE p:3;");
  // The check for duplicates looks at preset and postset separately, so a place may stand once in
  // each. The result is two arcs of opposite direction, each with its own weight.
  EXPECT_EQ(net.getArcs().size(), 2u);
  EXPECT_EQ(net.findTransition("t")->getCost(), 7);
}

TEST(OwfnReader, RepeatedPortNameContinuesThePort) {
  // The second block named a must extend the first and not replace it or fail as a duplicate. The
  // transition uses one label from each of the two blocks, so both have to be known by the time it
  // is read.
  PetriNet net = read("INTERFACE PORT a INPUT x; PORT b OUTPUT y; PORT a OUTPUT z; PLACE p;"
                      "INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME x; PRODUCE z;");
  EXPECT_TRUE(netInvariantsHold(net));
  // The ports a and b, and the default port, which exists although no label was declared in it.
  EXPECT_EQ(net.getInterface().getPorts().size(), 3u);
  EXPECT_EQ(net.getInterface().getPort("a")->getAllLabels().size(), 2u);
  EXPECT_EQ(net.findTransition("t")->getLabels().size(), 2u);

  // The same rule for the PORTS section, where the labels first stand in the default port. Both
  // entries for a must move their label there, which leaves the default port without any.
  net = read("PLACE INPUT x; OUTPUT y; PORTS a: x; a: y; INITIALMARKING; NOFINALMARKING");
  EXPECT_TRUE(netInvariantsHold(net));
  EXPECT_EQ(net.getInterface().getPort("a")->getAllLabels().size(), 2u);
  EXPECT_TRUE(net.getInterface().getPort("")->getAllLabels().empty());
}

TEST(OwfnReader, PortsSectionMovesLabelsOutOfTheDefaultPort) {
  const PetriNet net = read("PLACE INPUT a, b; OUTPUT c; SYNCHRONOUS s; PORTS one: c, a; two: s;"
                            "INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME a, b; PRODUCE c;");
  EXPECT_TRUE(netInvariantsHold(net));
  // Label b is in no port entry and so stays in the default port. The transition refers to the
  // moved labels under their new port, as in "one/a:i*1". The lines of the raw string start at the
  // left margin because any indentation would become part of the expected text.
  EXPECT_EQ(netDump(net), R"(transition t type=INOUT cost=0 labels=/b:i*1,one/a:i*1,one/c:o*1
port "" input=b output= synchronous=
port "one" input=a output=c synchronous=
port "two" input= output= synchronous=s
final TRUE
)");
}

TEST(OwfnReader, PortsSectionWithThousandsOfLabelsBuildsTheNetOfThePortBlocks) {
  // The same labels, once declared in the default port and moved by the PORTS section, once
  // declared in the port itself.
  const int count = 3000;
  // Gives "a0, a1, ..., a2999". The list is used twice in the first net, to declare the labels and
  // to assign them to the port.
  std::string names;
  for (int i = 0; i < count; ++i) {
    names += (i == 0 ? "a" : ", a") + std::to_string(i);
  }
  // Consuming the first and the last label shows that a transition still finds its labels after
  // the move, at both ends of the list.
  const std::string transition = " INITIALMARKING; NOFINALMARKING TRANSITION t CONSUME a0, a2999; PRODUCE;";
  PetriNet moved = read("PLACE INTERNAL q; INPUT " + names + "; PORTS one: " + names + ";" + transition);
  const PetriNet declared = read("INTERFACE PORT one INPUT " + names + "; PLACE q;" + transition);
  EXPECT_TRUE(netInvariantsHold(moved));
  EXPECT_EQ(netDump(moved), netDump(declared));
  // The default port is emptied by the move but not removed, so it can still be looked up.
  EXPECT_TRUE(moved.getInterface().getPort("")->isEmpty());
  EXPECT_EQ(moved.getInterface().getPort("one")->getAllLabels().size(), static_cast<std::size_t>(count));
}

TEST(OwfnReader, TransitionRolesMustBeDeclared) {
  // Role r1 is declared but used by no transition. It must remain in the roles of the net and must
  // not appear on t.
  const PetriNet net = read("PLACE ROLES r1, r2; INITIALMARKING; NOFINALMARKING TRANSITION t ROLES r2; CONSUME; PRODUCE;");
  EXPECT_EQ(net.findTransition("t")->getRoles(), std::set<std::string>{"r2"});
  EXPECT_EQ(net.getRoles(), (std::set<std::string>{"r1", "r2"}));
}

// ----------------------------------------------------------------------------------------------
// Input dispatch and meta information.

TEST(OwfnInputDispatch, OtherFormatsReadNothing) {
  // The null entry stands for a stream on which no format was ever set, and io::sa for a format
  // that is set but has no reader for this net.
  std::ios_base& (*const formats[])(std::ios_base&) = {io::sa, nullptr};
  for (auto format : formats) {
    std::istringstream in("PLACE INTERNAL p; INITIALMARKING; NOFINALMARKING");
    if (format != nullptr) {
      in >> format;
    }
    PetriNet net;
    // A marker: if the read replaced or cleared the net, this place would be gone.
    net.createPlace("kept");
    in >> net;
    EXPECT_EQ(net.getPlaces().size(), 1u);
    EXPECT_TRUE(in.good());
    // Not one character may be taken from the stream, so that the caller can still read the same
    // input in another way.
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 0);
  }
  // Output-only formats set on a stream that is read from.
  for (auto format : {io::util::DOT, io::util::STAT}) {
    std::istringstream in("PLACE INTERNAL p; INITIALMARKING; NOFINALMARKING");
    // The format is written straight into the data that the stream carries, which is where the
    // dispatch looks it up, without going through a manipulator.
    io::util::StreamMetaData<io::util::Format>::data(in) = format;
    PetriNet net;
    in >> net;
    EXPECT_TRUE(net.getPlaces().empty());
    EXPECT_EQ(static_cast<std::streamoff>(in.tellg()), 0);
  }
}

TEST(OwfnInputDispatch, ReadConsumesTheStream) {
  std::istringstream in("PLACE INTERNAL p; INITIALMARKING; NOFINALMARKING\n\n");
  in >> io::owfn;
  PetriNet net;
  in >> net;
  EXPECT_TRUE(in.eof());
  // A successful read also leaves the stream failed, because the scanner reads on until the end of
  // the input and its last read comes up short. Code that reads a net must therefore tell failure
  // by the exception and not by testing the stream. The bad bit stays clear, as no device error
  // occurred.
  EXPECT_TRUE(in.fail());
  EXPECT_FALSE(in.bad());
}

TEST(OwfnInputDispatch, NetTakesExactlyTheStreamsMetaInformation) {
  PetriNet net;
  std::istringstream first("PLACE INITIALMARKING; NOFINALMARKING");
  first >> io::owfn >> io::meta(io::INPUTFILENAME, "in.owfn") >> io::meta(io::CREATOR, "me");
  first >> net;
  // The lookup needs an output stream as well. This one carries no information of its own, so the
  // answers come from the net or, where it has nothing, from the default "none".
  std::ostringstream probe;
  EXPECT_EQ(net.getMetaInformation(probe, io::INPUTFILENAME, "none"), "in.owfn");
  EXPECT_EQ(net.getMetaInformation(probe, io::CREATOR, "none"), "me");

  std::istringstream second("PLACE INITIALMARKING; NOFINALMARKING");
  // This stream carries a format but no further information. Reading into the same net must remove
  // what the first stream left, not merge with it; otherwise the creator of one file would be
  // attributed to the next.
  second >> io::owfn;
  second >> net;
  EXPECT_EQ(net.getMetaInformation(probe, io::INPUTFILENAME, "none"), "none");
  EXPECT_EQ(net.getMetaInformation(probe, io::CREATOR, "none"), "none");
}

TEST(OwfnInputDispatch, FailedReadLeavesTheNet) {
  PetriNet net;
  std::istringstream withMeta("PLACE INTERNAL q; INITIALMARKING q; NOFINALMARKING");
  withMeta >> io::owfn >> io::meta(io::CREATOR, "kept");
  withMeta >> net;
  const std::string before = netDump(net);

  // The error, the unknown place x, comes in the last section, after places, initial marking and
  // final marking have been accepted. The target can only stay unchanged if the new net is built
  // apart from it and handed over once the whole text is valid.
  std::istringstream in("PLACE INTERNAL p; INITIALMARKING p; FINALMARKING p; TRANSITION t CONSUME x; PRODUCE;");
  in >> io::owfn;
  EXPECT_THROW(in >> net, exception::InputError);
  EXPECT_EQ(netDump(net), before);
  std::ostringstream probe;
  EXPECT_EQ(net.getMetaInformation(probe, io::CREATOR, "none"), "kept");
  // Looking up the file name for the report left an empty entry on the stream.
  const io::util::MetaMap& meta = io::util::StreamMetaData<io::util::MetaMap>::data(in);
  // Fatal, because at() throws for a missing key and would hide the actual finding.
  ASSERT_EQ(meta.count(io::INPUTFILENAME), 1u);
  EXPECT_EQ(meta.at(io::INPUTFILENAME), "");
}

TEST(OwfnInputDispatch, ParseFunctionReturnsTheNetWithoutMetaInformation) {
  // No format is set: the parse function is called directly and does not depend on the dispatch.
  // The information on the stream is attached by the dispatch, so the net returned here has none.
  std::istringstream in("PLACE INTERNAL p; INITIALMARKING p: 4; NOFINALMARKING");
  in >> io::meta(io::CREATOR, "me");
  const PetriNet net = parser::owfn::parse(in);
  EXPECT_EQ(net.findPlace("p")->getTokenCount(), 4u);
  std::ostringstream probe;
  EXPECT_EQ(net.getMetaInformation(probe, io::CREATOR, "none"), "none");
}

TEST(OwfnInputDispatch, TextsLongerThanTheScannersBuffer) {
  // The 20000 names give a text of about 229,000 characters, so the scanner has to refill its
  // buffer many times, often in the middle of a name. A name cut at such a border would change the
  // number of places or break the parse.
  std::string text = "PLACE INTERNAL ";
  const int count = 20000;
  for (int i = 0; i < count; ++i) {
    text += (i > 0 ? ", " : "") + std::string("place") + std::to_string(i);
  }
  text += ";\nINITIALMARKING place19999: 3;\nNOFINALMARKING\n";
  const PetriNet net = read(text);
  EXPECT_EQ(net.getPlaces().size(), static_cast<std::size_t>(count));
  // The last place gets its tokens in the section after the list, so its name must have been read
  // whole both times.
  EXPECT_EQ(net.findPlace("place19999")->getTokenCount(), 3u);
}

TEST(OwfnInputDispatch, TokensLongerThanTheScannersBuffer) {
  // A name, a number and a comment, each many times the size of a buffer refill.
  const std::string name = "p" + std::string(300000, 'x');
  // The number is 300,000 zeros followed by a 7. It has to be accepted as 7, since the range check
  // concerns the value and not the length. The name is written twice and must match itself, which
  // fails if either copy loses a character during a refill.
  const PetriNet net = read("{" + std::string(300000, ' ') + "}\nPLACE INTERNAL " + name + ";\nINITIALMARKING " + name +
                            ": " + std::string(300000, '0') + "7;\nNOFINALMARKING\n");
  ASSERT_NE(net.findPlace(name), nullptr);
  EXPECT_EQ(net.findPlace(name)->getTokenCount(), 7u);
}

/// A stream buffer whose reading fails, as a broken device would.
class FailingBuffer : public std::streambuf {
protected:
  // An input stream does not pass this exception on by default: its read functions catch it and
  // set the bad bit. The scanner thus sees a failed stream, and the test expects that to be
  // reported as an input error rather than taken for the end of the text.
  int_type underflow() override { throw std::runtime_error("device failure"); }
};

TEST(OwfnInputDispatch, FailedStreamReadIsAnInputError) {
  FailingBuffer buffer;
  std::istream in(&buffer);
  in >> io::owfn;
  PetriNet net;
  try {
    in >> net;
    // Without this, a device failure that is mistaken for an empty or finished input without an
    // error would go unnoticed.
    FAIL() << "no error";
  } catch (const exception::InputError& error) {
    EXPECT_EQ(error.type_, SYNTAX);
    EXPECT_EQ(error.line_, 1);
    EXPECT_EQ(error.message_, "input in flex scanner failed");
  }
  // The stream keeps its bad state after the report, which lets a caller tell a failed device from
  // wrong text.
  EXPECT_TRUE(in.bad());
}


// ----------------------------------------------------------------------------------------------
// Large and deep final conditions: the trees that the rules give, built without copying.

TEST(OwfnReader, ThousandsOfFinalMarkings) {
  // Each marking's conjunction over both places is one more child of the root disjunction.
  std::string text = "PLACE INTERNAL p1, p2; INITIALMARKING; FINALMARKING ";
  std::vector<std::string> conjunctions;
  for (unsigned i = 0; i < 3000; ++i) {
    // Remainder and quotient by 50 make the 3000 pairs distinct: i = 149 gives p1: 49, p2: 2. The
    // separator goes before each marking but the first, and the final semicolon is added at the
    // end.
    text += std::string(i > 0 ? ";\n" : "") + "p1: " + std::to_string(i % 50) + ", p2: " + std::to_string(i / 50);
    conjunctions.push_back("AND(p1==" + std::to_string(i % 50) + ", p2==" + std::to_string(i / 50) + ")");
  }
  // Children are written in the order of their texts, so the expected ones are sorted as strings
  // too. In that order p1==10 comes before p1==2, unlike in the order in which they were written.
  std::sort(conjunctions.begin(), conjunctions.end());
  std::string expected = "OR(";
  for (std::size_t i = 0; i < conjunctions.size(); ++i) {
    expected += (i > 0 ? ", " : "") + conjunctions[i];
  }
  EXPECT_EQ(finalText(text + ";"), expected + ")");
}

/// Runs every operation on the final condition that recurses over its tree: copies, evaluation,
/// the queries, the rewrites, the writers of every format, the reduction and the destruction.
void runEveryFormulaOperation(PetriNet& net) {
  // The net has to contain p1 and p2, since the results of the lookup are dereferenced unchecked.
  const Place& p1 = *net.findPlace("p1");
  const Place& p2 = *net.findPlace("p2");
  const formula::Formula& root = net.getFinalCondition().getFormula();
  // Several results in this function are dropped on purpose. What is tested is that each call
  // returns for a tree at the depth bound, where a recursion with too much stack per level would
  // crash.
  root.isSatisfied(Marking(net, true));
  EXPECT_FALSE(root.getPlaces().empty());
  root.getEmptyPlaces();
  root.getPlaceInterval(p1);
  for (auto rewrite : std::vector<formula::Formula* (*)(const formula::Formula&, const Place&, const Place&)>{
           [](const formula::Formula& f, const Place&, const Place&) { return f.clone(nullptr); },
           [](const formula::Formula& f, const Place&, const Place&) { return f.removeNegation(); },
           [](const formula::Formula& f, const Place&, const Place&) { return f.negate(); },
           [](const formula::Formula& f, const Place& p, const Place&) { return f.evaluatePlace(p); },
           [](const formula::Formula& f, const Place& p, const Place& q) { return f.replacePlace(p, q); },
       }) {
    // Each rewrite returns a new tree that belongs to the caller, and deleting it also runs the
    // recursive destruction. The lambdas capture nothing, so they convert to the one function
    // pointer type of the list.
    delete rewrite(root, p1, p2);
  }
  for (auto change : std::vector<void (*)(PetriNet&)>{
           [](PetriNet& copy) { copy.getFinalCondition().removeNegation(); },
           [](PetriNet& copy) { copy.getFinalCondition().evaluatePlace(*copy.findPlace("p1")); },
           [](PetriNet& copy) { copy.getFinalCondition().replacePlace(*copy.findPlace("p1"), *copy.findPlace("p2")); },
           [](PetriNet& copy) { copy.getFinalCondition().removePlace(*copy.findPlace("p1")); },
           [](PetriNet& copy) { copy.getFinalCondition().negate(); },
           [](PetriNet& copy) { copy.reduce(0x3ffff); },
       }) {
    // Every change gets a fresh copy, because most of them replace the condition and would leave
    // the next one a different tree. The lambdas look the places up in the copy: those of the
    // original net are other objects.
    PetriNet copy(net);
    change(copy);
  }
  for (auto format : std::vector<std::ostream& (*)(std::ostream&)>{
           [](std::ostream& out) -> std::ostream& { return out << io::owfn; },
           [](std::ostream& out) -> std::ostream& { return out << io::pnml; },
           [](std::ostream& out) -> std::ostream& { return out << io::zorva << io::formula; },
           [](std::ostream& out) -> std::ostream& { return out << io::woflan; },
           [](std::ostream& out) -> std::ostream& { return out << io::dot; },
           [](std::ostream& out) -> std::ostream& { return out << io::stat; },
       }) {
    // A new stream for each format, so that no setting from the previous one, such as the formula
    // flag beside zorva, carries over.
    std::ostringstream out;
    format(out);
    // Called by its full name because only the input operator is brought into scope at the top,
    // and the net's own namespace does not contain the output operator.
    io::operator<<(out, net);
    EXPECT_FALSE(out.str().empty());
  }
}

TEST(OwfnReader, FormulasAtTheDepthBound) {
  // The leaf is the deepest level; ALL_OTHER_PLACES_EMPTY puts the tree one level deeper.
  const unsigned operators = kMaxDepth - 1;
  // With one operator less than the bound, the leaf lies exactly on the last level allowed.
  // Together with the two nesting rows of the error table, which have one operator more, this
  // fixes the limit from both sides.
  const std::vector<std::pair<std::string, std::string>> nests = {
      {notChain(operators), vondrel::testing::negationChainText(operators, "p1==1")},
      {andOrNest(operators), vondrel::testing::andOrNestText(operators, "p1")},
  };
  for (const auto& nest : nests) {
    PetriNet net = read(nest.first);
    EXPECT_EQ(formulaText(net.getFinalCondition().getFormula()), nest.second);
    runEveryFormulaOperation(net);
    std::string withEmptyPlaces = nest.first;
    // Two characters before the end is just ahead of ";\n". The new AND becomes the root in both
    // nests: NOT binds tighter than AND, and the other nest is parenthesized with an OR outermost,
    // so it is not merged. Only p2 is not mentioned, which adds the single child p2==0.
    withEmptyPlaces.insert(withEmptyPlaces.size() - 2, " AND ALL_OTHER_PLACES_EMPTY");
    PetriNet wider = read(withEmptyPlaces);
    EXPECT_EQ(formulaText(wider.getFinalCondition().getFormula()), "AND(" + nest.second + ", p2==0)");
    runEveryFormulaOperation(wider);
  }
}

TEST(OwfnReader, DepthCountsTheTreeNotTheText) {
  // Parentheses, chains of one operator and negated comparisons nest the text, not the tree.
  std::string text = "PLACE INTERNAL p1; INITIALMARKING; FINALCONDITION ";
  // Three times the bound in parentheses around one proposition, which add no level to the tree.
  text += std::string(3 * kMaxDepth, '(') + "p1 = 1" + std::string(3 * kMaxDepth, ')');
  // Even steps open a parenthesis and odd steps close it, and the count is even, so the text is
  // balanced: p1 = 1 AND (p1 <> 2 AND p1 = 3) AND (p1 <> 2 AND p1 = 3) and so on. Every group is
  // lifted into the root.
  for (unsigned i = 0; i < 2 * kMaxDepth; ++i) {
    text += i % 2 == 0 ? " AND (p1 <> 2" : " AND p1 = 3)";
  }
  const PetriNet net = read(text + ";");
  // The cast to a reference throws if the root is no conjunction, which fails the test before the
  // children are counted.
  const auto& root = dynamic_cast<const formula::Conjunction&>(net.getFinalCondition().getFormula());
  // One child for p1 = 1 and one for each step of the loop. Equal propositions are not merged,
  // because the children are a set of pointers and each proposition is an object of its own.
  EXPECT_EQ(root.getChildren().size(), 2 * kMaxDepth + 1);
}

// ----------------------------------------------------------------------------------------------
// Bad input of every kind ends as an input error; the sanitizer build checks that nothing leaks.

TEST(OwfnReader, ErrorsReleaseWhatIsUnderConstruction) {
  // The texts fail in each place that can raise an error: the scanner at a stray brace, the parser
  // at an unexpected token or end, and a rule's own action at the unknown place x. At that moment
  // names, partial formulas or a marking are still unfinished, and they must be released while the
  // exception passes through.
  const char* const texts[] = {
      // Names and formulas on the parser's stack.
      "PLACE INTERNAL p; INITIALMARKING; FINALCONDITION (p = 1 AND (p = 2 OR NOT p = 3) AND p = 4 OR q",
      "PLACE INTERNAL p; INITIALMARKING; FINALCONDITION p = 1 AND p = 2 OR p = 3 AND x = 1;",
      "PLACE INTERNAL p; INITIALMARKING; FINALCONDITION NOT (p = 1 OR p = 2) p",
      "PLACE INTERNAL p; INITIALMARKING; FINALCONDITION p = 1 AND }",
      "PLACE INTERNAL p; INITIALMARKING; FINALCONDITION p = 1 AND ALL_OTHER_PLACES_EMPTY",
      "PLACE INTERNAL p; INITIALMARKING p p",
      "PLACE INTERNAL p q",
      // The final marking under construction.
      "PLACE INTERNAL p; INITIALMARKING; FINALMARKING p; p: 2; x",
      "PLACE INTERNAL p; INITIALMARKING; FINALMARKING p: 2 }",
  };
  for (const char* text : texts) {
    // Only the kind of exception is checked, so a leak passes unnoticed in a build without a leak
    // checker.
    EXPECT_THROW(read(text), exception::InputError) << text;
  }
}

} // namespace
