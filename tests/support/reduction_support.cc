/*
 * Gives tests access to a private member of PetriNet and builds nets from short word lists. Places
 * and transitions are created before the arcs, which look up their ends by name.
 */
#include "reduction_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace vondrel {
namespace testing {

namespace {

// An explicit instantiation may name a private member (the language exempts it from access
// checking); the friend function it defines hands the member pointer out.
struct CachePointer {
  using type = PetriNet::ReductionCache* PetriNet::*;
  // Declared here so that a call with a CachePointer argument finds the function through the
  // argument's type.
  friend type cachePointer(CachePointer);
};
template <typename Tag, typename Tag::type member> struct Expose {
  friend typename Tag::type cachePointer(Tag) { return member; }
};
// This instantiation brings the body of cachePointer into being; without it the function would be
// declared but not defined.
template struct Expose<CachePointer, &PetriNet::reductionCache_>;

} // namespace

PetriNet::ReductionCache*& cacheOf(PetriNet& net) { return net.*cachePointer(CachePointer()); }

void build(PetriNet& net, const std::string& places, const std::string& transitions, const std::string& arcs) {
  std::istringstream placeWords(places);
  for (std::string word; placeWords >> word;) {
    const std::size_t equals = word.find('=');
    // "p=3" gives place p with 3 tokens, a plain "p" gives 0. Text after the equals sign that does
    // not start with a number makes stoul throw.
    net.createPlace(word.substr(0, equals), equals == std::string::npos ? 0 : std::stoul(word.substr(equals + 1)));
  }
  std::istringstream transitionWords(transitions);
  for (std::string word; transitionWords >> word;) {
    net.createTransition(word);
  }
  std::istringstream arcWords(arcs);
  for (std::string word; arcWords >> word;) {
    const std::size_t arrow = word.find('>');
    const std::size_t star = word.find('*');
    const std::string source = word.substr(0, arrow);
    // In "a>b*2" the arrow is at 1 and the star at 3, so the target is the 3 - 1 - 1 = 1 character
    // from position 2.
    const std::string target = word.substr(arrow + 1, star == std::string::npos ? std::string::npos : star - arrow - 1);
    Node* from = net.findNode(source);
    Node* to = net.findNode(target);
    if (from == nullptr || to == nullptr) {
      ADD_FAILURE() << "unknown arc end in " << word;
      // Only this arc is left out; the words after it are still read.
      continue;
    }
    net.createArc(*from, *to, star == std::string::npos ? 1 : std::stoul(word.substr(star + 1)));
  }
}

} // namespace testing
} // namespace vondrel
