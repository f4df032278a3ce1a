#pragma once

#include <string>

#include "formula.h"

namespace vondrel {
namespace testing {

/// A canonical text of a formula tree that does not depend on the pointer order of children:
/// TRUE, FALSE, p==1 (also !=, <, <=, >, >=), NOT(x), AND(x, y), OR(x, y), the children of an
/// operator sorted by their texts. AND() and OR() are operators without children.
std::string formulaText(const formula::Formula& formula);

/// The text of the given number of negations of the leaf text: "NOT(NOT(leaf))".
std::string negationChainText(unsigned negations, const std::string& leaf);

/// The text of the alternating nest (place = 0 OR (place = 1 AND (place = 2 OR ... place = n)))
/// of n operators, as formulaText writes it.
std::string andOrNestText(unsigned operators, const std::string& place);

/// The text of an interval, read through its bounds and isIn: "(lower, upper)" followed by
/// " gaps [a,b] [c,d]" for the excluded runs between the bounds (up to limit when unbounded).
std::string intervalText(const formula::Interval& interval, int limit = 256);

} // namespace testing
} // namespace vondrel
