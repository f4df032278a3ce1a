#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace vondrel {

class PetriNet;
class Arc;
class Label;

namespace util {
class ComponentObserver;
}

/// Common base of places and transitions: the owning net, the name history and the arcs.
class Node {
  friend class util::ComponentObserver;
  friend class PetriNet;

public:
  virtual ~Node();

  PetriNet& getPetriNet() const;
  const std::set<Node*>& getPreset() const;
  const std::set<Node*>& getPostset() const;
  const std::set<Arc*>& getPresetArcs() const;
  const std::set<Arc*>& getPostsetArcs() const;

  /// The current name: the front of the name history.
  std::string getName() const;
  /// A copy of the whole name history, the current name first.
  std::deque<std::string> getNameHistory() const;

  /// Puts a new name in front of the history and files the node under it.
  void setName(const std::string& name);
  /// Appends the other node's whole history behind this node's.
  void mergeNameHistory(const Node& other);
  /// Puts the prefix before every entry of the history.
  void prefixNameHistory(const std::string& prefix);

  /// Whether the other node has the same neighbours with the same weights (and labels).
  bool isParallel(const Node& other) const;
  /// Copies one side of the other node's arcs onto this node.
  void mergeArcs(const Node& other, bool addWeights, bool postset);
  /// Takes over the other node's history and arcs and deletes the other node.
  void merge(Node& other, bool addWeights);

  /// The current name without a copy (for sorting and indexing).
  const std::string& currentName() const { return name_; }

protected:
  Node(PetriNet& net, util::ComponentObserver& observer, const std::string& name);
  Node(PetriNet& net, util::ComponentObserver& observer, const Node& other, const std::string& prefix);

  // Pointers rather than references, so that a net can hand its nodes over to another net.
  PetriNet* net_;
  util::ComponentObserver* observer_;
  /// The name history: the current name, then the former names, the latest first. Most nodes
  /// keep one name, so it is held apart and the vector allocates nothing for them.
  std::string name_;
  std::vector<std::string> formerNames_;
  std::set<Node*> preset_;
  std::set<Arc*> presetArcs_;
  std::set<Node*> postset_;
  std::set<Arc*> postsetArcs_;
};

/// A place: initial token count, capacity (0 for none) and two marks.
class Place : public Node {
public:
  Place(PetriNet& net, util::ComponentObserver& observer, const std::string& name, unsigned tokens,
        unsigned capacity);
  Place(PetriNet& net, util::ComponentObserver& observer, const Place& other, const std::string& prefix);
  ~Place() override;

  unsigned getTokenCount() const;
  void setTokenCount(unsigned tokens);
  unsigned getCapacity() const;
  bool wasInterface() const;
  void setWasInterface(bool wasInterface);
  int getMaxOccurrence() const;
  void setMaxOccurrence(int maxOccurrence);

  /// Joins the other place into this one (flags, larger capacity and tokens, arcs).
  void merge(Place& other, bool addWeights);

private:
  unsigned tokens_;
  unsigned capacity_;
  bool wasInterface_;
  int maxOccurrence_;
};

/// A transition: its type derived from its labels, a cost, roles and labels with multiplicities.
class Transition : public Node {
public:
  enum Type { INTERNAL = 0, INPUT = 1, OUTPUT = 2, INOUT = 3 };

  Transition(PetriNet& net, util::ComponentObserver& observer, const std::string& name);
  Transition(PetriNet& net, util::ComponentObserver& observer, const Transition& other,
             const std::string& prefix);
  ~Transition() override;

  Type getType() const;
  void setType(Type type);
  int getCost() const;
  void setCost(int cost);
  const std::set<std::string>& getRoles() const;
  const std::map<Label*, unsigned>& getLabels() const;

  /// Adds the multiplicity to the label's entry and raises the type.
  void addLabel(Label& label, unsigned multiplicity);
  /// Erases the label's entry and the transition from the label's transitions; the type is not
  /// updated.
  void removeLabel(const Label& label);
  /// Raises the type for one added label.
  void updateType(const Label& label);
  /// Recomputes the type from all labels.
  void updateType();

  bool isComplementType(Type type) const;
  bool isNormal() const;
  bool isSynchronized() const;
  std::set<Label*> getInputLabels() const;
  std::set<Label*> getOutputLabels() const;
  std::set<Label*> getSynchronousLabels() const;
  std::set<std::string> getSynchronousLabelNames() const;
  bool equalLabels(const Transition& other) const;

  void addRole(const std::string& role);
  void addRoles(const std::set<std::string>& roles);

  /// Joins the other transition into this one (labels, arcs with added weights).
  void merge(Transition& other);

private:
  std::set<Label*> getLabelsOfType(int type) const;
  /// Adds the multiplicity to the label's entry and the transition to the label's transitions.
  void carry(Label& label, unsigned multiplicity);

  Type type_;
  int cost_;
  std::set<std::string> roles_;
  std::map<Label*, unsigned> labels_;
};

/// An arc between a place and a transition with an unsigned weight.
class Arc {
  friend class util::ComponentObserver;
  friend class PetriNet;

public:
  Arc(PetriNet& net, util::ComponentObserver& observer, Node& source, Node& target, unsigned weight);
  Arc(PetriNet& net, util::ComponentObserver& observer, const Arc& other, Node& source, Node& target);
  /// Copies an arc of another net, finding both ends in this net by name.
  Arc(PetriNet& net, util::ComponentObserver& observer, const Arc& other);
  virtual ~Arc();

  PetriNet& getPetriNet() const;
  Node& getSourceNode() const;
  Node& getTargetNode() const;
  unsigned getWeight() const;
  void setWeight(unsigned weight);

  /// The end that is a place, or null.
  Place* getPlace() const;
  /// The end that is a transition, or null.
  Transition* getTransition() const;

  /// Adds the other arc's weight to this arc's.
  void merge(Arc& other);
  /// Turns the arc around.
  void mirror();

private:
  PetriNet* net_;
  util::ComponentObserver* observer_;
  Node* source_;
  Node* target_;
  unsigned weight_;
};

} // namespace vondrel
