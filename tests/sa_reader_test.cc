/*
 * Feeds small texts to the sa stream reader and compares the automaton it builds, or the error it
 * throws, with what is expected. Automata are compared as strings: describe() lists the states in
 * stored order, which it recovers from the dot output, and canonical() sorts them for comparisons
 * where that order may differ. Tables drive the accepted texts, the rejected texts and the inputs
 * at the limits, while single tests cover other formats, error printing and round trips. The
 * format is kept in the stream, so it has to be chosen before an automaton is read or written.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "automaton.h"
#include "exception.h"
#include "myio.h"
#include "parser-sa-wrapper.h"
#include "petrinet.h"
#include "round_trip_cases.h"

using namespace vondrel;
using namespace std::string_literals;
using io::operator<<;
using io::operator>>;

namespace {

// The format has to be set before the extraction, because a stream with another format leaves the
// automaton untouched. A syntax error leaves this helper as an InputError exception, so callers
// use it only for texts that should be accepted.
Automaton read(const std::string& text) {
  std::istringstream in(text);
  in >> io::sa;
  Automaton automaton;
  in >> automaton;
  return automaton;
}

std::string sa(const Automaton& automaton) {
  std::ostringstream stream;
  stream << io::sa << automaton;
  return stream.str();
}

const char* typeName(Edge::Type type) {
  switch (type) {
  case Edge::INPUT:
    return "in";
  case Edge::OUTPUT:
    return "out";
  case Edge::TAU:
    return "tau";
  case Edge::SYNCHRONOUS:
    return "sync";
  }
  // Reached only by a value outside the enumeration. Without a default label, compilers can warn
  // when a new edge type has no case here.
  return "?";
}

/// The numbers of the states in the automaton's order, which the dot writer keeps (the sa writer
/// lists them by number).
std::vector<unsigned> statesInOrder(const Automaton& automaton) {
  std::ostringstream dot;
  dot << io::dot << automaton;
  std::istringstream lines(dot.str());
  std::vector<unsigned> numbers;
  std::string line;
  // Skips the head of the dot text up to and including the marker line. If the marker never comes,
  // the stream is exhausted here and the result is empty.
  while (std::getline(lines, line) && line != "q0 [style=invis];") {
  }
  while (std::getline(lines, line) && line != "}") {
    // stoul takes the leading digits and ignores the rest of the line, so only the state number is
    // kept. A line that does not begin with a number would throw and fail the test.
    numbers.push_back(static_cast<unsigned>(std::stoul(line)));
  }
  return numbers;
}

/// The states in the automaton's order, each as "number[i][f]{label:type>destination,...}" with
/// its edges sorted, then the label sets.
std::string describe(const Automaton& automaton) {
  std::string result;
  for (const unsigned number : statesInOrder(automaton)) {
    const State* state = automaton.findState(number);
    result += std::to_string(number);
    result += state->isInitial() ? "i" : "";
    result += state->isFinal() ? "f" : "";
    std::vector<std::string> edges;
    for (const Edge* edge : state->getPostsetEdges()) {
      edges.push_back(edge->getLabel() + ":" + typeName(edge->getType()) + ">" +
                      std::to_string(edge->getDestination().getName()));
    }
    // Sorting makes the result independent of the order in which the postset yields its edges.
    // Equal edges stay separate entries, so a doubled edge shows as "a:in>1,a:in>1".
    std::sort(edges.begin(), edges.end());
    result += "{";
    for (std::size_t i = 0; i < edges.size(); ++i) {
      result += (i > 0 ? "," : "") + edges[i];
    }
    result += "} ";
  }
  auto list = [](const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
      text += (text.empty() ? "" : ",") + name;
    }
    return text;
  };
  return result + "| in=" + list(automaton.getInputLabels()) + " out=" + list(automaton.getOutputLabels()) +
         " sync=" + list(automaton.getSynchronousLabels());
}

/// The description with its states sorted: what does not depend on the order of the states.
std::string canonical(const Automaton& automaton) {
  const std::string text = describe(automaton);
  const std::size_t bar = text.find('|');
  // The part before the bar is split at blanks, which works because describe() puts a blank only
  // after each state. Labels must therefore contain neither blanks nor a bar.
  std::istringstream states(text.substr(0, bar));
  std::vector<std::string> items;
  for (std::string item; states >> item;) {
    items.push_back(item);
  }
  // The items are compared as text, so "10{}" comes before "2{}". That is enough here, since both
  // sides of a comparison are sorted in the same way.
  std::sort(items.begin(), items.end());
  std::string result;
  for (const std::string& item : items) {
    result += item + " ";
  }
  return result + text.substr(bar);
}

struct ReadCase {
  // Becomes part of the test's name, so it must be unique within its suite and consist of letters,
  // digits and underscores.
  const char* name;
  const char* text;
  const char* expected;
};

class SaReaderAccepts : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SaReaderAccepts, BuildsTheAutomaton) {
  const ReadCase& c = GetParam();
  EXPECT_EQ(describe(read(c.text)), c.expected);
}

// The order of the states in the expected strings matters. In "0 : INITIAL a -> 1 b -> 1 1 :
// FINAL" the target 1 is created while the edges of 0 are read, before 0 itself, hence "1f{}
// 0i{...}". An edge takes its type from the interface lists: synchronous beats output, output
// beats input, and a label in no list is silent, though each list keeps its own entry. A node
// named twice is one state that gathers flags and edges. Comments do not nest: in "{ a { b }" the
// first closing brace ends the comment.
INSTANTIATE_TEST_SUITE_P(
    Texts, SaReaderAccepts,
    ::testing::Values(
        ReadCase{"Empty", "INTERFACE NODES", "| in= out= sync="},
        ReadCase{"EmptyLists", "INTERFACE INPUT ; OUTPUT ; SYNCHRONOUS ; NODES", "| in= out= sync="},
        ReadCase{"TargetsBeforeTheirSource", "INTERFACE INPUT a; OUTPUT b; NODES 0 : INITIAL a -> 1 b -> 1 1 : FINAL",
                 "1f{} 0i{a:in>1,b:out>1} | in=a out=b sync="},
        ReadCase{"UndeclaredLabelIsSilent", "INTERFACE NODES 0 x -> 0", "0{x:tau>0} | in= out= sync="},
        ReadCase{"OutputWinsOverInput", "INTERFACE INPUT a; OUTPUT a; NODES 0 a -> 1",
                 "1{} 0{a:out>1} | in=a out=a sync="},
        ReadCase{"SynchronousWinsOverAll", "INTERFACE INPUT s; OUTPUT s; SYNCHRONOUS s, t; NODES 3 s -> 3 t -> 3",
                 "3{s:sync>3,t:sync>3} | in=s out=s sync=s,t"},
        ReadCase{"RepeatedNodeAddsFlags", "INTERFACE NODES 0 : INITIAL 0 : FINAL", "0if{} | in= out= sync="},
        ReadCase{"RepeatedNodeAddsEdges", "INTERFACE INPUT a; NODES 0 a -> 1 1 0 a -> 1",
                 "1{} 0{a:in>1,a:in>1} | in=a out= sync="},
        ReadCase{"InitialAndFinal", "INTERFACE NODES 5 : INITIAL, FINAL", "5if{} | in= out= sync="},
        ReadCase{"Comments", "{ comment } INTERFACE { a { b } NODES 7", "7{} | in= out= sync="},
        ReadCase{"OpenCommentAtTheEnd", "INTERFACE NODES 7 { open", "7{} | in= out= sync="},
        ReadCase{"LeadingZeros", "INTERFACE NODES 007", "7{} | in= out= sync="},
        ReadCase{"NamesOfOddCharacters", "INTERFACE INPUT -5, 12ab, NODESX, nodes; NODES 1 12ab -> 1 -5 -> 2",
                 "1{-5:in>2,12ab:in>1} 2{} | in=-5,12ab,NODESX,nodes out= sync="},
        ReadCase{"SeveralInitialStates", "INTERFACE NODES 1 : INITIAL 2 : INITIAL 3 : FINAL",
                 "1i{} 2i{} 3f{} | in= out= sync="},
        ReadCase{"BlanksOfAllKinds", "INTERFACE\r\n\tINPUT\ta ;\r\nNODES\n0\t:\tINITIAL\n\ta\t->\t0\n",
                 "0i{a:in>0} | in=a out= sync="}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  std::string text;
  // Counted from 1, with line feeds inside comments included.
  int line;
  // The text at which reading stopped, empty when the input ended too early.
  const char* token;
  const char* message;
};

class SaReaderRejects : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SaReaderRejects, ReportsLineTokenAndMessage) {
  const ErrorCase& c = GetParam();
  std::istringstream in(c.text);
  in >> io::sa >> io::meta(io::INPUTFILENAME, "graph.sa");
  Automaton automaton;
  // The target already holds a state, so the check after the catch block can show that a failed
  // read neither adds to the automaton nor clears it.
  automaton.createState(42).setFinal();
  try {
    in >> automaton;
    // FAIL returns from the test body, so the comparison at the end is skipped when no error was
    // thrown.
    FAIL() << "no error for: " << c.text;
  } catch (const exception::InputError& error) {
    EXPECT_EQ(error.type_, exception::InputError::SYNTAX_ERROR);
    EXPECT_EQ(error.filename_, "graph.sa");
    EXPECT_EQ(error.line_, c.line);
    EXPECT_EQ(error.token_, c.token);
    EXPECT_EQ(error.message_, c.message);
  }
  EXPECT_EQ(describe(automaton), "42f{} | in= out= sync=");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SaReaderRejects,
    ::testing::Values(
        ErrorCase{"EmptyInput", "", 1, "", "syntax error, unexpected $end, expecting KEY_INTERFACE"},
        ErrorCase{"InterfaceAlone", "INTERFACE", 1, "", "syntax error, unexpected $end, expecting KEY_NODES"},
        ErrorCase{"NodesFirst", "NODES", 1, "NODES", "syntax error, unexpected KEY_NODES, expecting KEY_INTERFACE"},
        ErrorCase{"MissingComma", "INTERFACE INPUT a b; NODES", 1, "b",
                  "syntax error, unexpected IDENT, expecting COMMA or SEMICOLON"},
        ErrorCase{"TrailingComma", "INTERFACE INPUT a,; NODES", 1, ";",
                  "syntax error, unexpected SEMICOLON, expecting IDENT"},
        ErrorCase{"ListsOutOfOrder", "INTERFACE OUTPUT a; INPUT b; NODES", 1, "INPUT",
                  "syntax error, unexpected KEY_INPUT, expecting KEY_NODES"},
        ErrorCase{"MissingArrow", "INTERFACE NODES 0 a 1", 1, "1", "syntax error, unexpected NUMBER, expecting ARROW"},
        ErrorCase{"NameAsTarget", "INTERFACE NODES 0 a -> b", 1, "b",
                  "syntax error, unexpected IDENT, expecting NUMBER"},
        ErrorCase{"ArrowInsideAName", "INTERFACE NODES 0 a->1", 1, "",
                  "syntax error, unexpected $end, expecting ARROW"},
        ErrorCase{"AnnotationMissing", "INTERFACE NODES 0 :", 1, "",
                  "syntax error, unexpected $end, expecting KEY_FINAL or KEY_INITIAL"},
        ErrorCase{"AnnotationOrder", "INTERFACE NODES 0 : FINAL, INITIAL", 1, ",",
                  "syntax error, unexpected COMMA, expecting $end"},
        ErrorCase{"NameAsNode", "INTERFACE NODES a", 1, "a", "syntax error, unexpected IDENT, expecting $end"},
        ErrorCase{"LowerCaseKeyword", "interface NODES", 1, "interface",
                  "syntax error, unexpected IDENT, expecting KEY_INTERFACE"},
        ErrorCase{"Parenthesis", "INTERFACE NODES 0 (", 1, "(", "lexical error"},
        ErrorCase{"Equals", "INTERFACE NODES\n\n0 =", 3, "=", "lexical error"},
        ErrorCase{"ClosingBrace", "INTERFACE } NODES", 1, "}", "lexical error"},
        ErrorCase{"LinesInsideComments", "{ one\ntwo\n} INTERFACE\n{\n} NODES 0 : ,", 5, ",",
                  "syntax error, unexpected COMMA, expecting KEY_FINAL or KEY_INITIAL"},
        ErrorCase{"TextAfterTheLastLineFeed", "INTERFACE NODES 0 a\n", 2, "",
                  "syntax error, unexpected $end, expecting ARROW"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

} // namespace

TEST(SaReader, PrintsTheWholeErrorText) {
  std::istringstream in("INTERFACE NODES 0 (");
  in >> io::sa >> io::meta(io::INPUTFILENAME, "graph.sa");
  Automaton automaton;
  try {
    in >> automaton;
    FAIL();
  } catch (const exception::InputError& error) {
    std::ostringstream text;
    io::operator<<(text, error);
    EXPECT_EQ(text.str(), "graph.sa:1: error near '(': lexical error");
  }
}

TEST(SaReader, ErrorWithoutFileNameAddsAnEmptyOne) {
  std::istringstream in("INTERFACE NODES 0 (");
  in >> io::sa;
  Automaton automaton;
  EXPECT_THROW(in >> automaton, exception::InputError);
  // No file name was given to this stream, yet after the failed read its metadata holds an entry
  // for one. The count is asserted first because at() throws for a missing key.
  const auto& meta = io::util::StreamMetaData<io::util::MetaMap>::data(in);
  ASSERT_EQ(meta.count(io::INPUTFILENAME), 1u);
  EXPECT_EQ(meta.at(io::INPUTFILENAME), "");
}

TEST(SaReader, OnlyTheSaFormatReadsAutomata) {
  const std::string text = "INTERFACE NODES 0 : INITIAL";
  std::vector<std::istringstream> streams;
  for (int i = 0; i < 7; ++i) {
    streams.emplace_back(text);
  }
  streams[0] >> io::owfn;
  streams[1] >> io::zorva;
  streams[2] >> io::pnml;
  streams[3] >> io::woflan;
  // These two formats are stored directly in the stream's metadata. The last stream, number 6,
  // gets no format at all and so covers the default.
  io::util::StreamMetaData<io::util::Format>::data(streams[4]) = io::util::STAT;
  io::util::StreamMetaData<io::util::Format>::data(streams[5]) = io::util::DOT;
  for (std::istringstream& in : streams) {
    Automaton automaton;
    automaton.createState(9);
    in >> automaton;
    EXPECT_EQ(describe(automaton), "9{} | in= out= sync=");
    // Nothing may be consumed, so the text is still there for another reader. A failed stream
    // would give -1 here.
    EXPECT_EQ(in.tellg(), 0);
  }
}

TEST(SaReader, StatesCarryNoMarkingAndEdgesComeInReadingOrder) {
  const Automaton automaton = read("INTERFACE INPUT a; OUTPUT b; NODES 0 : INITIAL a -> 1 b -> 1 1 : FINAL 1 b -> 0");
  EXPECT_EQ(automaton.findState(0)->getMarking(), nullptr);
  EXPECT_EQ(automaton.findState(0)->getHashValue(), 0u);
  // The edges' creation order shows in the state-machine net: the k-th edge is transition tk.
  PetriNet net = automaton.toStateMachine();
  const std::vector<std::pair<std::string, std::string>> expected = {{"t1", "a"}, {"t2", "b"}, {"t3", "b"}};
  for (const auto& entry : expected) {
    const Transition* transition = net.findTransition(entry.first);
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->getLabels().begin()->first->getName(), entry.second);
  }
  // The third edge is "1 b -> 0". State 1 is created before state 0, yet the edge ends at p0, so
  // the place is named by the state's number and not by its position.
  EXPECT_EQ((*net.findTransition("t3")->getPostsetArcs().begin())->getTargetNode().getName(), "p0");
}

TEST(SaReader, ReaderObjectKeepsItsAutomaton) {
  std::istringstream in("INTERFACE NODES 3 : FINAL");
  parser::sa::Parser reader;
  // The result is a reference to the reader's own member, so it may be used only while the reader
  // lives.
  Automaton& automaton = reader.parse(in);
  EXPECT_EQ(&automaton, &reader.automaton_);
  EXPECT_TRUE(automaton.findState(3)->isFinal());
  EXPECT_EQ(reader.statesByNumber_.size(), 1u);
}

TEST(SaReader, WriteReadWriteRoundTrips) {
  std::vector<Automaton> automata;
  automata.push_back(read("INTERFACE INPUT a, b; OUTPUT c; SYNCHRONOUS s; NODES "
                          "0 : INITIAL a -> 1 c -> 2 s -> 0 1 : FINAL 2 b -> 0 TAU -> 1"));
  automata.push_back(read("INTERFACE NODES"));
  automata.push_back(read("INTERFACE INPUT x; OUTPUT x; NODES 9 : INITIAL, FINAL x -> 9 x -> 9"));
  {
    PetriNet net;
    Place& p = net.createPlace("p", 2, 0);
    Place& q = net.createPlace("q", 0, 0);
    Transition& give = net.createTransition("give");
    Transition& take = net.createTransition("take");
    // This transition gets no label, so its edge is silent. The two tokens give the markings 2/0,
    // 1/1 and 0/2 on p and q, and only the last one enables it, because it takes both tokens from
    // q.
    Transition& internal = net.createTransition("internal");
    give.addLabel(net.getInterface().addOutputLabel("give", ""), 1);
    take.addLabel(net.getInterface().addInputLabel("take", ""), 1);
    net.createArc(p, give, 1);
    net.createArc(give, q, 1);
    net.createArc(q, take, 1);
    net.createArc(take, p, 1);
    net.createArc(q, internal, 2);
    net.createArc(internal, p, 2);
    automata.emplace_back(net);
  }
  // Reading creates the targets of a node before the node, so a read automaton may hold its
  // states in another order than the text lists them; the writer lists them by number and the
  // edges of each by label and destination, so the texts agree byte for byte.
  for (const Automaton& automaton : automata) {
    const std::string first = sa(automaton);
    const Automaton again = read(first);
    const std::string second = sa(again);
    const Automaton third = read(second);
    EXPECT_EQ(second, first);
    EXPECT_EQ(sa(third), second);
    EXPECT_EQ(canonical(again), canonical(automaton));
    EXPECT_EQ(canonical(third), canonical(automaton));
  }
}

// Inputs at the edges of the form: NUL bytes and state numbers at the limits of their type. Each
// reads and comes back, or is refused.

namespace {

using vondrel::testing::RoundTripCase;

// The s suffix keeps the NUL byte in the string; a plain literal converted to std::string would
// end there. The inputs below need it for the same reason.
std::string nulError(int line) { return "net:" + std::to_string(line) + ": error near '\0': lexical error"s; }

std::vector<RoundTripCase> edgeCases() {
  std::vector<RoundTripCase> rows = vondrel::testing::numberCases({
      {"StateNumber", "INTERFACE NODES\n # : INITIAL", "NODES\n  #: INITIAL\n", false},
      {"TargetNumber", "INTERFACE NODES 0 a -> #", "  0\n    a -> #\n", false},
  });
  // A row has either text in the writer's layout as its third field or an error text as its
  // fourth. A NUL byte is refused wherever a token could stand, even directly after a keyword or a
  // number, but is skipped inside a comment. The line in the error is that of the NUL: the edge
  // label row has it after one line feed, hence 2.
  const std::vector<RoundTripCase> others = {
      {"NulStartingALabel", "INTERFACE INPUT \0x, a; NODES"s, "", nulError(1)},
      {"NulInsideALabel", "INTERFACE OUTPUT a, b\0; NODES"s, "", nulError(1)},
      {"NulInEdgeLabel", "INTERFACE NODES\n0 a\0 -> 1"s, "", nulError(2)},
      {"NulAfterKeyword", "INTERFACE NODES\0 0"s, "", nulError(1)},
      {"NulInNumber", "INTERFACE NODES 0\0"s, "", nulError(1)},
      {"NulInCommentIsSkipped", "{ a\0b } INTERFACE INPUT a; NODES 0 a -> 0"s, "    a -> 0\n", ""},
      {"StateNumberWithLeadingZeros", "INTERFACE NODES 007", "NODES\n  7\n", ""},
  };
  rows.insert(rows.end(), others.begin(), others.end());
  return rows;
}

class SaEdgeCases : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SaEdgeCases, ReadBackOrRefused) { vondrel::testing::expectAutomatonRoundTrip(GetParam(), io::sa); }

INSTANTIATE_TEST_SUITE_P(Inputs, SaEdgeCases, ::testing::ValuesIn(edgeCases()),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.name; });

} // namespace
