/*
 * Keeps the ports of one net by name and hands the adding, finding and collecting of labels on to
 * them. The map owns its ports, so replacing a port, clearing and destruction delete them, and
 * references to such a port or its labels end there. A port with the empty name is made at
 * construction, made again when clearing and kept when two interfaces are combined, and the
 * emptiness test relies on it. Adding a label under an unknown port name creates that port, while
 * lookups leave the map as it is.
 */
#include "interface.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "content-order.h"
#include "petrinet.h"

namespace vondrel {

Interface::Interface(PetriNet& net) : net_(net) { addPort(""); }

Interface::~Interface() {
  for (const auto& entry : ports_) {
    delete entry.second;
  }
}

const std::map<std::string, Port*>& Interface::getPorts() const { return ports_; }
PetriNet& Interface::getPetriNet() const { return net_; }

Port* Interface::getPort(const std::string& name) const {
  auto entry = ports_.find(name);
  return entry == ports_.end() ? nullptr : entry->second;
}

// The new port is complete before the map is touched, so a throwing constructor leaves the old
// port in place. For a name not yet used the slot starts out null and the delete does nothing.
Port& Interface::addPort(const std::string& name) {
  auto created = std::make_unique<Port>(net_, name);
  Port*& slot = ports_[name];
  Port* port = created.release();
  // A port that loses its name to the new one is deleted with its labels, which detach themselves
  // from their transitions, so that no label points into a port the interface no longer holds.
  delete slot;
  slot = port;
  return *port;
}

// Reuses an existing port, where calling addPort directly would replace it and delete its labels.
Port& Interface::portForLabels(const std::string& name) {
  Port* port = getPort(name);
  return port != nullptr ? *port : addPort(name);
}

Label& Interface::addInputLabel(const std::string& label, const std::string& port) {
  return portForLabels(port).addInputLabel(label);
}
Label& Interface::addOutputLabel(const std::string& label, const std::string& port) {
  return portForLabels(port).addOutputLabel(label);
}
Label& Interface::addSynchronousLabel(const std::string& label, const std::string& port) {
  return portForLabels(port).addSynchronousLabel(label);
}
Label& Interface::addInputLabel(const std::string& label, Port& port) { return port.addInputLabel(label); }
Label& Interface::addOutputLabel(const std::string& label, Port& port) { return port.addOutputLabel(label); }
Label& Interface::addSynchronousLabel(const std::string& label, Port& port) {
  return port.addSynchronousLabel(label);
}

namespace {
using LabelSetOfPort = const std::set<Label*>& (Port::*)() const;

// The empty name selects the union over all ports, not just the port stored under "". With label a
// in port "" and b in port "p", "" gives {a, b} and "p" gives {b}; an unknown name gives an empty
// set.
std::set<Label*> labelsByPortName(const std::map<std::string, Port*>& ports, const std::string& name,
                                  LabelSetOfPort labelsOf) {
  if (name.empty()) {
    std::set<Label*> result;
    for (const auto& entry : ports) {
      const std::set<Label*>& labels = (entry.second->*labelsOf)();
      result.insert(labels.begin(), labels.end());
    }
    return result;
  }
  auto entry = ports.find(name);
  return entry == ports.end() ? std::set<Label*>() : (entry->second->*labelsOf)();
}
} // namespace

std::set<Label*> Interface::getInputLabels(const std::string& port) const {
  return labelsByPortName(ports_, port, &Port::getInputLabels);
}
std::set<Label*> Interface::getOutputLabels(const std::string& port) const {
  return labelsByPortName(ports_, port, &Port::getOutputLabels);
}
std::set<Label*> Interface::getSynchronousLabels(const std::string& port) const {
  return labelsByPortName(ports_, port, &Port::getSynchronousLabels);
}
std::set<Label*> Interface::getAsynchronousLabels(const std::string& port) const {
  std::set<Label*> result = getInputLabels(port);
  const std::set<Label*> outputs = getOutputLabels(port);
  result.insert(outputs.begin(), outputs.end());
  return result;
}

const std::set<Label*>& Interface::getInputLabels(Port& port) const { return port.getInputLabels(); }
const std::set<Label*>& Interface::getOutputLabels(Port& port) const { return port.getOutputLabels(); }
const std::set<Label*>& Interface::getSynchronousLabels(Port& port) const {
  return port.getSynchronousLabels();
}
std::set<Label*> Interface::getAsynchronousLabels(Port& port) const {
  std::set<Label*> result = port.getInputLabels();
  result.insert(port.getOutputLabels().begin(), port.getOutputLabels().end());
  return result;
}

// Ports are searched in name order, starting with "", so if several ports hold a label of this
// name, the first such port decides.
Label* Interface::findLabel(const std::string& name) const {
  for (const auto& entry : ports_) {
    if (Label* label = entry.second->findLabel(name)) {
      return label;
    }
  }
  return nullptr;
}

std::vector<Label*> Interface::labelsInNameOrder(Label::Type type) const {
  // Gathered port by port and sorted once, without building the ports' indexes by name: the order
  // is wanted once, by an operation that then adds many nodes.
  std::vector<Label*> labels;
  for (const auto& entry : ports_) {
    if (!entry.second->hasLabelsOfType(type)) {
      continue;
    }
    for (Label* label : entry.second->getAllLabels()) {
      if (label->getType() == type) {
        labels.push_back(label);
      }
    }
  }
  util::sortByLeadingName(
      labels, [](const Label& label) -> const std::string& { return label.getName(); },
      [](const Label* first, const Label* second) {
        if (const int names = first->getName().compare(second->getName())) {
          return names < 0;
        }
        if (&first->getPort() != &second->getPort()) {
          return first->getPort().getName() < second->getPort().getName();
        }
        // Labels of one port with equal names still need a strict order; std::less gives one even
        // for unrelated pointers, where the built-in < need not.
        return std::less<const Label*>()(first, second);
      });
  return labels;
}

// Two or more ports count as not empty even if none has a label: after addPort("p") on a new
// interface the size is 2 and the result is false. Reading begin() needs at least one port.
bool Interface::isEmpty() const { return ports_.size() < 2 && ports_.begin()->second->isEmpty(); }

void Interface::mirror() {
  for (const auto& entry : ports_) {
    entry.second->mirror();
  }
}

void Interface::clear() {
  for (const auto& entry : ports_) {
    delete entry.second;
  }
  // The deleted pointers must leave the map before addPort, which would otherwise find the old ""
  // port in its slot and delete it again.
  ports_.clear();
  addPort("");
}

} // namespace vondrel

namespace vondrel {

namespace {

// A new port of the net with the name and the labels of the given one.
Port* copyPort(PetriNet& net, const Port& source, std::map<Label*, Label*>& label2label) {
  // The caller owns the returned port; label2label gains an entry from each source label to its
  // copy.
  Port* port = new Port(net, source.getName());
  for (Label* label : source.getAllLabels()) {
    label2label[label] = &port->addLabel(label->getName(), label->getType());
  }
  return port;
}

} // namespace

// Ports found on one side only are copied, even when empty; ports sharing a name are combined into
// one.
Interface::Interface(PetriNet& net, const Interface& first, const Interface& second,
                     std::map<Label*, Label*>& label2label, std::map<Label*, Place*>& label2place,
                     std::set<Label*>& commonLabels)
    : net_(net) {
  for (const auto& entry : first.ports_) {
    auto partner = second.ports_.find(entry.first);
    if (partner == second.ports_.end()) {
      ports_[entry.first] = copyPort(net_, *entry.second, label2label);
      continue;
    }
    Port* port = new Port(net_, *entry.second, *partner->second, label2label, label2place, commonLabels);
    // A combined port that ends up empty is dropped, except the one named "", which must exist.
    if (!port->isEmpty() || entry.first.empty()) {
      ports_[entry.first] = port;
    } else {
      delete port;
    }
  }
  for (const auto& entry : second.ports_) {
    // The test asks the first interface, not the new map: a shared name whose combined port was
    // dropped above would otherwise come back as a plain copy of the second port.
    if (first.ports_.count(entry.first) == 0) {
      ports_[entry.first] = copyPort(net_, *entry.second, label2label);
    }
  }
}

} // namespace vondrel
