/*
 * Checks that the links between transitions and labels stay mutual when either side drops them and
 * when labels, ports, transitions or nets are deleted, moved, copied or merged. A fixed case runs
 * a short call sequence on a Scene, after which the parameterized test checks the invariants,
 * compares a copy, writes the net and destroys it before the second net. RandomCalls builds a net
 * from a seed and draws calls from a table, checking the invariants after each one. Whether a copy
 * matches its source is decided by comparing text dumps and stat lines.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "invariants.h"
#include "net_dump.h"
#include "petrinet.h"
#include "port.h"

using namespace vondrel;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;
using vondrel::testing::TypeCheck;

namespace {

std::string owfnText(const PetriNet& net) {
  std::ostringstream stream;
  // The manipulator goes in first because it selects the format for the net that follows. The
  // operator is then called by its qualified name, so it is looked up in io and not through the
  // namespaces of its arguments.
  stream << io::owfn;
  io::operator<<(stream, net);
  return stream.str();
}

std::string statText(const PetriNet& net) {
  std::ostringstream stream;
  stream << io::stat;
  io::operator<<(stream, net);
  return stream.str();
}

// Removing labels lets a transition's type lag behind its labels, so the checks allow that.
::testing::AssertionResult consistent(const PetriNet& net) {
  return netInvariantsHold(net, TypeCheck::COVERS_LABELS);
}

// The dump without transition types and final condition: a copy recomputes the type of every
// transition with arcs, so a type that lagged behind its labels differs in the copy, and a copy
// simplifies the final condition.
std::string structureDump(const PetriNet& net) {
  std::string dump = netDump(net);
  // Cuts from the last "final " to the end, so an earlier match in a name does no harm. The dump
  // must contain that text: otherwise rfind gives npos and erase throws std::out_of_range.
  dump.erase(dump.rfind("final "));
  // Each pass removes one " type=..." piece and searches on from the same position, since the rest
  // of the text has moved up to it. In "t type=INPUT x" the match is at 1 and the next separator
  // at 12, so 11 characters go and "t x" remains.
  for (std::size_t at = dump.find(" type="); at != std::string::npos; at = dump.find(" type=", at)) {
    dump.erase(at, dump.find_first_of(" \n", at + 1) - at);
  }
  return dump;
}

// A copy describes the same net, and the stat line counts the same flow in both.
void expectCopyAgrees(const PetriNet& net) {
  const PetriNet copy(net);
  EXPECT_TRUE(consistent(copy));
  EXPECT_EQ(structureDump(copy), structureDump(net));
  EXPECT_EQ(statText(copy), statText(net));
}

// Every rule bit of PetriNet::reduce, without SINGLE_PASS.
constexpr unsigned int allRules = 0x3ffff;

// The net each fixed sequence starts from: an unmarked place p without input, a transition t with
// the arc p -> t, an input label a and an output label o in the default port, and a synchronous
// label s (sync) in port x. The other net outlives the scene's net.
struct Scene {
  // Members are destroyed in reverse order, so declaring this net first makes it the last to go. A
  // label created here can therefore outlive a transition of the scene's net.
  PetriNet other;
  std::unique_ptr<PetriNet> net = std::make_unique<PetriNet>();
  // The references below are initialized from net, so they must stay declared after it. They
  // dangle once a case deletes the object behind them, which is why the cases stop using a label
  // or transition after removing it.
  Place& p = net->createPlace("p", 0, 0);
  Transition& t = net->createTransition("t");
  Label& a = net->createInputLabel("a");
  Label& o = net->createOutputLabel("o");
  Port& x = net->createPort("x");
  Label& sync = net->createSynchronizeLabel("s", x);
  Port& defaultPort = *net->getInterface().getPort("");

  Scene() { net->createArc(p, t, 1); }

  // t carried a and dropped it again.
  void addAndRemoveLabel() {
    // The link is cut from the transition's side and checked from the label's side;
    // addLabelAndLetLabelGo does the reverse.
    t.addLabel(a, 1);
    t.removeLabel(a);
    EXPECT_TRUE(a.getTransitions().empty());
  }

  // t carries a, and the label let go of it.
  void addLabelAndLetLabelGo() {
    t.addLabel(a, 1);
    a.removeTransition(t);
    EXPECT_TRUE(t.getLabels().empty());
  }
};

// The name becomes part of the test's name, so it must be unique and consist of letters, digits
// and underscores.
struct FixedCase {
  const char* name;
  std::function<void(Scene&)> run;
};

const FixedCase fixedCases[] = {
    {"A_RemoveLabelThenDestroy", [](Scene& s) { s.addAndRemoveLabel(); }},
    {"B_LabelLetsGoThenRemovedFromPort",
     [](Scene& s) {
       s.addLabelAndLetLabelGo();
       // The label dies after the link was cut from its own side, so its removal must cope with a
       // transition that no longer lists it.
       s.defaultPort.removeLabel("a");
     }},
    {"C_RemoveLabelDeleteTransitionRemoveFromPort",
     [](Scene& s) {
       s.addAndRemoveLabel();
       // The transition dies before the label. Had removeLabel left t in the label's set, the
       // removal from the port would meet a pointer to a deleted transition.
       s.net->deleteTransition(s.t);
       s.defaultPort.removeLabel("a");
     }},
    {"D_RemoveLabelDeleteTransitionClearInterface",
     [](Scene& s) {
       s.addAndRemoveLabel();
       s.net->deleteTransition(s.t);
       s.net->getInterface().clear();
     }},
    {"E_LabelAddsTransition",
     [](Scene& s) {
       // Linking from the label's side enters the label in the transition with the count 0, and
       // still sets the type as addLabel would.
       s.a.addTransition(s.t);
       EXPECT_EQ(s.t.getLabels(), (std::map<Label*, unsigned>{{&s.a, 0}}));
       EXPECT_EQ(s.t.getType(), Transition::INPUT);
       s.sync.addTransition(s.t);
       EXPECT_EQ(s.net->getSynchronizedTransitions(), std::set<Transition*>{&s.t});
       // Adding the same transition again must not create a second entry: a and sync are the two
       // labels expected.
       s.a.addTransition(s.t);
       EXPECT_EQ(s.t.getLabels().size(), 2u);
     }},
    {"F_RemoveLabelThenMoveAndDestroy",
     [](Scene& s) {
       s.addAndRemoveLabel();
       // The new net is built from the old one before the assignment destroys the old one, so t
       // and a change owner after their link was cut.
       s.net = std::make_unique<PetriNet>(std::move(*s.net));
     }},
    {"G_ThreeSynchronousCarriers",
     [](Scene& s) {
       Transition& u = s.net->createTransition("u");
       Transition& v = s.net->createTransition("v");
       for (Transition* carrier : {&s.t, &u, &v}) {
         carrier->addLabel(s.sync, 1);
       }
       // Two of the three carriers drop the label, leaving v alone both in the label's set and in
       // the net's set of synchronized transitions. The two sets have to shrink together.
       s.t.removeLabel(s.sync);
       u.removeLabel(s.sync);
       EXPECT_EQ(s.sync.getTransitions(), std::set<Transition*>{&v});
       EXPECT_EQ(s.net->getSynchronizedTransitions(), std::set<Transition*>{&v});
       s.net->deleteTransition(s.t);
       // v still carries the label here, so removing it from the port has to take v out of the
       // net's synchronized set as well.
       s.x.removeLabel("s");
       EXPECT_TRUE(s.net->getSynchronizedTransitions().empty());
     }},
    {"H_LabelLetsGoThenWritten",
     [](Scene& s) {
       s.addLabelAndLetLabelGo();
       s.defaultPort.removeLabel("a");
       EXPECT_EQ(owfnText(PetriNet(*s.net)), owfnText(*s.net));
     }},
    {"RemoveLabelThenReductionDeletesTransition",
     [](Scene& s) {
       s.addAndRemoveLabel();
       // p has no tokens and no input, so t can never fire and the reduction is expected to delete
       // it. This covers deletion from inside reduce, after the label was already dropped.
       s.net->reduce(allRules);
       EXPECT_TRUE(s.net->getTransitions().empty());
     }},
    {"OutputLabelRemovedBeforeArcChange",
     [](Scene& s) {
       s.t.addLabel(s.o, 1);
       s.t.removeLabel(s.o);
       // t has no labels left but keeps the type they gave it. The new arc below makes the net
       // compute the type again, which then gives INTERNAL.
       EXPECT_EQ(s.t.getType(), Transition::OUTPUT);
       s.net->createArc(s.t, s.net->createPlace("q", 0, 0), 1);
       EXPECT_EQ(s.t.getType(), Transition::INTERNAL);
     }},
    {"LabelLetGoKeepsOtherLabels",
     [](Scene& s) {
       s.t.addLabel(s.a, 2);
       s.t.addLabel(s.sync, 1);
       s.sync.removeTransition(s.t);
       EXPECT_EQ(s.t.getLabels(), (std::map<Label*, unsigned>{{&s.a, 2}}));
       EXPECT_TRUE(s.net->getSynchronizedTransitions().empty());
       // Repeats the removal when the link is already gone; the checks after the case must still
       // hold.
       s.sync.removeTransition(s.t);
     }},
    {"PortReplacedUnderItsName",
     [](Scene& s) {
       s.t.addLabel(s.sync, 1);
       // Creating a port under a name in use replaces the old port, and the label s goes with it.
       // The references x and sync must not be used after this line.
       s.net->createPort("x");
       EXPECT_TRUE(s.t.getLabels().empty());
       EXPECT_TRUE(s.net->getSynchronizedTransitions().empty());
     }},
    {"MergedTransitionLeavesItsLabels",
     [](Scene& s) {
       Transition& u = s.net->createTransition("u");
       s.t.addLabel(s.a, 1);
       u.addLabel(s.a, 1);
       u.addLabel(s.sync, 1);
       // Both transitions carry a, but only u carries s. After the merge t stands alone in both
       // label sets, and it takes over u's place among the synchronized transitions.
       s.t.merge(u);
       EXPECT_EQ(s.a.getTransitions(), std::set<Transition*>{&s.t});
       EXPECT_EQ(s.sync.getTransitions(), std::set<Transition*>{&s.t});
       EXPECT_EQ(s.net->getSynchronizedTransitions(), std::set<Transition*>{&s.t});
     }},
    {"LabelOfAnotherNetDiesFirst",
     [](Scene& s) {
       auto donor = std::make_unique<PetriNet>();
       s.t.addLabel(donor->createSynchronizeLabel("s"), 1);
       // The label belongs to a net that dies while t lives on. Its destruction must clear the
       // entry in t and also the synchronized set of t's net, which is not the net being
       // destroyed.
       donor.reset();
       EXPECT_TRUE(s.t.getLabels().empty());
       EXPECT_TRUE(s.net->getSynchronizedTransitions().empty());
     }},
    {"TransitionDiesBeforeLabelOfAnotherNet",
     [](Scene& s) {
       Label& foreign = s.other.createInputLabel("f");
       s.t.addLabel(foreign, 1);
       // Here the label survives, so deleting t must take it out of the set of a label owned by
       // the other net.
       s.net->deleteTransition(s.t);
       EXPECT_TRUE(foreign.getTransitions().empty());
     }},
};

class FixedSequence : public ::testing::TestWithParam<FixedCase> {};

// The case runs first, then the net is checked, copied, written and destroyed in that order, so a
// leftover link can show up at any of these stages.
TEST_P(FixedSequence, LeavesBothSidesConsistent) {
  Scene scene;
  GetParam().run(scene);
  EXPECT_TRUE(consistent(*scene.net));
  expectCopyAgrees(*scene.net);
  // The text is discarded; the call is there to make the writer walk the net as the case left it.
  owfnText(*scene.net);
  scene.net.reset();
  // The other net is checked after the scene's net is gone, when its labels must no longer refer
  // to transitions of that net.
  EXPECT_TRUE(consistent(scene.other));
}

INSTANTIATE_TEST_SUITE_P(Cases, FixedSequence, ::testing::ValuesIn(fixedCases),
                         [](const ::testing::TestParamInfo<FixedCase>& info) { return info.param.name; });

// Takes the element at position random() % size; a draw of 7 from three items gives position 1. An
// empty set gives nullptr and uses up no random number. The set is ordered by address, so the
// object a seed selects also depends on where objects were allocated.
template <typename T> T* pick(std::mt19937& random, const std::set<T*>& items) {
  if (items.empty()) {
    return nullptr;
  }
  auto item = items.begin();
  std::advance(item, random() % items.size());
  return *item;
}

// Returns a set of its own, so the caller can change the interface while holding it; the label
// pointers themselves live only as long as their labels.
std::set<Label*> everyLabel(PetriNet& net) {
  std::set<Label*> labels = net.getInterface().getAsynchronousLabels("");
  const std::set<Label*> synchronous = net.getInterface().getSynchronousLabels("");
  labels.insert(synchronous.begin(), synchronous.end());
  return labels;
}

std::set<Port*> everyPort(PetriNet& net) {
  std::set<Port*> ports;
  for (const auto& entry : net.getInterface().getPorts()) {
    ports.insert(entry.second);
  }
  return ports;
}

// A small open net with the default port and port x, labels of every type in both (names may
// repeat), a few places, transitions and arcs, labels on some transitions and a final condition.
void buildRandomNet(PetriNet& net, std::mt19937& random) {
  const char* const names[] = {"a", "b", "c"};
  Port* ports[] = {net.getInterface().getPort(""), &net.createPort("x")};
  // Makes two to five additions. At least one label must exist, because the loop over transitions
  // dereferences the picked label without a null check.
  const unsigned labels = 2 + random() % 4;
  for (unsigned i = 0; i < labels; ++i) {
    Port* port = ports[random() % 2];
    const char* name = names[random() % 3];
    port->addLabel(name, static_cast<Label::Type>(random() % 3));
  }
  std::vector<Place*> places;
  for (unsigned i = 0, count = 1 + random() % 4; i < count; ++i) {
    places.push_back(&net.createPlace("", random() % 3, 0));
  }
  for (unsigned i = 0, count = 1 + random() % 4; i < count; ++i) {
    Transition& transition = net.createTransition("");
    for (Place* place : places) {
      // Rolls 0 and 3 add no arc, so about half of the pairs stay unconnected, and no pair gets
      // arcs in both directions.
      const unsigned roll = random() % 4;
      if (roll == 1) {
        net.createArc(*place, transition, 1 + random() % 2);
      } else if (roll == 2) {
        net.createArc(transition, *place, 1 + random() % 2);
      }
    }
    // Draws zero to two labels with repetition, so the same label can be added twice to one
    // transition.
    for (unsigned carried = random() % 3; carried > 0; --carried) {
      Label& label = *pick(random, everyLabel(net));
      transition.addLabel(label, 1 + random() % 2);
    }
  }
  const Place& marked = *places[random() % places.size()];
  // Asks for zero or one token on one random place. There is at least one place, so the index is
  // valid.
  net.getFinalCondition() = (marked == random() % 2);
}

// One random sequence of calls on a net, each followed by the invariant check.
class RandomCalls {
public:
  explicit RandomCalls(unsigned seed) : random_(seed) { buildRandomNet(*net_, random_); }

  void run(unsigned steps) {
    for (unsigned step = 0; step < steps; ++step) {
      const Call& call = calls()[random_() % calls().size()];
      // The name is recorded before the call, so the last entry in a failure message is the call
      // that broke the net.
      trace_ += std::string(call.name) + "; ";
      (this->*call.run)();
      // A failed assertion leaves only this function, skipping the final write and destruction;
      // the test has to look for the failure itself.
      ASSERT_TRUE(consistent(*net_)) << trace_;
    }
    owfnText(*net_);
    net_.reset();
  }

private:
  // Pairs a name for the trace with a member function, so the table holds no state of its own and
  // is shared by all instances.
  struct Call {
    const char* name;
    void (RandomCalls::*run)();
  };

  static const std::vector<Call>& calls() {
    static const std::vector<Call> table = {
        {"addLabel", &RandomCalls::addLabel},
        {"removeLabel", &RandomCalls::removeLabel},
        {"Label::addTransition", &RandomCalls::labelAddsTransition},
        {"Label::removeTransition", &RandomCalls::labelRemovesTransition},
        {"Port::removeLabel", &RandomCalls::portRemovesLabel},
        {"Interface::addPort over a port", &RandomCalls::replacePort},
        {"Interface::clear", &RandomCalls::clearInterface},
        {"deleteTransition", &RandomCalls::deleteTransition},
        {"deletePlace", &RandomCalls::deletePlace},
        {"arc change", &RandomCalls::changeArc},
        {"merge", &RandomCalls::mergeTransitions},
        {"normalize", &RandomCalls::normalize},
        {"reduce", &RandomCalls::reduce},
        {"copy", &RandomCalls::copy},
        {"move", &RandomCalls::move},
        {"move assignment", &RandomCalls::moveAssign},
        {"assignment", &RandomCalls::assign},
        {"write", &RandomCalls::write},
        {"destruction", &RandomCalls::destroy},
    };
    return table;
  }

  // Gives nullptr when the net has no transitions, as can happen after deletions or a reduction,
  // so callers check before use.
  Transition* transition() { return pick(random_, net_->getTransitions()); }
  Label* label() { return pick(random_, everyLabel(*net_)); }

  void addLabel() {
    Transition* carrier = transition();
    Label* carried = label();
    if (carrier != nullptr && carried != nullptr) {
      // Zero is among the drawn counts, so a label may be carried with no weight.
      carrier->addLabel(*carried, random_() % 3);
    }
  }

  void removeLabel() {
    Transition* carrier = transition();
    Label* carried = label();
    if (carrier != nullptr && carried != nullptr) {
      // The label is drawn from the whole net, so it is often one this transition does not carry.
      carrier->removeLabel(*carried);
    }
  }

  void labelAddsTransition() {
    Transition* carrier = transition();
    Label* carried = label();
    if (carrier != nullptr && carried != nullptr) {
      carried->addTransition(*carrier);
    }
  }

  void labelRemovesTransition() {
    Transition* carrier = transition();
    Label* carried = label();
    if (carrier != nullptr && carried != nullptr) {
      carried->removeTransition(*carrier);
    }
  }

  void portRemovesLabel() {
    // The port is used without a null check, so the net must keep at least one port through every
    // call, clearInterface included.
    Port* port = pick(random_, everyPort(*net_));
    Label* removed = pick(random_, port->getAllLabels());
    // Labels are named a, b or c, so "none" asks an empty port to remove a name it does not have.
    port->removeLabel(removed != nullptr ? removed->getName() : "none");
  }

  // The net starts with x, so drawing x usually replaces a port, while the first y adds one.
  void replacePort() { net_->createPort(random_() % 2 == 0 ? "x" : "y"); }

  void clearInterface() { net_->getInterface().clear(); }

  void deleteTransition() {
    if (Transition* deleted = transition()) {
      net_->deleteTransition(*deleted);
    }
  }

  void deletePlace() {
    if (Place* deleted = pick(random_, net_->getPlaces())) {
      net_->deletePlace(*deleted);
    }
  }

  void changeArc() {
    Place* place = pick(random_, net_->getPlaces());
    Transition* end = transition();
    if (place == nullptr || end == nullptr) {
      return;
    }
    // The casts give both branches the common type Node&, since a place and a transition have no
    // other type to meet in. The target is then the end that was not chosen as source.
    Node& source = random_() % 2 == 0 ? static_cast<Node&>(*place) : *end;
    Node& target = &source == place ? static_cast<Node&>(*end) : *place;
    // Toggles the arc in the chosen direction: an existing one is deleted, a missing one is
    // created with weight 1.
    if (Arc* arc = net_->findArc(source, target)) {
      net_->deleteArc(*arc);
    } else {
      net_->createArc(source, target, 1);
    }
  }

  void mergeTransitions() {
    Transition* kept = transition();
    Transition* merged = transition();
    // Both draws come from the same set, so a kept transition means merged is not null either.
    // Merging a transition with itself is skipped.
    if (kept != nullptr && merged != kept) {
      kept->merge(*merged);
    }
  }

  void normalize() { net_->normalize(); }

  // Masking a random number turns on an arbitrary subset of the rules, possibly none.
  void reduce() { net_->reduce(random_() & allRules); }

  // The copy goes on in place of the original half of the time.
  void copy() {
    auto copy = std::make_unique<PetriNet>(*net_);
    EXPECT_EQ(structureDump(*copy), structureDump(*net_)) << trace_;
    EXPECT_EQ(statText(*copy), statText(*net_)) << trace_;
    if (random_() % 2 == 0) {
      // Destroys the original while the copy lives on, so a link still leading from the copy into
      // the original would show up in later steps.
      net_ = std::move(copy);
    }
  }

  void move() {
    auto target = std::make_unique<PetriNet>(std::move(*net_));
    // The moved-from net must be empty and still satisfy the invariants, and the assignment below
    // then destroys it.
    EXPECT_TRUE(net_->getNodes().empty()) << trace_;
    EXPECT_TRUE(consistent(*net_)) << trace_;
    net_ = std::move(target);
  }

  void moveAssign() {
    auto target = std::make_unique<PetriNet>();
    // Filling the target first makes the assignment dispose of existing labels and transitions,
    // which move construction has no need to do.
    buildRandomNet(*target, random_);
    *target = std::move(*net_);
    EXPECT_TRUE(consistent(*net_)) << trace_;
    net_ = std::move(target);
  }

  void assign() {
    auto target = std::make_unique<PetriNet>();
    // As in moveAssign, the target starts with content that the assignment must replace completely
    // for the dumps to agree.
    buildRandomNet(*target, random_);
    *target = *net_;
    EXPECT_EQ(structureDump(*target), structureDump(*net_)) << trace_;
    if (random_() % 2 == 0) {
      net_ = std::move(target);
    }
  }

  void write() {
    owfnText(*net_);
    statText(*net_);
  }

  void destroy() {
    // The old net is destroyed by this assignment, in whatever state the earlier calls left it.
    net_ = std::make_unique<PetriNet>();
    buildRandomNet(*net_, random_);
  }

  std::mt19937 random_;
  std::unique_ptr<PetriNet> net_ = std::make_unique<PetriNet>();
  std::string trace_;
};

TEST(RandomSequence, KeepsLabelsAndTransitionsConsistent) {
  for (unsigned seed = 1; seed <= 500; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomCalls(seed).run(40);
    // Stops at the first seed with a fatal failure; failed EXPECT checks are reported but let the
    // remaining seeds run.
    if (HasFatalFailure()) {
      return;
    }
  }
}

} // namespace
