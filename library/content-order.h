#pragma once

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "component.h"
#include "port.h"

namespace vondrel {
namespace util {

/// Orders objects by their names in byte order, so that what is built or written from a set of
/// pointers depends on the net's content, not on where its objects lie in memory. Labels of one
/// name follow their type (input, output, synchronous), then their port's name; other objects of
/// one name keep the order of the set they come from.
struct ByName {
  template <typename Object> bool operator()(const Object* first, const Object* second) const {
    if constexpr (std::is_base_of<Label, Object>::value) {
      return std::forward_as_tuple(first->getName(), first->getType(), first->getPort().getName()) <
             std::forward_as_tuple(second->getName(), second->getType(), second->getPort().getName());
    } else if constexpr (std::is_base_of<Node, Object>::value) {
      return first->currentName() < second->currentName();
    } else {
      return first->getName() < second->getName();
    }
  }
};

/// A strict order for the keys of ordered containers: name order, objects of one name by address.
struct ByNameThenAddress {
  template <typename Object> bool operator()(const Object* first, const Object* second) const {
    if (ByName()(first, second)) {
      return true;
    }
    return !ByName()(second, first) && std::less<const Object*>()(first, second);
  }
};

/// The members of a pointer set in name order; members of one name keep the set's order. (The
/// ties go by address, which is the set's order, so no stable sort and its buffer is needed.)
template <typename Object> std::vector<Object*> inNameOrder(const std::set<Object*>& objects) {
  std::vector<Object*> ordered(objects.begin(), objects.end());
  std::sort(ordered.begin(), ordered.end(), ByNameThenAddress());
  return ordered;
}

} // namespace util
} // namespace vondrel
