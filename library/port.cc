#include "port.h"

#include "component.h"
#include "content-order.h"
#include "petrinet.h"

namespace vondrel {

// Label

Label::Label(PetriNet& net, Port& port, const std::string& name, Type type)
    : net_(&net), port_(port), name_(name), type_(type) {}

Label::~Label() {
  // Each call erases the transition from the set, so the walk goes over a copy.
  const std::set<Transition*> transitions = transitions_;
  for (Transition* transition : transitions) {
    transition->removeLabel(*this);
  }
}

const std::string& Label::getName() const { return name_; }
Label::Type Label::getType() const { return type_; }
const std::set<Transition*>& Label::getTransitions() const { return transitions_; }
PetriNet& Label::getPetriNet() const { return *net_; }
Port& Label::getPort() const { return port_; }

void Label::addTransition(Transition& transition) {
  if (transition.getLabels().count(this) == 0) {
    transition.addLabel(*this, 0);
  }
}

void Label::removeTransition(Transition& transition) { transition.removeLabel(*this); }

void Label::addCarrier(Transition& transition) {
  // New transitions mostly lie above the earlier ones in memory: the end is offered as the place.
  transitions_.insert(transitions_.end(), &transition);
}
void Label::removeCarrier(Transition& transition) { transitions_.erase(&transition); }

void Label::mirror() {
  if (type_ == INPUT) {
    type_ = OUTPUT;
  } else if (type_ == OUTPUT) {
    type_ = INPUT;
  }
}

void Label::prefix(const std::string& prefix) {
  const std::string oldName = name_;
  name_.insert(0, prefix);
  port_.rename(*this, oldName);
}

// Port

Port::Port(PetriNet& net, const std::string& name) : net_(&net), name_(name) {}

Port::~Port() {
  for (Label* label : allLabels_) {
    delete label;
  }
}

const std::string& Port::getName() const { return name_; }
PetriNet& Port::getPetriNet() const { return *net_; }
const std::set<Label*>& Port::getInputLabels() const { return inputLabels_; }
const std::set<Label*>& Port::getOutputLabels() const { return outputLabels_; }
const std::set<Label*>& Port::getSynchronousLabels() const { return synchronousLabels_; }
const std::set<Label*>& Port::getAllLabels() const { return allLabels_; }
bool Port::isEmpty() const { return allLabels_.empty(); }

Label& Port::addInputLabel(const std::string& name) { return addLabel(name, Label::INPUT); }
Label& Port::addOutputLabel(const std::string& name) { return addLabel(name, Label::OUTPUT); }
Label& Port::addSynchronousLabel(const std::string& name) { return addLabel(name, Label::SYNCHRONOUS); }

Label& Port::addLabel(const std::string& name, Label::Type type) {
  return addLabel(*new Label(*net_, *this, name, type));
}

Label& Port::addLabel(Label& label) {
  try {
    switch (label.getType()) {
    case Label::INPUT:
      inputLabels_.insert(&label);
      break;
    case Label::OUTPUT:
      outputLabels_.insert(&label);
      break;
    case Label::SYNCHRONOUS:
      synchronousLabels_.insert(&label);
      break;
    }
    allLabels_.insert(&label);
    labelsByName_.emplace(label.getName(), &label);
  } catch (...) {
    // The port owns the label from the call on, also when filing it fails.
    inputLabels_.erase(&label);
    outputLabels_.erase(&label);
    synchronousLabels_.erase(&label);
    allLabels_.erase(&label);
    delete &label;
    throw;
  }
  return label;
}

void Port::removeLabel(const std::string& name) {
  Label* label = findLabel(name);
  if (label == nullptr) {
    return;
  }
  labelsByName_.erase({name, label});
  allLabels_.erase(label);
  inputLabels_.erase(label);
  outputLabels_.erase(label);
  synchronousLabels_.erase(label);
  delete label;
}

std::array<std::vector<Label*>, 3> Port::getLabelsInNameOrder() const {
  std::array<std::vector<Label*>, 3> labels;
  labels[Label::INPUT].reserve(inputLabels_.size());
  labels[Label::OUTPUT].reserve(outputLabels_.size());
  labels[Label::SYNCHRONOUS].reserve(synchronousLabels_.size());
  for (const auto& entry : labelsByName_) {
    labels[entry.second->getType()].push_back(entry.second);
  }
  return labels;
}

Label* Port::findLabel(const std::string& name) const {
  // Of several labels of the name, the first in content order (by type) is found.
  Label* found = nullptr;
  // The null pointer comes before every label, so the bound is the first label of the name.
  for (auto entry = labelsByName_.lower_bound({name, nullptr}); entry != labelsByName_.end() && entry->first == name;
       ++entry) {
    if (found == nullptr || util::ByName()(entry->second, found)) {
      found = entry->second;
    }
  }
  return found;
}

void Port::rename(Label& label, const std::string& oldName) {
  // A label that its port never filed has no entry to move.
  if (labelsByName_.erase({oldName, &label}) != 0) {
    labelsByName_.emplace(label.getName(), &label);
  }
}

void Port::mirror() {
  std::swap(inputLabels_, outputLabels_);
  for (Label* label : inputLabels_) {
    label->mirror();
  }
  for (Label* label : outputLabels_) {
    label->mirror();
  }
}

void Port::prefixLabels(const std::string& prefix) {
  for (Label* label : allLabels_) {
    label->prefix(prefix);
  }
}

} // namespace vondrel

namespace vondrel {

namespace {

// The first label of every name, in content order: a lookup by name is decided by that label alone.
std::map<std::string, Label*> firstLabelOfEachName(const std::set<Label*>& labels) {
  std::map<std::string, Label*> index;
  for (Label* label : util::inNameOrder(labels)) {
    index.emplace(label->getName(), label);
  }
  return index;
}

// The first label of the label's name in the index if it has the wanted type, else null.
Label* partnerOf(const std::map<std::string, Label*>& index, const Label& label, Label::Type wanted) {
  auto entry = index.find(label.getName());
  return entry != index.end() && entry->second->getType() == wanted ? entry->second : nullptr;
}

} // namespace

Port::Port(PetriNet& net, const Port& first, const Port& second, std::map<Label*, Label*>& label2label,
           std::map<Label*, Place*>& label2place, std::set<Label*>& commonLabels)
    : net_(&net), name_(first.name_) {
  const std::map<std::string, Label*> inSecond = firstLabelOfEachName(second.allLabels_);

  auto keep = [&](Label* label, Label::Type type) {
    label2label[label] = &addLabel(*new Label(*net_, *this, label->getName(), type));
  };
  auto joinToChannels = [&](const std::set<Label*>& labels, Label::Type type, Label::Type opposite) {
    for (Label* label : util::inNameOrder(labels)) {
      if (Label* partner = partnerOf(inSecond, *label, opposite)) {
        Place* place = &net_->createPlace(label->getName(), 0, 0);
        label2place[label] = place;
        label2place[partner] = place;
      } else {
        keep(label, type);
      }
    }
  };
  // The labels of the second port that the passes over the first port joined to a partner are
  // done; every other one stays. Asking only whether a partner of the same name exists would,
  // with two labels of one name in a port, also skip a label that no pass handled.
  auto keepUnjoined = [&](const std::set<Label*>& labels, Label::Type type) {
    for (Label* label : labels) {
      const bool joined = type == Label::SYNCHRONOUS ? commonLabels.count(label) != 0
                                                     : label2place.count(label) != 0;
      if (!joined) {
        keep(label, type);
      }
    }
  };

  joinToChannels(first.inputLabels_, Label::INPUT, Label::OUTPUT);
  joinToChannels(first.outputLabels_, Label::OUTPUT, Label::INPUT);
  keepUnjoined(second.inputLabels_, Label::INPUT);
  keepUnjoined(second.outputLabels_, Label::OUTPUT);
  for (Label* label : first.synchronousLabels_) {
    if (Label* partner = partnerOf(inSecond, *label, Label::SYNCHRONOUS)) {
      commonLabels.insert(label);
      commonLabels.insert(partner);
    } else {
      keep(label, Label::SYNCHRONOUS);
    }
  }
  keepUnjoined(second.synchronousLabels_, Label::SYNCHRONOUS);
}

} // namespace vondrel
