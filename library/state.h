#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace vondrel {

class Automaton;
class Edge;
class Marking;
class MarkingRows;
class PetriNet;
class Place;

/// A state of a service automaton: its number, its neighbours and outgoing edges, two flags and,
/// for a state of an explored net, the marking it stands for and a hash value of that marking.
class State {
  friend class Automaton;

public:
  /// A state numbered from the counter (which goes up by one) that owns the marking and is hashed
  /// with the weights.
  State(Marking& marking, std::map<const Place*, unsigned>* weights, unsigned& counter);
  /// A state with the given number, no marking and hash value 0.
  explicit State(unsigned name);
  /// A state numbered from the counter (which goes up by one), no marking and hash value 0.
  explicit State(unsigned* counter);
  /// A copy with the same number, neighbours, flags and hash value, a copy of the marking and no
  /// outgoing edges.
  State(const State& state);
  /// A copy for another net: number, flags and hash value, the marking carried over to the net's
  /// places through the map, no neighbours and no edges.
  State(const State& state, PetriNet* net, std::map<const Place*, const Place*>* placeMap);
  /// Deletes the owned marking; neighbours and edges are not touched.
  ~State();

  State& operator=(const State&) = delete;

  /// The state's number.
  unsigned getName() const;
  const std::set<State*>& getPreset() const;
  const std::set<State*>& getPostset() const;
  const std::set<Edge*>& getPostsetEdges() const;
  bool isFinal() const;
  bool isInitial() const;
  void setFinal();
  void setInitial();
  /// The marking the state stands for, or null; the state keeps it. A state of an explored net
  /// builds it from its row of token counts on the first call.
  Marking* getMarking() const;
  unsigned getHashValue() const;
  /// The number of places of the marking, 0 without marking.
  unsigned size() const;

  /// States with markings are equal when their markings are; states without markings when their
  /// numbers are; a state with a marking never equals one without.
  bool operator==(const State& other) const;

  /// Sets the hash value from the token counts weighted by the table (missing weights count 0 and
  /// are entered with 0); a state without marking keeps its value.
  void setHashValue(std::map<const Place*, unsigned>* weights);

  void addPostEdge(Edge& edge);
  void addPostState(State& state);
  void addPreState(State& state);

private:
  /// A state whose marking is the row, with a number and a hash value computed beforehand.
  State(const MarkingRows& rows, std::uint32_t row, unsigned name, unsigned hashValue);

  /// Whether the state stands for a marking, built or still a row.
  bool hasMarking() const;
  /// Calls visit(place, count) for every entry of the marking, in place-pointer order.
  template <typename Visit> void forEachEntry(Visit visit) const;

  unsigned name_;
  std::set<State*> preset_;
  std::set<State*> postset_;
  std::set<Edge*> postsetEdges_;
  bool final_;
  bool initial_;
  /// Built from the row on demand; owned.
  mutable Marking* marking_;
  unsigned hashValue_;
  /// The row of the marking while the marking is not built; rows_ is null otherwise.
  std::uint32_t row_;
  mutable const MarkingRows* rows_;
};

/// A labelled, typed step of a service automaton from one state to another.
class Edge {
public:
  enum Type { INPUT = 0, OUTPUT = 1, TAU = 2, SYNCHRONOUS = 3 };

  /// Stores the values and links the states: the destination becomes a successor of the source,
  /// the source a predecessor of the destination, and the edge an outgoing edge of the source.
  Edge(State& source, State& destination, const std::string& label, Type type);
  /// Leaves the states' neighbours and edges as they are.
  virtual ~Edge();

  Edge(const Edge&) = delete;
  Edge& operator=(const Edge&) = delete;

  const std::string& getLabel() const;
  State& getSource() const;
  State& getDestination() const;
  Type getType() const;

private:
  std::string label_;
  State& source_;
  State& destination_;
  Type type_;
};

} // namespace vondrel
