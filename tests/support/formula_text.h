#pragma once

#include <string>

#include "formula.h"

namespace vondrel {
namespace testing {

/// A canonical text of a formula tree that does not depend on the pointer order of children:
/// TRUE, FALSE, p==1 (also !=, <, <=, >, >=), NOT(x), AND(x, y), OR(x, y), the children of an
/// operator sorted by their texts. AND() and OR() are operators without children.
std::string formulaText(const formula::Formula& formula);

/// The text of an interval, read through its bounds and isIn: "(lower, upper)" followed by
/// " gaps [a,b] [c,d]" for the excluded runs between the bounds (up to limit when unbounded).
std::string intervalText(const formula::Interval& interval, int limit = 256);

} // namespace testing
} // namespace vondrel
