/*
 * Checks what the stream operators write for nets, their elements and formulas, and how containers
 * of these are ordered and joined. The first part crosses a table of insertions with the stream
 * formats: the format set on the stream decides whether and how an element is written, and without
 * a writer for it nothing appears. The second part sets delimiter and mode on the stream in the
 * same way and inserts containers. The table cases share one net that is created on first use,
 * while the container tests build their own objects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "automaton.h"
#include "formula.h"
#include "io-format.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;
using io::util::StreamMetaData;

namespace {

/// A small net whose elements the dispatch cases print.
struct Elements {
  // Members are initialized in declaration order, so net must stay first, p and t before arc, and
  // port before label.
  PetriNet net;
  Place& p;
  Transition& t;
  Arc& arc;
  Port& port;
  Label& label;

  // The 2 tokens and the arc weight 2 make both numbers visible in the output. The input label
  // counts as a place in the statistics, hence |P|= 2 and |P_in|= 1 although only p is created.
  Elements()
      : p(net.createPlace("p", 2, 0)), t(net.createTransition("t")), arc(net.createArc(p, t, 2)),
        port(net.createPort("x")), label(net.createInputLabel("a", port)) {}
};

// The local static is built by the first call, which may come while the test parameters are being
// generated. The cases keep references into it, so it must outlive them, and no test may change
// it.
Elements& elements() {
  static Elements instance;
  return instance;
}

enum class Selected { NONE, STAT, OWFN, SA };

void select(std::ostream& stream, Selected format) {
  switch (format) {
  case Selected::NONE:
    break;
  case Selected::STAT:
    stream << io::stat;
    break;
  case Selected::OWFN:
    stream << io::owfn;
    break;
  case Selected::SA:
    stream << io::sa;
    break;
  }
}

const char* formatName(Selected format) {
  switch (format) {
  case Selected::NONE:
    return "None";
  case Selected::STAT:
    return "Stat";
  case Selected::OWFN:
    return "Owfn";
  case Selected::SA:
    return "Sa";
  }
  return "";
}

/// Inserts one element and returns the stream that the insertion returned.
using Insert = std::function<std::ostream&(std::ostream&)>;

struct DispatchCase {
  const char* element;
  Insert insert;
  std::map<Selected, std::string> texts; // formats that write; every other format writes nothing
};

// Keeps only a reference, so the element must live as long as the function; the callers pass parts
// of elements(). T is the static type at the call, which lets one place be written both as Place
// and as Node.
template <typename T> Insert inserting(const T& element) {
  // The return type is spelled out because a deduced one would be std::ostream by value, which
  // cannot be copied.
  return [&element](std::ostream& stream) -> std::ostream& {
    using namespace io::util;
    return stream << element;
  };
}

// For elements made just for one case, such as a pair or a formula. The shared pointer keeps the
// element alive in every copy of the function, and std::function requires a copyable callable.
template <typename T> Insert insertingOwned(std::shared_ptr<T> element) {
  return [element](std::ostream& stream) -> std::ostream& {
    using namespace io::util;
    return stream << *element;
  };
}

template <typename T> Insert insertingFormula(T formula) {
  return insertingOwned(std::make_shared<T>(std::move(formula)));
}

// Builds the table afresh on each call. Test parameters are indexes into it, so the order of the
// entries must be the same every time.
std::vector<DispatchCase> dispatchCases() {
  Elements& e = elements();
  const Place& p = e.p;
  // Net has texts for STAT and OWFN, the other entries for OWFN only. Some entries fix edge cases:
  // an empty conjunction is TRUE, an empty disjunction FALSE, a FALSE child of a disjunction is
  // dropped, and a capacity of 0 writes no SAFE prefix.
  std::vector<DispatchCase> cases = {
      {"Place", inserting(static_cast<const Place&>(e.p)), {{Selected::OWFN, "p"}}},
      {"PlaceMarked",
       [&e](std::ostream& stream) -> std::ostream& {
         // In MARKINGS mode a place is written with its token count, as p: 2 instead of p. The
         // mode has to be on the stream before the place is inserted.
         return io::util::operator<<(stream << io::util::mode(io::util::MARKINGS), static_cast<const Place&>(e.p));
       },
       {{Selected::OWFN, "p: 2"}}},
      {"Transition", inserting(static_cast<const Transition&>(e.t)),
       {{Selected::OWFN, "TRANSITION t\n  CONSUME\n    p:2;\n  PRODUCE\n    ;\n"}}},
      {"NodePlace", inserting(static_cast<const Node&>(e.p)), {{Selected::OWFN, "p"}}},
      {"NodeTransition", inserting(static_cast<const Node&>(e.t)),
       {{Selected::OWFN, "TRANSITION t\n  CONSUME\n    p:2;\n  PRODUCE\n    ;\n"}}},
      {"Arc", inserting(static_cast<const Arc&>(e.arc)), {{Selected::OWFN, "p:2"}}},
      {"Label", inserting(static_cast<const Label&>(e.label)), {{Selected::OWFN, "a"}}},
      {"Port", inserting(static_cast<const Port&>(e.port)),
       {{Selected::OWFN, "  PORT x\n    INPUT\n      a;\n"}}},
      {"Interface", inserting(static_cast<const Interface&>(e.net.getInterface())),
       {{Selected::OWFN, "INTERFACE\n  PORT x\n    INPUT\n      a;\n\n"}}},
      {"CapacityGroup",
       insertingOwned(std::make_shared<std::pair<unsigned, std::set<Place*>>>(3u, std::set<Place*>{&e.p})),
       {{Selected::OWFN, "SAFE 3: p"}}},
      {"CapacityGroupWithoutCapacity",
       insertingOwned(std::make_shared<std::pair<unsigned, std::set<Place*>>>(0u, std::set<Place*>{&e.p})),
       {{Selected::OWFN, "p"}}},
      {"NamedPlaceGroup",
       insertingOwned(std::make_shared<std::pair<std::string, std::set<Place*>>>("group", std::set<Place*>{&e.p})),
       {{Selected::OWFN, "group: p"}}},
      {"FormulaEqual", insertingFormula(p == 2u), {{Selected::OWFN, "p = 2"}}},
      {"FormulaNotEqual", insertingFormula(p != 2u), {{Selected::OWFN, "p # 2"}}},
      {"FormulaGreater", insertingFormula(p > 2u), {{Selected::OWFN, "p > 2"}}},
      {"FormulaGreaterEqual", insertingFormula(p >= 2u), {{Selected::OWFN, "p >= 2"}}},
      {"FormulaLess", insertingFormula(p < 2u), {{Selected::OWFN, "p < 2"}}},
      {"FormulaLessEqual", insertingFormula(p <= 2u), {{Selected::OWFN, "p <= 2"}}},
      {"FormulaTrue", insertingFormula(formula::FormulaTrue()), {{Selected::OWFN, "TRUE"}}},
      {"FormulaFalse", insertingFormula(formula::FormulaFalse()), {{Selected::OWFN, "FALSE"}}},
      {"Conjunction", insertingFormula(formula::Conjunction(p == 4294967295u)),
       {{Selected::OWFN, "(p = 4294967295)"}}},
      {"EmptyConjunction", insertingFormula(formula::Conjunction()), {{Selected::OWFN, "TRUE"}}},
      {"Disjunction", insertingFormula(formula::Disjunction(p == 1u, formula::FormulaFalse())),
       {{Selected::OWFN, "(p = 1)"}}},
      {"EmptyDisjunction", insertingFormula(formula::Disjunction()), {{Selected::OWFN, "FALSE"}}},
      {"Negation", insertingFormula(formula::Negation(p < 1u)), {{Selected::OWFN, "NOT (p < 1)"}}},
      {"FormulaThroughBase",
       [p = &e.p](std::ostream& stream) -> std::ostream& {
         // The formula lives only during the call, which is enough because its text is written
         // before the return. Passing it as Formula checks the path through the base class.
         const formula::FormulaGreater greater(*p, 7, nullptr);
         return io::util::operator<<(stream, static_cast<const formula::Formula&>(greater));
       },
       {{Selected::OWFN, "p > 7"}}},
      {"Condition",
       [](std::ostream& stream) -> std::ostream& {
         const Condition condition;
         return io::util::operator<<(stream, condition);
       },
       {{Selected::OWFN, "TRUE"}}},
      {"Net", [&e](std::ostream& stream) -> std::ostream& { return io::operator<<(stream, e.net); },
       {{Selected::STAT, "|P|= 2  |P_in|= 1  |P_out|= 0  |T|= 1  |F|= 1"}, {Selected::OWFN, R"({
  generated by: Vondrel 4.02-unreleased
  input file:   
  invocation:   
  net size:     |P|= 2  |P_in|= 1  |P_out|= 0  |T|= 1  |F|= 1
}

INTERFACE
  PORT x
    INPUT
      a;

PLACE
  p;

INITIALMARKING
  p: 2;

FINALCONDITION
  TRUE;


TRANSITION t
  CONSUME
    p:2;
  PRODUCE
    ;


{ END OF FILE '' }
)"}}},
  };
  return cases;
}

} // namespace

using DispatchParam = std::tuple<std::size_t, Selected>;

class FormatByElement : public ::testing::TestWithParam<DispatchParam> {};

TEST_P(FormatByElement, WritesOnlyWhereTheFormatHasAWriter) {
  // Copied, because the vector is a temporary that is gone after this statement.
  const DispatchCase c = dispatchCases()[std::get<0>(GetParam())];
  const Selected format = std::get<1>(GetParam());
  std::ostringstream stream;
  select(stream, format);
  std::ostream& returned = c.insert(stream);
  EXPECT_EQ(&returned, &stream);
  // The bar marks the end of the text, and it would be missing if the insertion had left the
  // stream in a failed state.
  returned << "|";
  const auto text = c.texts.find(format);
  EXPECT_EQ(stream.str(), (text == c.texts.end() ? std::string() : text->second) + "|");
}

INSTANTIATE_TEST_SUITE_P(
    OutputDispatch, FormatByElement,
    ::testing::Combine(::testing::Range<std::size_t>(0, dispatchCases().size()),
                       ::testing::Values(Selected::NONE, Selected::STAT, Selected::OWFN, Selected::SA)),
    [](const ::testing::TestParamInfo<DispatchParam>& info) {
      return std::string(dispatchCases()[std::get<0>(info.param)].element) + "_" +
             formatName(std::get<1>(info.param));
    });

// Neither a stream without a format nor one set to sa writes nets. The result ab shows that the
// net added no text and did not block later insertions.
TEST(OutputDispatch, NetOnAStreamWithoutWriterAcceptsFurtherInsertions) {
  std::ostringstream stream;
  io::operator<<(stream, elements().net) << "a";
  stream << io::sa;
  io::operator<<(stream, elements().net) << "b";
  EXPECT_EQ(stream.str(), "ab");
}

struct OrderCase {
  const char* title;
  std::vector<std::string> names;
  std::string expected;
};

class NameOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(NameOrder, PlacesAndTransitionsByBytes) {
  const OrderCase& c = GetParam();
  PetriNet net;
  // A set of pointers is ordered by address, so the name order can only come from the output
  // operator.
  std::set<Place*> places;
  std::set<Transition*> transitions;
  for (const std::string& name : c.names) {
    places.insert(&net.createPlace(name, 0, 0));
    transitions.insert(&net.createTransition("t" + name));
  }
  std::ostringstream placeStream;
  placeStream << io::owfn << io::util::delim(", ");
  io::util::operator<<(placeStream, places);
  EXPECT_EQ(placeStream.str(), c.expected);

  std::ostringstream names;
  names << io::util::delim(", ");
  std::set<std::string> texts(c.names.begin(), c.names.end());
  io::util::operator<<(names, texts);
  EXPECT_EQ(names.str(), c.expected);
}

// HighBytesLast needs bytes compared as unsigned: \xc3 is 195 and follows z, which is 122, while
// as a signed char it would be negative and come before A. In Bytes, p10 precedes p2 because 1 is
// less than 2 at the second character.
INSTANTIATE_TEST_SUITE_P(
    ContainerOutput, NameOrder,
    ::testing::Values(OrderCase{"Empty", {}, ""}, OrderCase{"One", {"p"}, "p"},
                      OrderCase{"Bytes", {"p10", "p2", "P1"}, "P1, p10, p2"},
                      OrderCase{"PrefixFirst", {"ab", "a", "abc"}, "a, ab, abc"},
                      OrderCase{"HighBytesLast", {"\xc3\xa4", "z", "A"}, "A, z, \xc3\xa4"}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.title; });

TEST(ContainerOutput, EmptyContainersWriteNothing) {
  std::ostringstream stream;
  stream << io::owfn << io::util::delim(", ");
  io::util::operator<<(stream, std::set<Place*>());
  io::util::operator<<(stream, std::vector<Transition*>());
  io::util::operator<<(stream, std::set<std::string>());
  io::util::operator<<(stream, std::multimap<unsigned, Place*>());
  EXPECT_EQ(stream.str(), "");
}

TEST(ContainerOutput, FreshStreamJoinsWithoutDelimiter) {
  std::ostringstream stream;
  io::util::operator<<(stream, std::set<std::string>{"b", "a", "c"});
  EXPECT_EQ(stream.str(), "abc");
}

TEST(ContainerOutput, VectorKeepsItsOrder) {
  std::ostringstream stream;
  stream << io::util::delim("-");
  io::util::operator<<(stream, std::vector<std::string>{"z", "a", "m"});
  EXPECT_EQ(stream.str(), "z-a-m");
}

TEST(ContainerOutput, ArcsGoByTheNameOfTheirPlace) {
  PetriNet net;
  Transition& t = net.createTransition("t");
  for (const char* name : {"c", "a", "B", "b"}) {
    // Weight 1 is left out of the text, so the arc from a appears as a and not as a:1.
    net.createArc(net.createPlace(name, 0, 0), t, 1);
  }
  std::ostringstream stream;
  stream << io::owfn << io::util::delim(" ");
  io::util::operator<<(stream, t.getPresetArcs());
  EXPECT_EQ(stream.str(), "B a b c");
}

TEST(ContainerOutput, LabelsGoByNameAndFormulaSetsKeepSetOrder) {
  PetriNet net;
  // 40 labels over 7 names give l0 to l4 six times and l5 and l6 five times. Sorting by name must
  // not merge labels of equal name.
  for (int i = 0; i < 40; ++i) {
    net.createInputLabel("l" + std::to_string(i % 7));
  }
  const std::set<Label*>& labels = net.getInterface().getPort("")->getInputLabels();
  std::ostringstream stream;
  stream << io::owfn << io::util::delim(",");
  io::util::operator<<(stream, labels);
  EXPECT_EQ(stream.str(), "l0,l0,l0,l0,l0,l0,l1,l1,l1,l1,l1,l1,l2,l2,l2,l2,l2,l2,l3,l3,l3,l3,l3,l3,"
                          "l4,l4,l4,l4,l4,l4,l5,l5,l5,l5,l5,l6,l6,l6,l6,l6");

  // A bare set of formulas has no order; the formula writers order an operator's children.
  Place& p = net.createPlace("p", 0, 0);
  // Filled completely before any address is taken, since growth of the vector would move the
  // elements and leave the pointers in children dangling.
  std::vector<formula::FormulaEqual> propositions;
  for (unsigned i = 0; i < 40; ++i) {
    propositions.emplace_back(p, i, nullptr);
  }
  std::set<const formula::Formula*> children;
  for (const formula::FormulaEqual& proposition : propositions) {
    children.insert(&proposition);
  }
  std::string expectedFormulas;
  // Walking the same set gives the expected order, whatever the addresses are.
  for (const formula::Formula* child : children) {
    expectedFormulas += (expectedFormulas.empty() ? "" : ";") + std::string("p = ") +
                        std::to_string(static_cast<const formula::Proposition*>(child)->getTokens());
  }
  std::ostringstream formulas;
  formulas << io::owfn << io::util::delim(";");
  io::util::operator<<(formulas, children);
  EXPECT_EQ(formulas.str(), expectedFormulas);
}

TEST(ContainerOutput, NestedListsKeepTheirOwnDelimiters) {
  PetriNet net;
  Place& a = net.createPlace("a", 0, 0);
  Place& b = net.createPlace("b", 0, 0);
  const formula::Disjunction inner((b == 2u), (a == 1u));
  const formula::Conjunction outer((a == 3u), inner);
  std::ostringstream stream;
  stream << io::owfn;
  io::util::operator<<(stream, outer);
  EXPECT_EQ(stream.str(), "((a = 1 OR b = 2) AND a = 3)");
  // Writing a formula changes the delimiter of the stream and leaves it changed, here at the OR of
  // the inner operator. The outer AND still comes out right, but a caller with a delimiter of its
  // own has to set it again.
  EXPECT_EQ(StreamMetaData<io::util::Delim>::data(stream).delim, " OR ");
}

TEST(ContainerOutput, CapacityGroups) {
  PetriNet net;
  std::set<Place*> uniform;
  uniform.insert(&net.createPlace("b", 0, 0));
  uniform.insert(&net.createPlace("a", 0, 0));
  std::ostringstream one;
  one << io::owfn << io::util::mode(io::util::NAMES) << io::util::delim(";\n  ");
  io::util::operator<<(one, io::util::groupPlacesByCapacity(uniform));
  EXPECT_EQ(one.str(), "a, b");
  // Unlike after a formula, the caller's delimiter is in place again after the groups are written.
  EXPECT_EQ(StreamMetaData<io::util::Delim>::data(one).delim, ";\n  ");

  std::set<Place*> mixed = uniform;
  mixed.insert(&net.createPlace("z", 0, 3));
  mixed.insert(&net.createPlace("y", 0, 1));
  mixed.insert(&net.createPlace("x", 0, 3));
  // The keys are capacities: two places with 0, one with 1 and two with 3. A multimap keeps them
  // ascending, which is the order of the groups in the text.
  const std::multimap<unsigned, Place*> groups = io::util::groupPlacesByCapacity(mixed);
  EXPECT_EQ(groups.size(), 5u);
  EXPECT_EQ(groups.count(0), 2u);
  EXPECT_EQ(groups.count(1), 1u);
  EXPECT_EQ(groups.count(3), 2u);
  std::ostringstream three;
  three << io::owfn << io::util::mode(io::util::NAMES) << io::util::delim(";\n  ");
  io::util::operator<<(three, groups);
  EXPECT_EQ(three.str(), "a, b;\n  SAFE 1: y;\n  SAFE 3: x, z");
}

TEST(ContainerOutput, MarkedPlaces) {
  PetriNet net;
  Place& p = net.createPlace("p", 1, 0);
  net.createPlace("q", 0, 0);
  Place& r = net.createPlace("r", 7, 2);
  EXPECT_EQ(io::util::filterMarkedPlaces(net.getPlaces()), (std::set<Place*>{&p, &r}));
  EXPECT_TRUE(io::util::filterMarkedPlaces({}).empty());
}

TEST(ContainerOutput, CompareContainerElements) {
  PetriNet net;
  Place& p10 = net.createPlace("p10", 0, 0);
  Place& p2 = net.createPlace("p2", 0, 0);
  Transition& t = net.createTransition("P1");
  Transition& u = net.createTransition("t");
  Arc& toT = net.createArc(p2, t, 1);
  Arc& toU = net.createArc(p10, u, 1);
  Label& label = net.createInputLabel("a");
  Label& other = net.createInputLabel("b");
  using io::util::compareContainerElements;
  EXPECT_TRUE(compareContainerElements(&p10, &p2));
  EXPECT_FALSE(compareContainerElements(&p2, &p10));
  EXPECT_FALSE(compareContainerElements(&p2, &p2));
  EXPECT_TRUE(compareContainerElements(static_cast<const Place*>(&p10), static_cast<const Place*>(&p2)));
  // Seen as nodes, a transition and a place can be compared: P1 precedes p10.
  EXPECT_TRUE(compareContainerElements(static_cast<const Node*>(&t), static_cast<const Node*>(&p10)));
  EXPECT_TRUE(compareContainerElements(&t, &u));
  // The arcs follow their places p10 and p2. Their transitions would give the opposite order,
  // since P1 precedes t.
  EXPECT_TRUE(compareContainerElements(&toU, &toT));
  EXPECT_FALSE(compareContainerElements(&toT, &toU));
  EXPECT_TRUE(compareContainerElements(std::string("B"), std::string("a")));
  EXPECT_TRUE(compareContainerElements(&label, &other));
  EXPECT_FALSE(compareContainerElements(&other, &label));
  EXPECT_TRUE(compareContainerElements(static_cast<const Label*>(&label), static_cast<const Label*>(&other)));
  const formula::FormulaTrue yes;
  const formula::FormulaFalse no;
  // Neither formula precedes the other, so this order treats them as equivalent and a sort by it
  // cannot arrange them.
  EXPECT_FALSE(compareContainerElements(static_cast<const formula::Formula*>(&yes), &no));
  EXPECT_FALSE(compareContainerElements(static_cast<const formula::Formula*>(&no), &yes));
}

/// Checks that compareContainerElements puts each element before every later one and after none.
template <typename Element> void expectStrictOrder(const std::vector<Element>& ordered) {
  // Both directions of each pair and each element with itself are compared, so an order that is
  // not strict fails too.
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    for (std::size_t j = 0; j < ordered.size(); ++j) {
      EXPECT_EQ(io::util::compareContainerElements(ordered[i], ordered[j]), i < j) << i << " before " << j;
    }
  }
}

TEST(ContainerOutput, ElementsOfOneNameGoByTheirOtherContent) {
  PetriNet net;
  Port& x = net.createPort("x");
  Port& y = net.createPort("y");
  // The traces stay active until the end of the test and add up, so a later failure lists this one
  // as well; the latest trace names the list being checked.
  SCOPED_TRACE("labels: name, type, port name");
  // The type outranks the port, so input a on y comes before output a on x. The name outranks
  // both, which puts b last.
  expectStrictOrder(std::vector<Label*>{&net.createInputLabel("a", x), &net.createInputLabel("a", y),
                                        &net.createOutputLabel("a", x), &net.createSynchronizeLabel("a", x),
                                        &net.createInputLabel("b", x)});

  Place& p = net.createPlace("p");
  Place& q = net.createPlace("q");
  Transition& t = net.createTransition("t");
  Transition& u = net.createTransition("u");
  SCOPED_TRACE("arcs: place name, transition name, the arc from the place first");
  // For the pair p and t, the arc p to t precedes t to p, and both precede the arcs of p and u. q
  // is last although its transition is t.
  expectStrictOrder(std::vector<Arc*>{&net.createArc(p, t), &net.createArc(t, p), &net.createArc(p, u),
                                      &net.createArc(u, p), &net.createArc(q, t)});

  Automaton automaton;
  State& zero = automaton.createState(0);
  State& one = automaton.createState(1);
  State& two = automaton.createState(2);
  SCOPED_TRACE("edges: label, destination number");
  // The source state does not decide: the first edge leaves state 2 and the second state 0. The
  // label comes first, so b is last despite its destination 0.
  expectStrictOrder(std::vector<Edge*>{&automaton.createEdge(two, one, "a", Edge::INPUT),
                                       &automaton.createEdge(zero, two, "a", Edge::INPUT),
                                       &automaton.createEdge(zero, zero, "b", Edge::OUTPUT)});
}
