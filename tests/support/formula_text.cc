/*
 * Turns formulas and intervals into texts that tests can compare. formulaText keeps the operators
 * being worked on in a stack; a finished child hands its text to the operator on top, which sorts
 * and joins the texts once its children are done, so the pointer order of the set does not show.
 * Two further functions write the expected texts of deep chains and nests without building a
 * formula.
 */
#include "formula_text.h"

#include <algorithm>
#include <set>
#include <vector>

#include "component.h"

namespace vondrel {
namespace testing {

namespace {

std::string comparison(const formula::Formula& formula, const char* relation) {
  // A reference cast: a formula of a comparison type that is no Proposition throws std::bad_cast.
  const auto& proposition = dynamic_cast<const formula::Proposition&>(formula);
  return proposition.getPlace().getName() + relation + std::to_string(proposition.getTokens());
}

/// An operator whose text waits for the texts of its children.
struct PendingOperator {
  const formula::Operator* op;
  // Kept across rounds and compared with end() of a later getChildren call, so both must come from
  // the same set.
  std::set<const formula::Formula*>::const_iterator nextChild;
  std::vector<std::string> childTexts;
};

std::string operatorText(PendingOperator& pending) {
  std::sort(pending.childTexts.begin(), pending.childTexts.end());
  const formula::Formula::Type type = pending.op->getType();
  std::string text = type == formula::Formula::NEGATION ? "NOT(" : type == formula::Formula::CONJUNCTION ? "AND(" : "OR(";
  for (std::size_t i = 0; i < pending.childTexts.size(); ++i) {
    if (i > 0) {
      text += ", ";
    }
    text += pending.childTexts[i];
  }
  return text + ")";
}

std::string leafText(const formula::Formula& formula) {
  switch (formula.getType()) {
  case formula::Formula::FORMULA_TRUE:
    return "TRUE";
  case formula::Formula::FORMULA_FALSE:
    return "FALSE";
  case formula::Formula::FORMULA_EQUAL:
    return comparison(formula, "==");
  case formula::Formula::FORMULA_NOT_EQUAL:
    return comparison(formula, "!=");
  case formula::Formula::FORMULA_GREATER:
    return comparison(formula, ">");
  case formula::Formula::FORMULA_GREATER_EQUAL:
    return comparison(formula, ">=");
  case formula::Formula::FORMULA_LESS:
    return comparison(formula, "<");
  case formula::Formula::FORMULA_LESS_EQUAL:
    return comparison(formula, "<=");
  // formulaText handles operators before it gets here, so this is left for leaf types not listed
  // above.
  default:
    return "?";
  }
}

} // namespace

std::string negationChainText(unsigned negations, const std::string& leaf) {
  std::string text;
  for (unsigned i = 0; i < negations; ++i) {
    text += "NOT(";
  }
  return text + leaf + std::string(negations, ')');
}

std::string andOrNestText(unsigned operators, const std::string& place) {
  // From the inside out: every operator has its own proposition and the operator below it as
  // children, sorted by their texts.
  std::string text = place + "==" + std::to_string(operators);
  // For 2 operators on p: p==2, then AND(p==1, p==2), then OR(AND(p==1, p==2), p==0), where AND
  // sorts before p.
  for (unsigned i = operators; i-- > 0;) {
    const std::string own = place + "==" + std::to_string(i);
    text = (i % 2 == 0 ? "OR(" : "AND(") + std::min(own, text) + ", " + std::max(own, text) + ")";
  }
  return text;
}

// Walks the tree with a stack of its own, so that deep trees do not exhaust the call stack.
std::string formulaText(const formula::Formula& root) {
  std::vector<PendingOperator> pending;
  // Null means that the operator on top of the stack goes on with its next child.
  const formula::Formula* next = &root;
  for (;;) {
    std::string text;
    if (next != nullptr) {
      if (const auto* op = dynamic_cast<const formula::Operator*>(next)) {
        pending.push_back({op, op->getChildren().begin(), {}});
        next = nullptr;
        continue;
      }
      text = leafText(*next);
      next = nullptr;
    } else {
      PendingOperator& top = pending.back();
      if (top.nextChild != top.op->getChildren().end()) {
        next = *top.nextChild++;
        continue;
      }
      // top refers to the last element, so its text is built before pop_back removes it.
      text = operatorText(top);
      pending.pop_back();
    }
    if (pending.empty()) {
      return text;
    }
    pending.back().childTexts.push_back(std::move(text));
  }
}

std::string intervalText(const formula::Interval& interval, int limit) {
  std::string text =
      "(" + std::to_string(interval.getLower()) + ", " + std::to_string(interval.getUpper()) + ")";
  // An upper bound of -2 means unbounded, so the scan stops at limit.
  const int last = interval.getUpper() == -2 ? limit : interval.getUpper();
  std::string gaps;
  int start = -1;
  // One step beyond last closes a gap that reaches it. With bounds 0 and 5 and 2, 3 and 5
  // excluded, x = 4 closes [2,3] and x = 6 closes [5,5].
  for (int x = interval.getLower(); x <= last + 1; ++x) {
    const bool member = x <= last && interval.isIn(x);
    if (!member && start < 0 && x <= last) {
      start = x;
    } else if ((member || x > last) && start >= 0) {
      gaps += " [" + std::to_string(start) + "," + std::to_string(x - 1) + "]";
      start = -1;
    }
  }
  if (!gaps.empty()) {
    text += " gaps" + gaps;
  }
  return text;
}

} // namespace testing
} // namespace vondrel
