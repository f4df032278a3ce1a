#include "content-order.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include "component.h"
#include "condition.h"
#include "formula.h"
#include "petrinet.h"
#include "port.h"
#include "state.h"

namespace vondrel {
namespace util {

namespace {

/// The end of the arc that is not its place: its transition.
const Node& otherEnd(const Arc& arc, const Place* place) {
  return &arc.getSourceNode() == place ? arc.getTargetNode() : arc.getSourceNode();
}

} // namespace

int compareArcs(const Arc& first, const Arc& second) {
  const Place* firstPlace = first.getPlace();
  const Place* secondPlace = second.getPlace();
  const int places = firstPlace->currentName().compare(secondPlace->currentName());
  if (places != 0) {
    return places;
  }
  const int transitions = otherEnd(first, firstPlace).currentName().compare(otherEnd(second, secondPlace).currentName());
  if (transitions != 0) {
    return transitions;
  }
  const bool firstFromPlace = &first.getSourceNode() == firstPlace;
  const bool secondFromPlace = &second.getSourceNode() == secondPlace;
  return firstFromPlace == secondFromPlace ? 0 : (firstFromPlace ? -1 : 1);
}

int compareEdges(const Edge& first, const Edge& second) {
  const int labels = first.getLabel().compare(second.getLabel());
  if (labels != 0) {
    return labels;
  }
  const unsigned firstDestination = first.getDestination().getName();
  const unsigned secondDestination = second.getDestination().getName();
  return firstDestination == secondDestination ? 0 : (firstDestination < secondDestination ? -1 : 1);
}

namespace {

bool isOperator(formula::Formula::Type type) {
  return type == formula::Formula::NEGATION || type == formula::Formula::CONJUNCTION ||
         type == formula::Formula::DISJUNCTION;
}

bool isProposition(formula::Formula::Type type) {
  return type >= formula::Formula::FORMULA_EQUAL && type <= formula::Formula::FORMULA_LESS_EQUAL;
}

const std::set<const formula::Formula*>& childrenOf(const formula::Formula& formula) {
  return static_cast<const formula::Operator&>(formula).getChildren();
}

/// Whether the proposition holds with its place empty.
bool holdsWhenEmpty(const formula::Formula& proposition) {
  return static_cast<const formula::Proposition&>(proposition).holds(0);
}

const FormulaTextOrder::FormulaSet noFormulas;
const std::set<const Place*> noPlaces;

} // namespace

const char* comparisonText(const formula::Formula& proposition) {
  switch (proposition.getType()) {
  case formula::Formula::FORMULA_EQUAL:
    return " = ";
  case formula::Formula::FORMULA_NOT_EQUAL:
    return " # ";
  case formula::Formula::FORMULA_GREATER:
    return " > ";
  case formula::Formula::FORMULA_GREATER_EQUAL:
    return " >= ";
  case formula::Formula::FORMULA_LESS:
    return " < ";
  default:
    return " <= ";
  }
}

/// Negative, 0 or positive as the first text goes before, equals or goes after the second; each
/// text comes as pieces from its next function.
template <typename Left, typename Right> int compareTexts(Left& left, Right& right) {
  std::string_view leftPiece;
  std::string_view rightPiece;
  bool leftGoesOn = left.next(leftPiece);
  bool rightGoesOn = right.next(rightPiece);
  while (leftGoesOn && rightGoesOn) {
    const std::size_t common = std::min(leftPiece.size(), rightPiece.size());
    const int order = leftPiece.substr(0, common).compare(rightPiece.substr(0, common));
    if (order != 0) {
      return order;
    }
    leftPiece.remove_prefix(common);
    rightPiece.remove_prefix(common);
    if (leftPiece.empty()) {
      leftGoesOn = left.next(leftPiece);
    }
    if (rightPiece.empty()) {
      rightGoesOn = right.next(rightPiece);
    }
  }
  return leftGoesOn ? 1 : (rightGoesOn ? -1 : 0);
}

/// Walks the text of one subtree piece by piece, with an explicit stack instead of recursion, so
/// that deep trees cost no stack depth. Pieces are views into names, literals or the cursor's own
/// digit buffer; each is valid until the next call of next.
class FormulaTextOrder::Cursor {
public:
  Cursor(const FormulaTextOrder& order, std::vector<Frame>& frames, const formula::Formula& formula)
      : order_(order), frames_(frames) {
    frames_.clear();
    push(formula);
  }

  /// The next piece that is not empty; false at the end of the text.
  bool next(std::string_view& piece) {
    while (!frames_.empty()) {
      const formula::Formula* child = nullptr;
      if (!step(frames_.back(), piece, child)) {
        frames_.pop_back();
      } else if (child != nullptr) {
        push(*child);
      } else if (!piece.empty()) {
        return true;
      }
    }
    return false;
  }

private:
  void push(const formula::Formula& formula) {
    Frame frame{&formula, 0, nullptr, false};
    const formula::Formula::Type type = formula.getType();
    if (isOperator(type)) {
      frame.children = &order_.children(static_cast<const formula::Operator&>(formula));
    } else if (isProposition(type)) {
      frame.constant = order_.isZeroPlace(formula);
    }
    frames_.push_back(frame);
  }

  /// Gives the frame's next piece or child and advances it; false when the frame is done.
  bool step(Frame& frame, std::string_view& piece, const formula::Formula*& child) {
    const formula::Formula& formula = *frame.formula;
    const std::size_t index = frame.step++;
    const formula::Formula::Type type = formula.getType();
    if (isProposition(type)) {
      if (frame.constant) {
        piece = holdsWhenEmpty(formula) ? "TRUE" : "FALSE";
        return index == 0;
      }
      const auto& proposition = static_cast<const formula::Proposition&>(formula);
      switch (index) {
      case 0:
        piece = proposition.getPlace().currentName();
        return true;
      case 1:
        piece = comparisonText(formula);
        return true;
      case 2: {
        const std::to_chars_result end = std::to_chars(digits_, digits_ + sizeof digits_, proposition.getTokens());
        piece = std::string_view(digits_, static_cast<std::size_t>(end.ptr - digits_));
        return true;
      }
      default:
        return false;
      }
    }
    if (frame.children == nullptr) {
      piece = type == formula::Formula::FORMULA_TRUE ? "TRUE" : "FALSE";
      return index == 0;
    }
    const Children& children = *frame.children;
    if (type == formula::Formula::NEGATION) {
      if (children.empty() || index > 2) {
        return false;
      }
      if (index == 1) {
        child = children.front();
      } else {
        piece = index == 0 ? "NOT (" : ")";
      }
      return true;
    }
    const bool conjunction = type == formula::Formula::CONJUNCTION;
    if (children.empty()) {
      piece = conjunction ? "TRUE" : "FALSE";
      return index == 0;
    }
    // "(", then each child followed by the joiner or, after the last, ")".
    if (index > 2 * children.size()) {
      return false;
    }
    if (index % 2 == 1) {
      child = children[index / 2];
    } else if (index == 0) {
      piece = "(";
    } else {
      piece = index == 2 * children.size() ? ")" : (conjunction ? " AND " : " OR ");
    }
    return true;
  }

  const FormulaTextOrder& order_;
  std::vector<Frame>& frames_;
  char digits_[16];
};

FormulaTextOrder::FormulaTextOrder(const formula::Formula& root) : removed_(&noFormulas), zeroPlaces_(&noPlaces) {
  orderTree(root);
}

FormulaTextOrder::FormulaTextOrder(const formula::Formula& root, const FormulaSet& removed,
                                   const std::set<const Place*>& zeroPlaces)
    : removed_(&removed), zeroPlaces_(&zeroPlaces) {
  orderTree(root);
}

bool FormulaTextOrder::covers(const formula::Operator& formula) const {
  return children_.count(&formula) != 0;
}

const FormulaTextOrder::Children& FormulaTextOrder::children(const formula::Operator& formula) const {
  return children_.at(&formula);
}

bool FormulaTextOrder::isZeroPlace(const formula::Formula& formula) const {
  return !zeroPlaces_->empty() &&
         zeroPlaces_->count(&static_cast<const formula::Proposition&>(formula).getPlace()) != 0;
}

void FormulaTextOrder::orderTree(const formula::Formula& root) {
  // The operators in preorder; taken backwards, every operator comes after all operators below
  // it, so the texts of its children are in order when its own children are sorted.
  std::vector<const formula::Formula*> operators;
  std::vector<const formula::Formula*> pending{&root};
  while (!pending.empty()) {
    const formula::Formula* formula = pending.back();
    pending.pop_back();
    if (isOperator(formula->getType())) {
      operators.push_back(formula);
      for (const formula::Formula* child : childrenOf(*formula)) {
        pending.push_back(child);
      }
    }
  }
  children_.reserve(operators.size());
  Children kept;
  for (auto formula = operators.rbegin(); formula != operators.rend(); ++formula) {
    kept.clear();
    for (const formula::Formula* child : childrenOf(**formula)) {
      if (removed_->count(child) == 0) {
        kept.push_back(child);
      }
    }
    children_.emplace(*formula, inTextOrder(kept));
  }
}

NameKey FormulaTextOrder::propositionKey(const formula::Formula& formula) const {
  const auto& proposition = static_cast<const formula::Proposition&>(formula);
  // The key covers the first sixteen bytes of the text; they are put together from its pieces.
  char text[16];
  std::size_t length = 0;
  const auto append = [&text, &length](std::string_view piece) {
    const std::size_t count = std::min(piece.size(), sizeof text - length);
    std::memcpy(text + length, piece.data(), count);
    length += count;
  };
  append(proposition.getPlace().currentName());
  append(comparisonText(formula));
  char digits[16];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, proposition.getTokens());
  append(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
  return NameKey(std::string_view(text, length));
}

FormulaTextOrder::Children FormulaTextOrder::inTextOrder(const Children& children) const {
  const bool allPropositions = std::all_of(children.begin(), children.end(), [this](const formula::Formula* child) {
    return isProposition(child->getType()) && !isZeroPlace(*child);
  });
  Children ordered;
  ordered.reserve(children.size());
  if (allPropositions) {
    // Propositions, the common children, are sorted on the first bytes of their texts, taken
    // without building the texts; only a tie compares them further.
    std::vector<std::pair<NameKey, const formula::Formula*>> keyed;
    keyed.reserve(children.size());
    for (const formula::Formula* child : children) {
      keyed.emplace_back(propositionKey(*child), child);
    }
    std::sort(keyed.begin(), keyed.end(), [this](const auto& first, const auto& second) {
      if (first.first != second.first) {
        return first.first < second.first;
      }
      return compare(*first.second, *second.second) < 0;
    });
    for (const auto& entry : keyed) {
      ordered.push_back(entry.second);
    }
    return ordered;
  }
  // A child without children has a short text, taken once and compared as it is.
  std::vector<std::pair<const formula::Formula*, std::string>> keyed;
  keyed.reserve(children.size());
  for (const formula::Formula* child : children) {
    keyed.emplace_back(child, isOperator(child->getType()) ? std::string() : leafText(*child));
  }
  // Children of equal texts are written alike, so their order among themselves does not show.
  std::sort(keyed.begin(), keyed.end(), [this](const auto& first, const auto& second) {
    if (!first.second.empty() && !second.second.empty()) {
      return first.second < second.second;
    }
    return compare(*first.first, *second.first) < 0;
  });
  for (const auto& entry : keyed) {
    ordered.push_back(entry.first);
  }
  return ordered;
}

std::string FormulaTextOrder::leafText(const formula::Formula& formula) const {
  // Most leaves are propositions written as they are: their text is put together directly.
  if (isProposition(formula.getType()) && !isZeroPlace(formula)) {
    const auto& proposition = static_cast<const formula::Proposition&>(formula);
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, proposition.getTokens());
    std::string text = proposition.getPlace().currentName();
    text += comparisonText(formula);
    text.append(digits, end.ptr);
    return text;
  }
  Cursor cursor(*this, leftFrames_, formula);
  std::string text;
  for (std::string_view piece; cursor.next(piece);) {
    text += piece;
  }
  return text;
}


int FormulaTextOrder::compare(const formula::Formula& first, const formula::Formula& second) const {
  Cursor left(*this, leftFrames_, first);
  Cursor right(*this, rightFrames_, second);
  return compareTexts(left, right);
}

namespace {
/// The kept name order of the nodes, worked out first when it is not known.
template <typename Object>
const std::vector<Object*>& keptNameOrder(std::vector<Object*>& kept, bool& known, const std::set<Object*>& nodes) {
  if (!known) {
    kept = inNameOrder(nodes);
    known = true;
  }
  return kept;
}
} // namespace

const std::vector<Place*>& WritingOrder::places(const PetriNet& net) {
  PetriNet::KeptOrders& kept = net.keptOrders_;
  return keptNameOrder(kept.places, kept.placesKnown, net.places_);
}

const std::vector<Transition*>& WritingOrder::transitions(const PetriNet& net) {
  PetriNet::KeptOrders& kept = net.keptOrders_;
  return keptNameOrder(kept.transitions, kept.transitionsKnown, net.transitions_);
}

const FormulaTextOrder& WritingOrder::finalCondition(const PetriNet& net) {
  PetriNet::KeptOrders& kept = net.keptOrders_;
  const Condition& condition = net.finalCondition_;
  if (kept.finalCondition == nullptr || kept.conditionRevision != condition.revision_) {
    kept.finalCondition = std::make_unique<const FormulaTextOrder>(condition.getFormula());
    kept.conditionRevision = condition.revision_;
  }
  return *kept.finalCondition;
}

} // namespace util
} // namespace vondrel
