#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "port.h"

namespace vondrel {

class PetriNet;
class Place;

/// The interface of an open net: its ports by name, the default port under the empty name.
class Interface {
  friend class PetriNet;

public:
  /// An interface holding only the default port.
  explicit Interface(PetriNet& net);
  /// Composes two interfaces (see the composition of interfaces).
  Interface(PetriNet& net, const Interface& first, const Interface& second,
            std::map<Label*, Label*>& label2label, std::map<Label*, Place*>& label2place,
            std::set<Label*>& commonLabels);
  virtual ~Interface();

  Interface(const Interface&) = delete;
  Interface& operator=(const Interface&) = delete;

  const std::map<std::string, Port*>& getPorts() const;
  PetriNet& getPetriNet() const;
  /// The port of that name, or null; the empty name gives the default port.
  Port* getPort(const std::string& name) const;
  /// A new empty port under that name; a former port of the name is deleted.
  Port& addPort(const std::string& name);

  Label& addInputLabel(const std::string& label, const std::string& port);
  Label& addOutputLabel(const std::string& label, const std::string& port);
  Label& addSynchronousLabel(const std::string& label, const std::string& port);
  Label& addInputLabel(const std::string& label, Port& port);
  Label& addOutputLabel(const std::string& label, Port& port);
  Label& addSynchronousLabel(const std::string& label, Port& port);

  /// Label queries by port name; the empty name means all ports.
  std::set<Label*> getInputLabels(const std::string& port) const;
  std::set<Label*> getOutputLabels(const std::string& port) const;
  std::set<Label*> getSynchronousLabels(const std::string& port) const;
  std::set<Label*> getAsynchronousLabels(const std::string& port) const;
  const std::set<Label*>& getInputLabels(Port& port) const;
  const std::set<Label*>& getOutputLabels(Port& port) const;
  const std::set<Label*>& getSynchronousLabels(Port& port) const;
  std::set<Label*> getAsynchronousLabels(Port& port) const;

  /// The label of that name in the first port (in name order) that has one, or null.
  Label* findLabel(const std::string& name) const;
  bool isEmpty() const;
  void mirror();
  /// Deletes every port and label and creates a new default port.
  void clear();

private:
  Port& portForLabels(const std::string& name);
  /// The labels of the type of every port in content order: by name, those of one name by their
  /// port's name, those of one port by address.
  std::vector<Label*> labelsInNameOrder(Label::Type type) const;

  std::map<std::string, Port*> ports_;
  PetriNet& net_;
};

} // namespace vondrel
