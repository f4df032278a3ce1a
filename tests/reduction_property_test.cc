/*
 * Builds small random nets from fixed seeds and checks the reduction rules of PetriNet on them in
 * four ways. Partner searches and dead-node removal are compared with plain rewritten versions,
 * run on a second copy of the same net; the rules then run in turn on one shared cache, with the
 * net and cache checked after each; each rule run through reduce is compared with the same rule
 * under a full cache; and two further rules run without a cache set here. Rules called directly
 * read the cache through the net, so it must be attached before the call and detached before it
 * dies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "formula.h"
#include "formula_text.h"
#include "invariants.h"
#include "net_dump.h"
#include "petrinet-reduction.h"
#include "petrinet.h"
#include "reduction_support.h"
#include "port.h"

using namespace vondrel;
using vondrel::testing::build;
using vondrel::testing::cacheOf;
using vondrel::testing::netDump;
using vondrel::testing::netInvariantsHold;

namespace {

using Rule = unsigned int (PetriNet::*)();

// Ties a rule's name for failure messages to the bit that selects it in reduce and to the member
// function that runs it directly, so both ways of running it can be compared.
struct NamedRule {
  const char* name;
  unsigned int bit;
  Rule rule;
};

// The tests run the rules in the order of this table. The list is built on the first call and
// stays alive to the end of the program, so the reference can be kept.
const std::vector<NamedRule>& driverRules() {
  static const std::vector<NamedRule> rules = {
      {"dead nodes", PetriNet::DEAD_NODES, &PetriNet::reduce_dead_nodes},
      {"3p", PetriNet::RULE_3P, &PetriNet::reduce_rule_3p},
      {"3t", PetriNet::RULE_3T, &PetriNet::reduce_rule_3t},
      {"4", PetriNet::RULE_4, &PetriNet::reduce_rule_4},
      {"5", PetriNet::RULE_5, &PetriNet::reduce_rule_5},
      {"6", PetriNet::RULE_6, &PetriNet::reduce_rule_6},
      {"7", PetriNet::RULE_7, &PetriNet::reduce_rule_7},
      {"8", PetriNet::RULE_8, &PetriNet::reduce_rule_8},
      {"9", PetriNet::RULE_9, &PetriNet::reduce_rule_9},
      {"identical places", PetriNet::IDENTICAL_PLACES, &PetriNet::reduce_identical_places},
      {"identical transitions", PetriNet::IDENTICAL_TRANSITIONS, &PetriNet::reduce_identical_transitions},
      {"series places", PetriNet::SERIES_PLACES, &PetriNet::reduce_series_places},
      {"series transitions", PetriNet::SERIES_TRANSITIONS, &PetriNet::reduce_series_transitions},
      {"self-loop places", PetriNet::SELF_LOOP_PLACES, &PetriNet::reduce_self_loop_places},
      {"self-loop transitions", PetriNet::SELF_LOOP_TRANSITIONS, &PetriNet::reduce_self_loop_transitions},
  };
  return rules;
}

// Random nets

unsigned int randomWeight(std::mt19937& random) {
  // Of the 16 equally likely rolls, 0 gives weight 0, 1 to 3 give weight 2 and the other twelve
  // give weight 1. Weight 1 dominates because several rules below accept nothing else.
  const unsigned int roll = random() % 16;
  return roll == 0 ? 0 : roll < 4 ? 2 : 1;
}

// Builds a random formula that the caller must delete. places must not be empty, and depth bounds
// the nesting: every recursive call lowers it by one.
formula::Formula* randomCondition(std::mt19937& random, const std::vector<Place*>& places, int depth) {
  // At depth 0 the roll stays below 6, so a plain comparison is certain and the recursion ends.
  // Above that, 6 gives a negation, 7 a disjunction, 8 and 9 a conjunction.
  const unsigned int roll = random() % (depth > 0 ? 10 : 6);
  const Place& place = *places[random() % places.size()];
  const unsigned int tokens = random() % 3;
  switch (roll) {
  case 0:
  case 1:
  case 2:
    return new formula::FormulaEqual(place, tokens, nullptr);
  case 3:
    return new formula::FormulaLessEqual(place, tokens, nullptr);
  case 4:
    return new formula::FormulaGreaterEqual(place, tokens, nullptr);
  case 5:
    return new formula::FormulaNotEqual(place, tokens, nullptr);
  case 6: {
    // The child is freed when this case returns, so the code relies on the negation not pointing
    // to it afterwards.
    std::unique_ptr<formula::Formula> child(randomCondition(random, places, depth - 1));
    return new formula::Negation(*child);
  }
  default: {
    std::set<const formula::Formula*> children;
    // One to three children. Each is a new object of its own, so the set keeps them all even when
    // two say the same.
    const unsigned int count = 1 + random() % 3;
    for (unsigned int i = 0; i < count; ++i) {
      children.insert(randomCondition(random, places, depth - 1));
    }
    // The cast gives both branches the common type Formula*; a pointer to a Disjunction and one to
    // a Conjunction have no common type by themselves.
    formula::Formula* result = roll == 7 ? static_cast<formula::Formula*>(new formula::Disjunction(children, nullptr))
                                         : new formula::Conjunction(children, nullptr);
    for (const formula::Formula* child : children) {
      delete child;
    }
    return result;
  }
  }
}

/// A small random net: random arcs, often a ring through all places, and motifs that the rules
/// look for (chains through fresh places, self-loops, twins with the same arcs), so that every
/// rule finds candidates now and then.
void randomNet(PetriNet& net, std::mt19937& random) {
  // Two to six nodes of each kind, few enough that a failing net can be read in its dump.
  const unsigned int placeCount = 2 + random() % 5;
  const unsigned int transitionCount = 2 + random() % 5;
  std::vector<Place*> places;
  std::vector<Transition*> transitions;
  for (unsigned int i = 0; i < placeCount; ++i) {
    // One place in three draws a count from 0 to 2, so about two places in nine start with a
    // token.
    places.push_back(&net.createPlace("p" + std::to_string(i), random() % 3 == 0 ? random() % 3 : 0));
  }
  for (unsigned int i = 0; i < transitionCount; ++i) {
    transitions.push_back(&net.createTransition("t" + std::to_string(i)));
  }
  // Adds an arc unless there is already one in the same direction. The first weight wins, so a
  // later motif never changes an arc that is there.
  auto connect = [&net](Node& source, Node& target, unsigned int weight) {
    if (net.findArc(source, target) == nullptr) {
      net.createArc(source, target, weight);
    }
  };
  // The modulo closes the ring even if there are fewer transitions than places: with three places
  // and two transitions it runs p0, t0, p1, t1, p2, t0, p0.
  if (random() % 2 == 0) {
    for (unsigned int i = 0; i < placeCount; ++i) {
      connect(*places[i], *transitions[i % transitionCount], 1);
      connect(*transitions[i % transitionCount], *places[(i + 1) % placeCount], 1);
    }
  }
  // One density for the whole net makes some nets sparse and others crowded: each possible arc is
  // drawn with a chance of 10, 20 or 30 percent.
  const unsigned int density = 1 + random() % 3;
  for (Place* place : places) {
    for (Transition* transition : transitions) {
      if (random() % 10 < density) {
        connect(*place, *transition, randomWeight(random));
      }
      if (random() % 10 < density) {
        connect(*transition, *place, randomWeight(random));
      }
    }
  }
  // Up to four motifs. Their new nodes join the lists, so a later motif can build on an earlier
  // one, and the labels and the final condition below reach them too.
  const unsigned int motifs = random() % 5;
  for (unsigned int i = 0; i < motifs; ++i) {
    switch (random() % 5) {
    case 4: {
      // Two fresh places, each the only input place of its own fresh transition besides a shared
      // one; the two transitions have the same outputs (as rule 4 merges them).
      Place& shared = *places[random() % places.size()];
      Place& target = *places[random() % places.size()];
      for (int side = 0; side < 2; ++side) {
        Place& own = net.createPlace("", random() % 3 == 0 ? 1 : 0);
        Transition& feeder = *transitions[random() % transitions.size()];
        Transition& consumer = net.createTransition("");
        connect(feeder, own, 1 + random() % 2);
        // One time in eight the weight is 2, which makes a near miss that the rule has to turn
        // down. The other motifs vary a weight or a token count now and then for the same purpose.
        connect(own, consumer, random() % 8 == 0 ? 2 : 1);
        connect(shared, consumer, 1);
        connect(consumer, target, random() % 8 == 0 ? 2 : 1);
        places.push_back(&own);
        transitions.push_back(&consumer);
      }
      break;
    }
    case 0: {
      // A chain x -> m -> y -> z through a fresh place and a fresh transition.
      Transition& x = *transitions[random() % transitions.size()];
      // A token in the middle place, one time in five, turns the chain into a different case for
      // the rules that look for it.
      Place& m = net.createPlace("", random() % 5 == 0 ? 1 : 0);
      Transition& y = net.createTransition("");
      connect(x, m, random() % 6 == 0 ? 2 : 1);
      connect(m, y, random() % 6 == 0 ? 2 : 1);
      connect(y, *places[random() % places.size()], 1);
      places.push_back(&m);
      transitions.push_back(&y);
      break;
    }
    case 1: {
      // A fresh place that one transition reads and writes back.
      Place& s = net.createPlace("", random() % 3);
      Transition& t = *transitions[random() % transitions.size()];
      connect(s, t, 1);
      // Mostly the transition gives back what it takes. One time in five it returns two tokens for
      // one, so the loop is no longer neutral.
      connect(t, s, random() % 5 == 0 ? 2 : 1);
      places.push_back(&s);
      break;
    }
    case 2: {
      Place& original = *places[random() % places.size()];
      // The twin differs by one token in a quarter of the cases, so places with equal arcs but
      // different markings turn up as well.
      Place& twin = net.createPlace("", random() % 4 == 0 ? original.getTokenCount() + 1 : original.getTokenCount());
      // Creating arcs at the twin leaves the arc sets of the original alone, so they can be walked
      // through meanwhile.
      for (const Arc* arc : original.getPresetArcs()) {
        net.createArc(arc->getSourceNode(), twin, random() % 8 == 0 ? arc->getWeight() + 1 : arc->getWeight());
      }
      for (const Arc* arc : original.getPostsetArcs()) {
        net.createArc(twin, arc->getTargetNode(), arc->getWeight());
      }
      places.push_back(&twin);
      break;
    }
    default: {
      Transition& original = *transitions[random() % transitions.size()];
      Transition& twin = net.createTransition("");
      for (const Arc* arc : original.getPresetArcs()) {
        net.createArc(arc->getSourceNode(), twin, arc->getWeight());
      }
      for (const Arc* arc : original.getPostsetArcs()) {
        // The copied output arcs sometimes get one more than the original weight, which leaves a
        // transition with the same neighbours but a different effect.
        net.createArc(twin, arc->getTargetNode(), random() % 8 == 0 ? arc->getWeight() + 1 : arc->getWeight());
      }
      for (const auto& label : original.getLabels()) {
        twin.addLabel(*label.first, label.second);
      }
      transitions.push_back(&twin);
      break;
    }
    }
  }
  // Half of the nets get labels, at about a quarter of their transitions. Nets without them are
  // needed too, because the literal rule 8 finds nothing as soon as the interface is not empty.
  if (random() % 2 == 0) {
    std::vector<Label*> labels = {&net.createInputLabel("a"), &net.createOutputLabel("b"),
                                  &net.createSynchronizeLabel("c"), &net.createOutputLabel("d")};
    for (Transition* transition : transitions) {
      if (random() % 4 == 0) {
        transition->addLabel(*labels[random() % labels.size()], 1 + random() % 2);
      }
    }
  }
  // One third of the nets keep the final condition they started with, one third get a marking and
  // one third a nested formula, since several rules depend on how far the condition fixes a place.
  switch (random() % 3) {
  case 0:
    break;
  case 1: {
    // A final marking: every place with a fixed count, mostly 0.
    std::set<const formula::Formula*> children;
    // A place draws a count from 0 to 2 one time in four and is required to be empty otherwise, so
    // most counts are 0 and rules that need that find candidates.
    for (Place* place : places) {
      children.insert(new formula::FormulaEqual(*place, random() % 4 == 0 ? random() % 3 : 0, nullptr));
    }
    const formula::Conjunction marking(children, nullptr);
    for (const formula::Formula* child : children) {
      delete child;
    }
    net.getFinalCondition() = marking;
    break;
  }
  default: {
    const std::unique_ptr<formula::Formula> condition(randomCondition(random, places, 2));
    net.getFinalCondition() = *condition;
    break;
  }
  }
}

// The cache against a new one

const char* const setNames[] = {"emptyPresetPlaces",       "emptyPresetTransitions",     "emptyPostsetPlaces",
                                "emptyPostsetTransitions", "singletonPresetPlaces",      "singletonPresetTransitions",
                                "singletonPostsetPlaces",  "singletonPostsetTransitions"};

// Brings the eight containers into one type, sets of Node pointers, so that a single loop can
// compare them by position.
std::vector<std::set<Node*>> sets(const PetriNet::ReductionCache& cache) {
  return {{cache.emptyPresetPlaces_.begin(), cache.emptyPresetPlaces_.end()},
          {cache.emptyPresetTransitions_.begin(), cache.emptyPresetTransitions_.end()},
          {cache.emptyPostsetPlaces_.begin(), cache.emptyPostsetPlaces_.end()},
          {cache.emptyPostsetTransitions_.begin(), cache.emptyPostsetTransitions_.end()},
          {cache.singletonPresetPlaces_.begin(), cache.singletonPresetPlaces_.end()},
          {cache.singletonPresetTransitions_.begin(), cache.singletonPresetTransitions_.end()},
          {cache.singletonPostsetPlaces_.begin(), cache.singletonPostsetPlaces_.end()},
          {cache.singletonPostsetTransitions_.begin(), cache.singletonPostsetTransitions_.end()}};
}

/// Compares the cache with one built now. It never holds a node that does not belong to a set.
/// The identical-places rule files the kept place again while the removed one still has its arcs,
/// so transitions at both can be missing from the one-element sets; no other rule adds such gaps,
/// and later filings may close them. Every place of the net, and nothing else, has an interval.
void checkCache(PetriNet& net, const PetriNet::ReductionCache& cache, std::set<std::pair<int, Node*>>& gaps,
                bool mayOpenGaps, const std::string& context) {
  // The new cache is computed from the net as it is now and serves as the truth for the cache that
  // the rules have kept up to date step by step.
  const PetriNet::ReductionCache fresh(net);
  const std::vector<std::set<Node*>> own = sets(cache);
  const std::vector<std::set<Node*>> expected = sets(fresh);
  std::set<std::pair<int, Node*>> nowMissing;
  for (int i = 0; i < 8; ++i) {
    for (Node* node : own[i]) {
      // In this direction there is no exception: a node filed in a set it does not belong to could
      // make a rule remove the wrong thing.
      EXPECT_EQ(expected[i].count(node), 1u) << context << ": " << setNames[i] << " holds " << node->getName();
    }
    for (Node* node : expected[i]) {
      if (own[i].count(node) == 0) {
        nowMissing.insert({i, node});
        const bool gapSet = i == 5 || i == 7;
        // A missing node is accepted in sets 5 and 7 alone, and there if the rule just run may
        // open gaps or if the same node was already missing from the same set before.
        EXPECT_TRUE(gapSet && (mayOpenGaps || gaps.count({i, node}) != 0))
            << context << ": " << setNames[i] << " misses " << node->getName();
      }
    }
  }
  // The list is replaced rather than extended. A gap that has closed is forgotten, so if it opens
  // again under a rule that may not open gaps, the check fails.
  gaps = nowMissing;
  std::set<Place*> keys;
  for (const auto& entry : cache.intervals_) {
    keys.insert(entry.first);
  }
  EXPECT_EQ(keys, net.getPlaces()) << context << ": intervals";
}

// Literal forms of the partner searches, for comparison with the rules

std::vector<std::string> nameList(const std::vector<Node*>& nodes) {
  std::vector<std::string> names;
  for (const Node* node : nodes) {
    names.push_back(node->getName());
  }
  return names;
}

// Looks at the arcs on both sides. A node without arcs passes, so callers deal with empty
// neighbourhoods themselves.
bool weightsOne(const Node& node) {
  for (const Arc* arc : node.getPresetArcs()) {
    if (arc->getWeight() != 1) {
      return false;
    }
  }
  for (const Arc* arc : node.getPostsetArcs()) {
    if (arc->getWeight() != 1) {
      return false;
    }
  }
  return true;
}

/// The literal forms below visit every set in name order and take the first node of a set by
/// name, as the rules do.
struct ByNodeName {
  // Sets of pointers go by address, which differs between copies of a net; going by name makes a
  // search give the same result on each copy. In a map with this order, two nodes of equal name
  // would be one key.
  bool operator()(const Node* a, const Node* b) const { return a->getName() < b->getName(); }
};

template <typename T> std::vector<T*> byName(const std::set<T*>& nodes) {
  std::vector<T*> ordered(nodes.begin(), nodes.end());
  std::sort(ordered.begin(), ordered.end(), ByNodeName());
  return ordered;
}

// The set must not be empty, as front() of an empty vector is undefined; the callers test for that
// first.
template <typename T> T* firstByName(const std::set<T*>& nodes) { return byName(nodes).front(); }

/// The pairs (removed, kept) that the identical-places rule chooses, by its own search.
std::vector<std::pair<std::string, std::string>> literalIdenticalPlaces(const PetriNet& net) {
  std::set<const Node*> flagged;
  std::map<Place*, Place*, ByNodeName> pairs;
  for (Place* p : byName(net.getPlaces())) {
    // A place is considered if it is not yet part of a pair, holds no token and has only arcs of
    // weight 1.
    if (flagged.count(p) != 0 || p->getTokenCount() != 0 || !weightsOne(*p)) {
      continue;
    }
    const std::set<Node*>* partners = nullptr;
    bool inputSide = true;
    if (!p->getPreset().empty()) {
      // A partner must have the same input transitions, so it is among the outputs of any one of
      // them; looking at the first is enough. A place without inputs uses its first output
      // transition in the same way, and one without arcs is passed over.
      partners = &firstByName(p->getPreset())->getPostset();
    } else if (!p->getPostset().empty()) {
      partners = &firstByName(p->getPostset())->getPreset();
      inputSide = false;
    } else {
      continue;
    }
    for (Node* node : byName(*partners)) {
      auto* q = static_cast<Place*>(node);
      // The cast holds because the neighbours of a transition are places. Without inputs at p, the
      // partner must have none either.
      if (flagged.count(q) != 0 || q == p || (inputSide ? q->getPreset() != p->getPreset() : !q->getPreset().empty()) ||
          q->getPostset() != p->getPostset() || q->getTokenCount() != 0 || !weightsOne(*q)) {
        continue;
      }
      pairs[p] = q;
      // Both places are flagged, so none is in two pairs of one run. Of three identical places a,
      // b and c, a goes in favour of b, and c is left without a partner until the rule runs again.
      flagged.insert(p);
      flagged.insert(q);
      break;
    }
  }
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& pair : pairs) {
    result.emplace_back(pair.first->getName(), pair.second->getName());
  }
  return result;
}

std::vector<std::pair<std::string, std::string>> literalIdenticalTransitions(const PetriNet& net) {
  // Unlike the places, a transition that stays may be the partner of several others. With t1, t2
  // and t3 identical, t1 goes for t2, t2 is skipped because it stays, and t3 goes for t2 as well,
  // so one run removes two.
  std::set<const Node*> stay;
  std::set<const Node*> go;
  std::map<Transition*, Transition*, ByNodeName> pairs;
  for (Transition* t : byName(net.getTransitions())) {
    if (stay.count(t) != 0 || !weightsOne(*t)) {
      continue;
    }
    const std::set<Node*>* partners = nullptr;
    bool inputSide = true;
    if (!t->getPreset().empty()) {
      partners = &firstByName(t->getPreset())->getPostset();
    } else if (!t->getPostset().empty()) {
      partners = &firstByName(t->getPostset())->getPreset();
      inputSide = false;
    } else {
      continue;
    }
    for (Node* node : byName(*partners)) {
      auto* u = static_cast<Transition*>(node);
      // Labels must agree as well as arcs, since transitions that differ in their labels behave
      // differently at the interface.
      if (go.count(u) != 0 || u == t || (inputSide ? u->getPreset() != t->getPreset() : !u->getPreset().empty()) ||
          u->getPostset() != t->getPostset() || u->getLabels() != t->getLabels() || !weightsOne(*u)) {
        continue;
      }
      pairs[t] = u;
      stay.insert(u);
      go.insert(t);
      break;
    }
  }
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& pair : pairs) {
    result.emplace_back(pair.first->getName(), pair.second->getName());
  }
  return result;
}

std::vector<std::pair<std::string, std::string>> literalRule3p(PetriNet& net) {
  PetriNet::ReductionCache cache(net);
  const bool conditionTrue = net.getFinalCondition() == true;
  // A place is fixed if its interval has one value, that is, if the lower and the upper bound
  // agree.
  auto fixed = [&cache](Place* p) { return cache.intervals_[p].getLower() == cache.intervals_[p].getUpper(); };
  std::set<const Node*> visited;
  std::map<Place*, Place*, ByNodeName> removal;
  for (Place* p : byName(net.getPlaces())) {
    if (visited.count(p) != 0 || !fixed(p)) {
      continue;
    }
    const std::set<Node*>* neighbours = nullptr;
    if (!p->getPreset().empty()) {
      neighbours = &firstByName(p->getPreset())->getPostset();
    } else if (!p->getPostset().empty()) {
      neighbours = &firstByName(p->getPostset())->getPreset();
    }
    std::set<Place*, ByNodeName> group;
    // An isolated place has no neighbours to search, so its group stays at the place itself and
    // nothing is removed.
    if (neighbours != nullptr) {
      for (Node* node : byName(*neighbours)) {
        auto* q = static_cast<Place*>(node);
        if (!p->isParallel(*q)) {
          // Neighbours turned down here are marked as visited like those in the group, so the
          // outer loop does not start from them later.
          visited.insert(q);
        } else if (conditionTrue || fixed(q)) {
          group.insert(q);
        } else {
          visited.insert(q);
        }
      }
    }
    // The member with the fewest tokens is the one that stays. The strict comparison lets p win a
    // tie.
    Place* s = p;
    for (Place* q : group) {
      if (q->getTokenCount() < s->getTokenCount()) {
        s = q;
      }
      visited.insert(q);
    }
    group.insert(p);
    for (Place* r : group) {
      // A place may go if its required count lies as far above that of s as its tokens do. With s
      // at 0 tokens and bound 1, a place with 2 tokens and bound 3 goes, as 3-1 equals 2-0. The
      // casts keep the subtraction signed.
      if (r != s && cache.intervals_[r].getLower() - cache.intervals_[s].getLower() ==
                        static_cast<int>(r->getTokenCount()) - static_cast<int>(s->getTokenCount())) {
        removal[r] = s;
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& pair : removal) {
    result.emplace_back(pair.first->getName(), pair.second->getName());
  }
  return result;
}

std::vector<std::pair<std::string, std::string>> literalRule3t(const PetriNet& net) {
  std::set<const Node*> seen;
  std::map<Transition*, Transition*, ByNodeName> removal;
  for (Transition* t : byName(net.getTransitions())) {
    // A transition already marked for removal does not start a search, so it cannot become the one
    // that stays for another.
    if (seen.count(t) != 0) {
      continue;
    }
    const std::set<Node*>* neighbours = nullptr;
    if (!t->getPreset().empty()) {
      neighbours = &firstByName(t->getPreset())->getPostset();
    } else if (!t->getPostset().empty()) {
      neighbours = &firstByName(t->getPostset())->getPreset();
    } else {
      continue;
    }
    for (Node* node : byName(*neighbours)) {
      // Here the transition that starts the search stays and its parallel neighbours go, all in
      // one step; the identical-transitions rule above removes the one that starts.
      if (t->isParallel(*node)) {
        seen.insert(node);
        removal[static_cast<Transition*>(node)] = t;
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& pair : removal) {
    result.emplace_back(pair.first->getName(), pair.second->getName());
  }
  return result;
}

std::vector<std::pair<std::string, std::string>> literalRule4(PetriNet& net) {
  PetriNet::ReductionCache cache(net);
  const bool conditionTrue = net.getFinalCondition() == true;
  std::vector<Place*> members;
  // Candidates have exactly one output transition and at least one input. The first makes the
  // access to the first postset arc below valid.
  for (Place* q : byName(util::setDifference(cache.singletonPostsetPlaces_, cache.emptyPresetPlaces_))) {
    // Unless the condition is true, the place must be required to be empty at the end, because
    // merging two places loses which of them held a token.
    if ((*q->getPostsetArcs().begin())->getWeight() == 1 &&
        (conditionTrue || (cache.intervals_[q].getLower() == 0 && cache.intervals_[q].getUpper() == 0))) {
      members.push_back(q);
    }
  }
  std::set<Place*> used;
  std::map<Place*, Place*, ByNodeName> pairs;
  for (std::size_t i = 0; i < members.size(); ++i) {
    Place* c = members[i];
    if (used.count(c) != 0) {
      continue;
    }
    // The earlier place by name stays and can take in several later ones. Each place taken in is
    // marked, so it does not go on to collect others itself.
    for (std::size_t j = i + 1; j < members.size(); ++j) {
      Place* q = members[j];
      auto* t1 = static_cast<Transition*>(*c->getPostset().begin());
      auto* t2 = static_cast<Transition*>(*q->getPostset().begin());
      // The two places must feed different transitions; a shared one could not be merged with
      // itself.
      if (t1 != t2 && net.reduce_isEqual(t1, t2, c, q)) {
        used.insert(q);
        pairs[c] = q;
      }
    }
  }
  std::vector<std::pair<std::string, std::string>> result;
  for (const auto& pair : pairs) {
    result.emplace_back(pair.first->getName(), pair.second->getName());
  }
  return result;
}

std::vector<std::string> literalRule7(const PetriNet& net) {
  std::vector<Node*> accepted;
  for (Place* p : byName(net.getPlaces())) {
    // A place without arcs passes this test, as both sets are empty, and the loop below has
    // nothing to reject, so isolated places are accepted too.
    if (p->getPreset() != p->getPostset()) {
      continue;
    }
    bool ok = true;
    for (const Arc* arc : p->getPresetArcs()) {
      const Arc* back = net.findArc(*p, arc->getSourceNode());
      // Each loop must give back as much as it takes, and the tokens must cover it from the start.
      // A loop of weight 2 on a place with one token is therefore turned down. The null test has
      // to come before the weights.
      ok = ok && back != nullptr && back->getWeight() == arc->getWeight() && p->getTokenCount() >= back->getWeight();
    }
    if (ok) {
      accepted.push_back(p);
    }
  }
  return nameList(accepted);
}

std::vector<std::string> literalRule8(PetriNet& net) {
  std::vector<Node*> removal;
  // With an interface the rule does nothing, as a transition without effect on the places could
  // still matter to a partner.
  if (!net.getInterface().isEmpty()) {
    return {};
  }
  std::set<const Node*> stay;
  std::set<Node*> chosen;
  for (Transition* t : byName(net.getTransitions())) {
    if (stay.count(t) != 0 || t->getPreset() != t->getPostset()) {
      continue;
    }
    bool mirrored = true;
    for (const Arc* arc : t->getPresetArcs()) {
      const Arc* back = net.findArc(*t, arc->getSourceNode());
      mirrored = mirrored && back != nullptr && back->getWeight() == arc->getWeight();
    }
    // An empty preset is ruled out as well, because the next search starts from the first input
    // place.
    if (!mirrored || t->getPreset().empty()) {
      continue;
    }
    for (Node* u : byName(firstByName(t->getPreset())->getPostset())) {
      if (u == t) {
        continue;
      }
      bool covers = true;
      for (const Arc* arc : t->getPresetArcs()) {
        const Arc* other = net.findArc(arc->getSourceNode(), *u);
        // u needs at least what t needs from each input place, so whenever u can fire, so can t.
        // With t looping on p at weight 1 and u taking 2 from p, t is removed.
        covers = covers && other != nullptr && other->getWeight() >= arc->getWeight();
      }
      if (covers) {
        chosen.insert(t);
        // u is barred from removal from here on, so two equal loops do not both go on account of
        // each other.
        stay.insert(u);
        break;
      }
    }
  }
  return nameList({chosen.begin(), chosen.end()});
}

/// The dead-node rule by its sweeps, each testing every place.
unsigned int literalDeadNodes(PetriNet& net) {
  // Counts places and transitions together, the same total that the rule is expected to return.
  unsigned int removed = 0;
  while (true) {
    std::set<Place*> dead;
    std::set<Transition*> deadTransitions;
    // A place is dead if each transition that feeds it also takes from it, and each of these takes
    // more than it holds. With one token and a single loop taking 2, nothing can ever change the
    // count. A place without arcs is dead too.
    for (Place* p : net.getPlaces()) {
      bool isDead = true;
      for (Node* t : p->getPreset()) {
        isDead = isDead && p->getPostset().count(t) != 0;
      }
      for (const Arc* arc : p->getPostsetArcs()) {
        isDead = isDead && arc->getWeight() > p->getTokenCount();
      }
      if (isDead) {
        dead.insert(p);
        for (Node* t : p->getPostset()) {
          // Whatever takes from a dead place can never fire. The set makes sure that a transition
          // at two dead places is deleted and counted once.
          deadTransitions.insert(static_cast<Transition*>(t));
        }
      }
    }
    // Each further sweep deletes at least one place, so the loop ends. Another sweep is needed
    // because a deleted transition may have been the last to feed some other place.
    if (dead.empty()) {
      return removed;
    }
    const std::set<const Place*> mentioned = net.getFinalCondition().concerningPlaces();
    for (Place* p : dead) {
      if (mentioned.count(p) != 0) {
        // The count of the place is put into the condition before the place is deleted; afterwards
        // the condition would refer to a place that is gone.
        net.getFinalCondition().evaluatePlace(*p);
      }
      net.deletePlace(*p);
      ++removed;
    }
    for (Transition* t : deadTransitions) {
      net.deleteTransition(*t);
      ++removed;
    }
  }
}

// Runs one rule on a cache made for this call. The pointer in the net is cleared before the
// return, since the cache is a local object and dies here.
unsigned int runRule(PetriNet& net, Rule rule) {
  PetriNet::ReductionCache cache(net);
  cacheOf(net) = &cache;
  const unsigned int result = (net.*rule)();
  cacheOf(net) = nullptr;
  return result;
}

// The parameter is the seed of the random generator, so a failing case can be repeated by its
// number.
class RandomNets : public ::testing::TestWithParam<int> {};

TEST_P(RandomNets, PartnerSearchesChooseAsTheirLiteralForms) {
  // The generator lives across the rounds, so the 40 nets of one seed differ from each other.
  std::mt19937 random(static_cast<unsigned int>(GetParam()));
  for (int round = 0; round < 40; ++round) {
    PetriNet original;
    randomNet(original, random);
    // The dump is taken before any rule runs, so a failure message shows the net that led to it.
    const std::string context = netDump(original);

    {
      PetriNet net(original);
      PetriNet expected(original);
      // The pairs must be found before the rule changes the net. They are kept as names, because
      // the nodes have to be found again in the other copy, where they are different objects.
      const auto pairs = literalIdenticalPlaces(net);
      EXPECT_EQ(runRule(net, &PetriNet::reduce_identical_places), pairs.size()) << context;
      for (const auto& pair : pairs) {
        Place& removed = *expected.findPlace(pair.first);
        Place& kept = *expected.findPlace(pair.second);
        // History and final condition move to the kept place while the other still exists; the
        // deletion has to come last.
        kept.mergeNameHistory(removed);
        expected.getFinalCondition().replacePlace(removed, kept);
        expected.deletePlace(removed);
      }
      EXPECT_EQ(netDump(net), netDump(expected)) << "identical places\n" << context;
    }
    {
      PetriNet net(original);
      PetriNet expected(original);
      const auto pairs = literalIdenticalTransitions(net);
      EXPECT_EQ(runRule(net, &PetriNet::reduce_identical_transitions), pairs.size()) << context;
      for (const auto& pair : pairs) {
        expected.findTransition(pair.second)->mergeNameHistory(*expected.findTransition(pair.first));
        expected.deleteTransition(*expected.findTransition(pair.first));
      }
      EXPECT_EQ(netDump(net), netDump(expected)) << "identical transitions\n" << context;
    }
    {
      PetriNet net(original);
      PetriNet expected(original);
      const auto pairs = literalRule3p(net);
      EXPECT_EQ(runRule(net, &PetriNet::reduce_rule_3p), pairs.size()) << context;
      for (const auto& pair : pairs) {
        expected.findPlace(pair.second)->mergeNameHistory(*expected.findPlace(pair.first));
        expected.deletePlace(*expected.findPlace(pair.first));
      }
      EXPECT_EQ(netDump(net), netDump(expected)) << "3p\n" << context;
    }
    {
      PetriNet net(original);
      PetriNet expected(original);
      const auto pairs = literalRule3t(net);
      EXPECT_EQ(runRule(net, &PetriNet::reduce_rule_3t), pairs.size()) << context;
      for (const auto& pair : pairs) {
        expected.findTransition(pair.second)->mergeNameHistory(*expected.findTransition(pair.first));
        expected.deleteTransition(*expected.findTransition(pair.first));
      }
      EXPECT_EQ(netDump(net), netDump(expected)) << "3t\n" << context;
    }
    {
      PetriNet net(original);
      PetriNet expected(original);
      const auto pairs = literalRule4(net);
      EXPECT_EQ(runRule(net, &PetriNet::reduce_rule_4), pairs.size()) << context;
      for (const auto& pair : pairs) {
        Place& c = *expected.findPlace(pair.first);
        Place& q = *expected.findPlace(pair.second);
        const std::set<Arc*> incoming = q.getPresetArcs();
        for (const Arc* arc : incoming) {
          unsigned int weight = arc->getWeight();
          if (Arc* existing = expected.findArc(arc->getSourceNode(), c)) {
            // Arcs from the same transition are added up: with weight 1 to c and 2 to q, a single
            // arc of weight 3 to c replaces them.
            weight += existing->getWeight();
            expected.deleteArc(*existing);
          }
          expected.createArc(arc->getSourceNode(), c, weight);
        }
        c.setTokenCount(c.getTokenCount() + q.getTokenCount());
        c.mergeNameHistory(q);
        // Both transitions are looked up through the places, so this has to happen before t2 and q
        // are deleted.
        auto& t1 = static_cast<Transition&>(**c.getPostset().begin());
        auto& t2 = static_cast<Transition&>(**q.getPostset().begin());
        t1.mergeNameHistory(t2);
        expected.deleteTransition(t2);
        expected.deletePlace(q);
      }
      EXPECT_EQ(netDump(net), netDump(expected)) << "4\n" << context;
    }
    {
      PetriNet net(original);
      const std::vector<std::string> places = literalRule7(net);
      EXPECT_EQ(runRule(net, &PetriNet::reduce_rule_7), places.size()) << context;
      // For rule 7 the check is on the number of removed places and on their names, not on the
      // dump of the whole net.
      for (const std::string& name : places) {
        EXPECT_EQ(net.findPlace(name), nullptr) << "7\n" << context;
      }
    }
    {
      PetriNet net(original);
      PetriNet expected(original);
      const std::vector<std::string> removal = literalRule8(net);
      EXPECT_EQ(runRule(net, &PetriNet::reduce_rule_8), removal.size()) << context;
      for (const std::string& name : removal) {
        expected.deleteTransition(*expected.findTransition(name));
      }
      EXPECT_EQ(netDump(net), netDump(expected)) << "8\n" << context;
    }
    {
      PetriNet net(original);
      PetriNet expected(original);
      // Each side works on its own copy, so the order in which the two calls are evaluated does
      // not matter.
      EXPECT_EQ(runRule(net, &PetriNet::reduce_dead_nodes), literalDeadNodes(expected)) << context;
      EXPECT_EQ(netDump(net), netDump(expected)) << "dead nodes\n" << context;
    }
  }
}

TEST_P(RandomNets, EveryRuleKeepsTheNetAndTheCacheSound) {
  // The offset gives this test seeds of its own, so it sees other nets than the tests next to it.
  std::mt19937 random(static_cast<unsigned int>(GetParam()) + 1000u);
  for (int round = 0; round < 40; ++round) {
    PetriNet net;
    randomNet(net, random);
    const std::string context = netDump(net);
    // Checked before any rule runs, so a net that was built badly is not blamed on a rule.
    ASSERT_TRUE(netInvariantsHold(net)) << context;
    PetriNet viaReduce(net);

    // One cache serves all the rules below, so each depends on the updates that those before it
    // have made.
    PetriNet::ReductionCache cache(net);
    cacheOf(net) = &cache;
    // Carries the accepted gaps from one check to the next, over all passes for this net.
    std::set<std::pair<int, Node*>> gaps;
    unsigned int passes = 0;
    bool changed = true;
    // The limit of 200 passes keeps two rules that undo each other from hanging the test; reaching
    // it is reported after the loop.
    while (changed && passes < 200) {
      changed = false;
      for (const NamedRule& rule : driverRules()) {
        if ((net.*rule.rule)() != 0) {
          changed = true;
        }
        const std::string where = std::string(rule.name) + " in pass " + std::to_string(passes + 1) + "\n" + context;
        ASSERT_TRUE(netInvariantsHold(net)) << where;
        // The identical-places rule is the one entry of the table for which new gaps are allowed.
        checkCache(net, cache, gaps, rule.rule == &PetriNet::reduce_identical_places, where);
      }
      ++passes;
    }
    cacheOf(net) = nullptr;
    EXPECT_LT(passes, 200u) << context;

    // The copy lies elsewhere in memory, so the driver may choose other candidates on it.
    const unsigned int all = 0x3fff4;
    // At least 1 is expected even if nothing can be reduced, because the pass that finds nothing
    // counts too.
    EXPECT_GE(viaReduce.reduce(all), 1u) << context;
    // reduce must not leave the net pointing to a cache after it returns.
    EXPECT_EQ(cacheOf(viaReduce), nullptr);
    EXPECT_TRUE(netInvariantsHold(viaReduce)) << context;
  }
}

TEST_P(RandomNets, EachRuleAloneReducesAsUnderTheWholeCache) {
  // reduce keeps only what the chosen rules read; each rule must do there what it does under the
  // cache that keeps everything.
  std::mt19937 random(static_cast<unsigned int>(GetParam()) + 3000u);
  for (int round = 0; round < 40; ++round) {
    PetriNet original;
    randomNet(original, random);
    const std::string context = netDump(original);
    for (const NamedRule& rule : driverRules()) {
      PetriNet alone(original);
      const unsigned int passes = alone.reduce(rule.bit);
      PetriNet whole(original);
      PetriNet::ReductionCache cache(whole);
      cacheOf(whole) = &cache;
      // Starts at 1 to count the last pass, which removes nothing: two passes with changes and one
      // without make 3, the number that reduce must return.
      unsigned int wholePasses = 1;
      while ((whole.*rule.rule)() != 0) {
        ++wholePasses;
      }
      cacheOf(whole) = nullptr;
      EXPECT_EQ(passes, wholePasses) << rule.name << "\n" << context;
      // Equal pass counts alone could hide a different choice of nodes, so the resulting nets are
      // compared too.
      EXPECT_EQ(netDump(alone), netDump(whole)) << rule.name << "\n" << context;
    }
  }
}

TEST_P(RandomNets, RulesOutsideTheDriverKeepTheNetSound) {
  std::mt19937 random(static_cast<unsigned int>(GetParam()) + 2000u);
  for (int round = 0; round < 40; ++round) {
    PetriNet net;
    randomNet(net, random);
    const std::string context = netDump(net);
    unsigned int removed = 1;
    while (removed != 0) {
      removed = net.reduce_unused_status_places();
      ASSERT_TRUE(netInvariantsHold(net)) << context;
      // The two results are added, so the loop ends once neither rule finds anything in the same
      // round; one rule can give the other new work.
      removed += net.reduce_suspicious_transitions();
      ASSERT_TRUE(netInvariantsHold(net)) << context;
    }
    // Both rules are asked once more, to confirm that the net has really come to rest.
    EXPECT_EQ(net.reduce_unused_status_places(), 0u);
    EXPECT_EQ(net.reduce_suspicious_transitions(), 0u);
  }
}

// The end of the range is excluded, so the seeds are 1 to 25; with 40 rounds each, every test sees
// 1000 nets.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomNets, ::testing::Range(1, 26));

} // namespace
