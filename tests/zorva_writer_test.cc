// The zorva writer: the net's text byte for byte, its header, its formula section and its errors,
// and the settings it leaves on the stream.

#include <gtest/gtest.h>

#include <ios>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "condition.h"
#include "exception.h"
#include "formula.h"
#include "interface.h"
#include "port.h"
#include "io-format.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

// Renders a net to text on a fresh stream each time, so no mode, delimiter or meta information
// carries over from one rendering to the next. The formula section is a setting of the stream and
// has to be switched on before the net is written.
std::string zorvaText(const PetriNet& net, bool withFormula = false) {
  std::ostringstream stream;
  stream << io::zorva;
  if (withFormula) {
    stream << io::formula;
  }
  // Called by its qualified name so that the overload in io is chosen, whatever an unqualified
  // lookup from here would find.
  io::operator<<(stream, net);
  return stream.str();
}

/// Places p and q, p holding one token, t consuming one token from p and producing two on q, and
/// u without arcs.
void buildExampleNet(PetriNet& net) {
  Place& p = net.createPlace("p", 1, 0);
  Place& q = net.createPlace("q", 0, 0);
  Transition& t = net.createTransition("t");
  // The last argument is the arc weight, which comes out as the number after the colon: 1 here
  // gives "CONSUME p:1", and the 2 below gives "PRODUCE q:2".
  net.createArc(p, t, 1);
  net.createArc(t, q, 2);
  net.createTransition("u");
}

// The text between the header and whatever follows the transitions. It ends with the two blank
// lines after the last transition, so a test can append either the end marker or "FORMULA"
// directly. Transition u shows that an empty arc list still keeps the space before its semicolon.
const char* const exampleBody = R"(PLACE
  p, q;

MARKING
  p:1;


TRANSITION t
  CONSUME p:1;
  PRODUCE q:2;

TRANSITION u
  CONSUME ;
  PRODUCE ;


)";

TEST(ZorvaWriter, ExampleNet) {
  PetriNet net;
  buildExampleNet(net);
  std::ostringstream stream;
  // Number flags of the stream change nothing.
  stream << std::hex << std::showpos << io::zorva << io::meta(io::INPUTFILENAME, "net.owfn");
  io::operator<<(stream, net);
  EXPECT_EQ(stream.str(), "{ Petri net created by Vondrel 4.02-unreleased reading net.owfn }\n\n" +
                              std::string(exampleBody) + "{ END OF FILE }\n");
}

// Names sort by character code, not by creation order or numeric value: "P1" comes before "a"
// because capitals precede small letters, and "t10" before "t2" because '1' precedes '2'. Place a
// holds no tokens and is missing under MARKING, yet its arc of weight 0 is still listed as a:0.
TEST(ZorvaWriter, EveryNodeAndArcInNameOrder) {
  PetriNet net;
  Place& b = net.createPlace("b", 12, 3);
  Place& a = net.createPlace("a", 0, 1);
  Place& upper = net.createPlace("P1", 2, 0);
  Transition& t2 = net.createTransition("t2");
  Transition& t10 = net.createTransition("t10");
  net.createArc(b, t2, 1);
  net.createArc(a, t2, 0);
  net.createArc(upper, t2, 7);
  net.createArc(t2, b, 1);
  net.createArc(t10, a, 3);
  EXPECT_EQ(zorvaText(net), R"({ Petri net created by Vondrel 4.02-unreleased }

PLACE
  P1, a, b;

MARKING
  P1:2, b:12;


TRANSITION t10
  CONSUME ;
  PRODUCE a:3;

TRANSITION t2
  CONSUME P1:7, a:0, b:1;
  PRODUCE b:1;


{ END OF FILE }
)");
}

// The section keywords stay even when there is nothing to list. The five newlines after the
// marking's semicolon are the three that precede the first transition and the two that follow the
// last, with nothing in between.
TEST(ZorvaWriter, EmptySections) {
  PetriNet empty;
  EXPECT_EQ(zorvaText(empty), "{ Petri net created by Vondrel 4.02-unreleased }\n\n"
                              "PLACE\n  ;\n\nMARKING\n  ;\n\n\n\n\n{ END OF FILE }\n");
  // A place without tokens is named under PLACE but leaves MARKING empty.
  PetriNet unmarked;
  unmarked.createPlace("p");
  EXPECT_EQ(zorvaText(unmarked), "{ Petri net created by Vondrel 4.02-unreleased }\n\n"
                                 "PLACE\n  p;\n\nMARKING\n  ;\n\n\n\n\n{ END OF FILE }\n");
}

// One row of the header test: streamMeta is set on the output stream, netMeta reaches the net
// through the input stream it is read from, and header is the expected first line with its
// newline.
struct HeaderCase {
  const char* name;
  std::vector<std::pair<io::MetaInformation, std::string>> streamMeta;
  std::vector<std::pair<io::MetaInformation, std::string>> netMeta;
  const char* header;
};

TEST(ZorvaWriter, HeaderTakesTheStreamsThenTheNetsMetaInformation) {
  // An entry on the stream beats the net's entry, which beats the default. An entry that is
  // present but empty still counts as set: it hides the net's input file and drops the "reading"
  // part, and an empty creator leaves two spaces after "by".
  const HeaderCase cases[] = {
      {"Defaults", {}, {}, "{ Petri net created by Vondrel 4.02-unreleased }\n"},
      {"EmptyInputFile", {{io::INPUTFILENAME, ""}}, {{io::INPUTFILENAME, "net.zorva"}},
       "{ Petri net created by Vondrel 4.02-unreleased }\n"},
      {"NetsInputFile", {}, {{io::INPUTFILENAME, "net.zorva"}},
       "{ Petri net created by Vondrel 4.02-unreleased reading net.zorva }\n"},
      {"StreamsCreatorWins", {{io::CREATOR, "me"}}, {{io::CREATOR, "net"}}, "{ Petri net created by me }\n"},
      {"NetsCreatorWinsOverTheDefault", {}, {{io::CREATOR, "net"}}, "{ Petri net created by net }\n"},
      {"EmptyCreator", {{io::CREATOR, ""}, {io::INPUTFILENAME, "a b"}}, {},
       "{ Petri net created by  reading a b }\n"},
  };
  for (const HeaderCase& row : cases) {
    SCOPED_TRACE(row.name);
    PetriNet net;
    if (!row.netMeta.empty()) {
      // A net holds the meta information of the stream it was read from.
      std::istringstream in("PLACE p; MARKING ; TRANSITION t CONSUME ; PRODUCE ;");
      in >> io::zorva;
      // The entries must be on the input stream before the net is read below, since that is how
      // the net comes to hold them.
      for (const auto& entry : row.netMeta) {
        in >> io::meta(entry.first, entry.second);
      }
      io::operator>>(in, net);
    }
    std::ostringstream stream;
    stream << io::zorva;
    for (const auto& entry : row.streamMeta) {
      stream << io::meta(entry.first, entry.second);
    }
    io::operator<<(stream, net);
    // Cuts out the first line including its newline. If there were none, npos + 1 would wrap to 0
    // and the empty result would fail the comparison.
    EXPECT_EQ(stream.str().substr(0, stream.str().find('\n') + 1), row.header);
  }
}

// The formula section.

std::string formulaSection(const PetriNet& net) {
  // Returns what follows the FORMULA heading and its indent, end marker included. The search
  // string starts with the newlines before the heading, so the two blank lines there are checked
  // as well.
  const std::string text = zorvaText(net, true);
  const std::string start = "\n\n\nFORMULA\n  ";
  const std::size_t at = text.find(start);
  // An ASSERT macro returns without a value and would not compile in a function returning a
  // string, so the failure is recorded here and the early return below keeps npos out of the
  // offset arithmetic.
  EXPECT_NE(at, std::string::npos) << text;
  if (at == std::string::npos) {
    return text;
  }
  return text.substr(at + start.size());
}

TEST(ZorvaWriter, FormulaSectionOnRequest) {
  PetriNet net;
  buildExampleNet(net);
  // Without the request the section is absent altogether; with it, a net whose final condition was
  // never set prints TRUE.
  EXPECT_EQ(zorvaText(net).find("FORMULA"), std::string::npos);
  EXPECT_EQ(zorvaText(net, true), "{ Petri net created by Vondrel 4.02-unreleased }\n\n" +
                                      std::string(exampleBody) + "FORMULA\n  TRUE\n\n{ END OF FILE }\n");
}

TEST(ZorvaWriter, FormulaKinds) {
  PetriNet net;
  buildExampleNet(net);
  const Place& p = *net.findPlace("p");
  const formula::FormulaEqual equal(p, 1, nullptr);
  const std::set<const formula::Formula*> justEqual = {&equal};
  // Negation, conjunction and disjunction each add their own pair of parentheses, even around a
  // single child. The nested row therefore has three pairs around p = 1, one for each operator.
  const struct {
    const char* name;
    std::unique_ptr<formula::Formula> formula;
    const char* text;
  } cases[] = {
      {"Equal", std::make_unique<formula::FormulaEqual>(p, 1, nullptr), "p = 1"},
      {"NotEqual", std::make_unique<formula::FormulaNotEqual>(p, 2, nullptr), "p # 2"},
      {"Greater", std::make_unique<formula::FormulaGreater>(p, 3, nullptr), "p > 3"},
      {"GreaterEqual", std::make_unique<formula::FormulaGreaterEqual>(p, 4, nullptr), "p >= 4"},
      {"Less", std::make_unique<formula::FormulaLess>(p, 5, nullptr), "p < 5"},
      {"LessEqual", std::make_unique<formula::FormulaLessEqual>(p, 4294967295u, nullptr), "p <= 4294967295"},
      {"False", std::make_unique<formula::FormulaFalse>(), "FALSE"},
      {"Negation", std::make_unique<formula::Negation>(equal), "NOT (p = 1)"},
      {"OneConjunct", std::make_unique<formula::Conjunction>(equal), "(p = 1)"},
      {"OneDisjunct", std::make_unique<formula::Disjunction>(justEqual, nullptr), "(p = 1)"},
      {"Nested", std::make_unique<formula::Negation>(formula::Conjunction(formula::Disjunction(justEqual, nullptr))),
       "NOT (((p = 1)))"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row replaces the previous final condition, so one net serves all rows.
    net.getFinalCondition() = *row.formula;
    EXPECT_EQ(formulaSection(net), row.text + std::string("\n\n{ END OF FILE }\n"));
  }
}

TEST(ZorvaWriter, NestedOperatorsKeepTheirOwnSeparators) {
  PetriNet net;
  buildExampleNet(net);
  const Place& p = *net.findPlace("p");
  const Place& q = *net.findPlace("q");
  net.getFinalCondition() = (p == 1u && (q == 2u || q == 3u)) && q > 0u;
  const formula::Formula& formula = net.getFinalCondition().getFormula();
  // Both && end up in one conjunction with three children, p = 1, the disjunction and q > 0,
  // rather than a conjunction inside another.
  ASSERT_EQ(static_cast<const formula::Operator&>(formula).getChildren().size(), 3u);
  // The children go by their text: "(" before letters, "p" before "q".
  EXPECT_EQ(formulaSection(net), "((q = 2 OR q = 3) AND p = 1 AND q > 0)\n\n{ END OF FILE }\n");
}

TEST(ZorvaWriter, OperatorsWithoutChildrenCannotBePrinted) {
  const struct {
    const char* name;
    std::unique_ptr<formula::Formula> formula;
    const char* message;
  } cases[] = {
      {"Conjunction", std::make_unique<formula::Conjunction>(), "don't know how to print an empty conjunction"},
      {"Disjunction", std::make_unique<formula::Disjunction>(), "don't know how to print an empty disjunction"},
      {"Negation", std::make_unique<formula::Negation>(std::set<const formula::Formula*>(), nullptr),
       "don't know how to print a negation of nothing"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    PetriNet net;
    buildExampleNet(net);
    net.getFinalCondition() = *row.formula;
    std::ostringstream stream;
    // The stream is declared outside the try block because its content is examined after the
    // exception.
    stream << io::zorva << io::formula;
    try {
      io::operator<<(stream, net);
      ADD_FAILURE() << "no error";
    } catch (const exception::NotImplementedError& error) {
      EXPECT_EQ(error.message_, row.message);
    }
    // The error comes only when the formula is reached: the net, the heading and the indent are
    // already written, but nothing of the operator itself.
    EXPECT_EQ(stream.str(), "{ Petri net created by Vondrel 4.02-unreleased }\n\n" + std::string(exampleBody) +
                                "FORMULA\n  ");
  }
}

TEST(ZorvaWriter, EmptyOperatorInsideAFormulaKeepsTheTextBeforeIt) {
  PetriNet net;
  buildExampleNet(net);
  const formula::Negation nothing(std::set<const formula::Formula*>(), nullptr);
  net.getFinalCondition() = formula::Negation(formula::Conjunction(nothing));
  std::ostringstream stream;
  stream << io::zorva << io::formula;
  EXPECT_THROW(io::operator<<(stream, net), exception::NotImplementedError);
  // The outer negation and the conjunction have each opened a parenthesis by then, while the
  // childless negation fails before writing its own NOT.
  EXPECT_EQ(stream.str().substr(stream.str().find("FORMULA")), "FORMULA\n  NOT ((");
}

// Elements on their own, and the settings the writer leaves on the stream.

TEST(ZorvaWriter, ElementsThroughTheOutputDispatch) {
  PetriNet net;
  buildExampleNet(net);
  std::ostringstream stream;
  stream << io::zorva;
  using io::util::operator<<;
  stream << io::util::mode(io::util::NAMES) << *net.findPlace("p") << ' ';
  // In this mode a place prints its count even when it is zero, unlike in the MARKING section of a
  // whole net.
  stream << io::util::mode(io::util::MARKINGS) << *net.findPlace("q") << ' ';
  stream << **net.findTransition("t")->getPostsetArcs().begin() << '\n';
  // Passed as a Node, the object is still written as a transition, so the output follows its
  // actual type and not the static one.
  stream << static_cast<const Node&>(*net.findTransition("u"));
  // The form has no interface.
  Label& label = net.createInputLabel("a");
  // Label, port and interface add no text, so the expected string ends with transition u.
  stream << label << *net.getInterface().getPort("") << net.getInterface();
  EXPECT_EQ(stream.str(), "p q:0 q:2\nTRANSITION u\n  CONSUME ;\n  PRODUCE ;\n");
  EXPECT_EQ(io::util::StreamMetaData<io::util::Delim>::data(stream).delim, ", ");
}

// The delimiter left behind depends on the net: writing a transition's arc lists leaves ", ",
// while a net without transitions leaves the newline. The mode is MARKINGS in both cases.
TEST(ZorvaWriter, LeavesItsModeAndDelimiterOnTheStream) {
  PetriNet withTransition;
  buildExampleNet(withTransition);
  PetriNet withoutTransition;
  withoutTransition.createPlace("p", 1, 0);
  const struct {
    const char* name;
    // A reference, so both nets are declared before the table and outlive it.
    const PetriNet& net;
    const char* delimiter;
  } cases[] = {{"WithTransition", withTransition, ", "}, {"WithoutTransition", withoutTransition, "\n"}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    std::ostringstream stream;
    stream << io::zorva;
    io::operator<<(stream, row.net);
    EXPECT_EQ(io::util::StreamMetaData<io::util::Mode>::data(stream), io::util::MARKINGS);
    EXPECT_EQ(io::util::StreamMetaData<io::util::Delim>::data(stream).delim, row.delimiter);
  }
}

} // namespace
