#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "petrinet.h"
#include "state.h"

namespace vondrel {

class Automaton;
class MarkingRows;
class PetriNet;
class Place;
class Transition;

namespace util {
class Output;
}

namespace parser {
namespace sa {
class Parser;
}
} // namespace parser

namespace io {
namespace __sa {
std::ostream& output(std::ostream& stream, const Automaton& automaton);
}
namespace __stat {
std::ostream& output(std::ostream& stream, const Automaton& automaton);
}
namespace __dot {
std::ostream& output(std::ostream& stream, const Automaton& automaton);
}
} // namespace io

/// A service automaton: states and edges in creation order, the names of its input, output and
/// synchronous labels and, when it was built from a net, the private copy of that net whose places
/// its states' markings count. It owns all of them.
class Automaton {
  friend std::ostream& io::__sa::output(std::ostream& stream, const Automaton& automaton);
  friend std::ostream& io::__stat::output(std::ostream& stream, const Automaton& automaton);
  friend std::ostream& io::__dot::output(std::ostream& stream, const Automaton& automaton);
  /// The reader knows which state numbers are new and adds their states without a look-up.
  friend class parser::sa::Parser;

public:
  /// An empty automaton with counter 0.
  Automaton();
  /// The automaton of the reachable markings of the net, explored on a normalized private copy;
  /// the net itself is only read.
  explicit Automaton(PetriNet& net);
  /// A deep copy: label sets, counter, net copy, states (with markings on the new net's places)
  /// and edges in the same orders.
  Automaton(const Automaton& automaton);
  /// Deletes the net copy, the edges and the states.
  virtual ~Automaton();
  /// Replaces everything by a copy of the other automaton; self-assignment changes nothing, and a
  /// failed copy leaves this automaton as it was.
  Automaton& operator=(const Automaton& automaton);
  /// Takes over the other automaton's contents, which leaves it empty.
  Automaton(Automaton&& automaton) noexcept;
  /// Takes over the other automaton's contents; this automaton's former contents are deleted.
  Automaton& operator=(Automaton&& automaton) noexcept;

  const std::set<std::string>& getInputLabels() const;
  const std::set<std::string>& getOutputLabels() const;
  const std::set<std::string>& getSynchronousLabels() const;
  void addInputLabel(const std::string& name);
  void addOutputLabel(const std::string& name);
  void addSynchronousLabel(const std::string& name);
  /// Replaces the synchronous label names by a copy of the set.
  void setSynchronousLabels(const std::set<std::string>& labels);

  /// The first state with that number, or null.
  State* findState(unsigned name) const;
  /// The first state with that number, or a new state with it (the counter is not used).
  State& createState(unsigned name);
  /// A new state numbered from the counter.
  State& createState();
  /// A new state numbered from the counter that owns the marking.
  State& createState(Marking& marking);
  /// Removes and deletes a state without neighbours; the last state takes its place.
  void deleteState(State& state);
  /// The states whose initial flag is set.
  std::set<State*> getInitialStates() const;
  /// The states whose final flag is set.
  std::set<State*> getFinalStates() const;

  /// A new edge; its label is filed in the label set of its type (none for silent edges).
  Edge& createEdge(State& source, State& destination, const std::string& label, Edge::Type type);
  /// A new silent edge with the empty label.
  Edge& createEdge(State& source, State& destination);

  /// An open net that behaves like the automaton: one place per state and one transition per
  /// edge, the label names as interface and the final states as final markings.
  PetriNet toStateMachine() const;

  /// Writes the automaton as the state-graph text of the synthesis programs (the petrify header
  /// for PetriNet::PETRIFY, else the genet header) and flushes it. The text names labels by their
  /// index in the vector: a text found there keeps its index, new texts and one "FINAL" label per
  /// final state are appended.
  void printToTransitionGraph(std::vector<std::string>& labels, util::Output& out,
                              PetriNet::AutomatonConverter converter) const;

private:
  class FinalTest;
  class Search;

  /// Explores the reachable markings from the state, depth first, in transition order.
  void dfs(State& state);
  /// Deletes the net copy, the edges, the states and the exploration tables.
  void release();
  /// Deletes the tables that only the exploration uses.
  void releaseTables();
  void swap(Automaton& automaton) noexcept;
  /// Adds the state, also to the index by number once that is built.
  State& appendState(std::unique_ptr<State> state);
  /// A copy of a state of the other automaton for this one: on this automaton's marking rows when
  /// the state's marking is still a row of the other's, else with a marking of its own.
  State* copyState(const State& state, const Automaton& automaton,
                   std::map<const Place*, const Place*>& placeMap) const;
  Edge& appendEdge(State& source, State& destination, const std::string& label, Edge::Type type);
  /// Enters the label into the label set of the type.
  void fileLabel(const std::string& label, Edge::Type type);

  std::vector<State*> states_;
  std::vector<Edge*> edges_;
  std::set<std::string> inputLabels_;
  std::set<std::string> outputLabels_;
  std::set<std::string> synchronousLabels_;
  std::map<Transition*, std::string>* transitionLabels_;
  std::map<Transition*, Edge::Type>* edgeTypes_;
  std::map<const Place*, unsigned>* weights_;
  PetriNet* net_;
  std::vector<std::set<State*>>* hashTable_;
  unsigned counter_;

  /// The token counts of the explored states' markings, which the states build on demand.
  std::unique_ptr<MarkingRows> markingRows_;

  /// Hashes state numbers with a key drawn per process, so that no input's numbers share buckets.
  struct NumberHash {
    std::size_t operator()(unsigned number) const;
  };
  /// The states by number, built by the first look-up by number and kept current afterwards.
  mutable std::unordered_multimap<unsigned, State*, NumberHash> statesByName_;
  mutable bool indexed_ = false;
};

} // namespace vondrel
