#include "formula_text.h"

#include <algorithm>
#include <vector>

#include "component.h"

namespace vondrel {
namespace testing {

namespace {

std::string comparison(const formula::Formula& formula, const char* relation) {
  const auto& proposition = dynamic_cast<const formula::Proposition&>(formula);
  return proposition.getPlace().getName() + relation + std::to_string(proposition.getTokens());
}

std::string operatorText(const formula::Formula& formula, const char* name) {
  const auto& op = dynamic_cast<const formula::Operator&>(formula);
  std::vector<std::string> children;
  for (const formula::Formula* child : op.getChildren()) {
    children.push_back(formulaText(*child));
  }
  std::sort(children.begin(), children.end());
  std::string text = name;
  text += "(";
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (i > 0) {
      text += ", ";
    }
    text += children[i];
  }
  return text + ")";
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
  for (unsigned i = operators; i-- > 0;) {
    const std::string own = place + "==" + std::to_string(i);
    text = (i % 2 == 0 ? "OR(" : "AND(") + std::min(own, text) + ", " + std::max(own, text) + ")";
  }
  return text;
}

std::string formulaText(const formula::Formula& formula) {
  switch (formula.getType()) {
  case formula::Formula::NEGATION:
    return operatorText(formula, "NOT");
  case formula::Formula::CONJUNCTION:
    return operatorText(formula, "AND");
  case formula::Formula::DISJUNCTION:
    return operatorText(formula, "OR");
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
  }
  return "?";
}

std::string intervalText(const formula::Interval& interval, int limit) {
  std::string text =
      "(" + std::to_string(interval.getLower()) + ", " + std::to_string(interval.getUpper()) + ")";
  const int last = interval.getUpper() == -2 ? limit : interval.getUpper();
  std::string gaps;
  int start = -1;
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
