#include "port.h"

#include <algorithm>
#include <cstdint>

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

void Label::prefix(const std::string& prefix) { port_.prefixName(*this, prefix); }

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
    unindexedLabels_.push_back(&label);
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
  labelsByName_.erase(label);
  allLabels_.erase(label);
  inputLabels_.erase(label);
  outputLabels_.erase(label);
  synchronousLabels_.erase(label);
  delete label;
}

namespace {

// Of the labels of the name from entry on in a name index, the first by type, of one type the
// first by address; null when the entry holds another name.
template <typename Iterator> Label* firstOfName(Iterator entry, Iterator end, const std::string& name) {
  Label* found = nullptr;
  for (; entry != end && (*entry)->getName() == name; ++entry) {
    if (found == nullptr || (*entry)->getType() < found->getType()) {
      found = *entry;
    }
  }
  return found;
}

} // namespace

Label* Port::findLabel(const std::string& name) const {
  const NameIndex& index = labelsByName();
  return firstOfName(index.lower_bound(name), index.end(), name);
}

std::array<std::vector<Label*>, 3> Port::getLabelsInNameOrder() const {
  std::array<std::vector<Label*>, 3> labels;
  labels[Label::INPUT].reserve(inputLabels_.size());
  labels[Label::OUTPUT].reserve(outputLabels_.size());
  labels[Label::SYNCHRONOUS].reserve(synchronousLabels_.size());
  for (Label* label : labelsByName()) {
    labels[label->getType()].push_back(label);
  }
  return labels;
}

bool Port::ByNameThenAddress::operator()(const Label* first, const Label* second) const {
  const int order = first->getName().compare(second->getName());
  return order != 0 ? order < 0 : std::less<const Label*>()(first, second);
}
bool Port::ByNameThenAddress::operator()(const Label* label, const std::string& name) const {
  return label->getName() < name;
}
bool Port::ByNameThenAddress::operator()(const std::string& name, const Label* label) const {
  return name < label->getName();
}

bool Port::hasLabelsOfType(Label::Type type) const {
  switch (type) {
  case Label::INPUT:
    return !inputLabels_.empty();
  case Label::OUTPUT:
    return !outputLabels_.empty();
  case Label::SYNCHRONOUS:
    break;
  }
  return !synchronousLabels_.empty();
}

void Port::sortByName(std::vector<Label*>& labels) {
  if (std::is_sorted(labels.begin(), labels.end(), ByNameThenAddress())) {
    return;
  }
  util::sortByLeadingName(labels, [](const Label& label) -> const std::string& { return label.getName(); },
                          ByNameThenAddress());
}

const Port::NameIndex& Port::labelsByName() const {
  if (!unindexedLabels_.empty()) {
    sortByName(unindexedLabels_);
    // Offered the end as their place, labels that follow every indexed one are filed without a search.
    for (Label* label : unindexedLabels_) {
      labelsByName_.insert(labelsByName_.end(), label);
    }
    std::vector<Label*>().swap(unindexedLabels_);
  }
  return labelsByName_;
}

std::vector<Label*> Port::labelsIndexedFirst() const {
  std::vector<Label*> labels(labelsByName_.begin(), labelsByName_.end());
  labels.insert(labels.end(), unindexedLabels_.begin(), unindexedLabels_.end());
  return labels;
}

void Port::prefixName(Label& label, const std::string& prefix) {
  // The index orders by name, so the label's entry leaves it while the name changes; the entry
  // itself is moved, so that nothing can fail once the label is out of the index. A label that
  // waits for the index, or that its port never filed, has no entry to move.
  std::string name = prefix + label.name_;
  NameIndex::node_type entry = labelsByName_.extract(&label);
  label.name_.swap(name);
  if (!entry.empty()) {
    labelsByName_.insert(std::move(entry));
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
  // One prefix in front of every name keeps the names' order, so the index stays as it is. The
  // names are made before the first one changes: the index never holds old and new names at once.
  std::vector<std::string> names;
  names.reserve(allLabels_.size());
  for (const Label* label : allLabels_) {
    names.push_back(prefix + label->name_);
  }
  auto name = names.begin();
  for (Label* label : allLabels_) {
    label->name_.swap(*name++);
  }
}

} // namespace vondrel

namespace vondrel {

namespace {

// The label of a port that its findLabel finds for the name of a given label, if it has the
// wanted type. The port's labels are walked once in name order, so the names must be asked in
// name order.
template <typename Index> class PartnerSearch {
public:
  explicit PartnerSearch(const Index& index) : next_(index.begin()), end_(index.end()) {}

  Label* partnerOf(const Label& label, Label::Type wanted) {
    const std::string& name = label.getName();
    while (next_ != end_ && (*next_)->getName() < name) {
      ++next_;
    }
    Label* found = firstOfName(next_, end_, name);
    return found != nullptr && found->getType() == wanted ? found : nullptr;
  }

private:
  typename Index::const_iterator next_;
  typename Index::const_iterator end_;
};

} // namespace

Port::Port(PetriNet& net, const Port& first, const Port& second, std::map<Label*, Label*>& label2label,
           std::map<Label*, Place*>& label2place, std::set<Label*>& commonLabels)
    : net_(&net), name_(first.name_) {
  auto keep = [&](Label* label, Label::Type type) {
    label2label[label] = &addLabel(*new Label(*net_, *this, label->getName(), type));
  };
  // The first port's labels of a type in name order (the channel places are created in that
  // order), each with the second port's label of its name, when that has the given type.
  auto withPartners = [&first, &second](Label::Type type, Label::Type partnerType, auto handle) {
    PartnerSearch<NameIndex> search(second.labelsByName());
    for (Label* label : first.labelsByName()) {
      if (label->getType() == type) {
        handle(label, search.partnerOf(*label, partnerType));
      }
    }
  };
  auto joinToChannels = [&](Label::Type type, Label::Type opposite) {
    withPartners(type, opposite, [&](Label* label, Label* partner) {
      if (partner != nullptr) {
        Place* place = &net_->createPlace(label->getName(), 0, 0);
        label2place[label] = place;
        label2place[partner] = place;
      } else {
        keep(label, type);
      }
    });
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

  joinToChannels(Label::INPUT, Label::OUTPUT);
  joinToChannels(Label::OUTPUT, Label::INPUT);
  keepUnjoined(second.inputLabels_, Label::INPUT);
  keepUnjoined(second.outputLabels_, Label::OUTPUT);
  withPartners(Label::SYNCHRONOUS, Label::SYNCHRONOUS, [&](Label* label, Label* partner) {
    if (partner != nullptr) {
      commonLabels.insert(label);
      commonLabels.insert(partner);
    } else {
      keep(label, Label::SYNCHRONOUS);
    }
  });
  keepUnjoined(second.synchronousLabels_, Label::SYNCHRONOUS);
}

} // namespace vondrel
