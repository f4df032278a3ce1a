#pragma once

#include <array>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vondrel {

class PetriNet;
class Transition;
class Place;
class Port;

/// An interface label: its name, its type, its port and the transitions that carry it.
class Label {
  friend class PetriNet;
  friend class Port;
  friend class Transition;

public:
  enum Type { INPUT = 0, OUTPUT = 1, SYNCHRONOUS = 2 };

  Label(PetriNet& net, Port& port, const std::string& name, Type type);
  /// Detaches the label from every transition that carries it.
  virtual ~Label();

  const std::string& getName() const;
  Type getType() const;
  const std::set<Transition*>& getTransitions() const;
  PetriNet& getPetriNet() const;
  Port& getPort() const;

  /// Makes the transition carry the label, with multiplicity 0 when it did not carry it yet
  /// (Transition::addLabel with 0); no effect when it carries the label already.
  void addTransition(Transition& transition);
  /// Makes the transition no longer carry the label (Transition::removeLabel).
  void removeTransition(Transition& transition);
  /// Swaps input and output; a synchronous label stays.
  void mirror();
  void prefix(const std::string& prefix);

private:
  // The label's half of the link, for the transition's own calls, which keep its half themselves.
  void addCarrier(Transition& transition);
  void removeCarrier(Transition& transition);

  PetriNet* net_;
  Port& port_;
  std::string name_;
  Type type_;
  std::set<Transition*> transitions_;
};

/// A named group of labels; owns its labels.
class Port {
  friend class Interface;
  friend class PetriNet;
  friend class Label;

public:
  Port(PetriNet& net, const std::string& name);
  /// Composes two ports (see the composition of interfaces).
  Port(PetriNet& net, const Port& first, const Port& second, std::map<Label*, Label*>& label2label,
       std::map<Label*, Place*>& label2place, std::set<Label*>& commonLabels);
  virtual ~Port();

  const std::string& getName() const;
  PetriNet& getPetriNet() const;
  const std::set<Label*>& getInputLabels() const;
  const std::set<Label*>& getOutputLabels() const;
  const std::set<Label*>& getSynchronousLabels() const;
  const std::set<Label*>& getAllLabels() const;
  /// The port's labels of each type (indexed by Label::Type) by name, read off the port's index
  /// by name; labels of one name and type come in address order.
  std::array<std::vector<Label*>, 3> getLabelsInNameOrder() const;

  bool isEmpty() const;
  Label& addInputLabel(const std::string& name);
  Label& addOutputLabel(const std::string& name);
  Label& addSynchronousLabel(const std::string& name);
  Label& addLabel(const std::string& name, Label::Type type);
  /// Files a label constructed for this port; the port takes ownership.
  Label& addLabel(Label& label);
  /// Removes and deletes the label of that name that findLabel finds, if any.
  void removeLabel(const std::string& name);
  /// The label of that name, the first by type (input, output, synchronous) when there are
  /// several, or null.
  Label* findLabel(const std::string& name) const;
  void mirror();
  void prefixLabels(const std::string& prefix);

private:
  /// Orders labels by name, those of one name by address; a name alone finds the labels of it.
  struct ByNameThenAddress {
    using is_transparent = void;
    bool operator()(const Label* first, const Label* second) const;
    bool operator()(const Label* label, const std::string& name) const;
    bool operator()(const std::string& name, const Label* label) const;
  };
  using NameIndex = std::set<Label*, ByNameThenAddress>;

  /// Whether the port holds a label of the type.
  bool hasLabelsOfType(Label::Type type) const;
  /// Sorts labels by name, those of one name by address.
  static void sortByName(std::vector<Label*>& labels);
  /// Every label of the port in name order, those of one name by address.
  const NameIndex& labelsByName() const;
  /// Every label of the port, the indexed ones in name order first, without building the index:
  /// labels filed in this order join another port's index mostly without a search.
  std::vector<Label*> labelsIndexedFirst() const;
  /// The label's name with the prefix in front, the label filed under its new name.
  void prefixName(Label& label, const std::string& prefix);

  PetriNet* net_;
  std::string name_;
  std::set<Label*> inputLabels_;
  std::set<Label*> outputLabels_;
  std::set<Label*> synchronousLabels_;
  std::set<Label*> allLabels_;
  /// The labels of allLabels_ by name, so that a lookup by name does not walk all labels. Labels
  /// filed since the index was last asked for wait in unindexedLabels_ and join it on the next
  /// request: filing a label (reading a net, copying one) costs no search, and labels that come
  /// in name order join at the end of the index without one.
  mutable NameIndex labelsByName_;
  mutable std::vector<Label*> unindexedLabels_;
};

} // namespace vondrel
