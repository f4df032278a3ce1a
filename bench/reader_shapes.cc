// Reading inputs made of one construct repeated, at two sizes a factor 4 apart: the shapes whose
// reading time once grew faster than their size. Items and bytes are input bytes.

#include <benchmark/benchmark.h>

#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "exception.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

/// A list of the names a0, a1, ... of at least the given length, joined by ", ".
std::string labelNames(std::size_t length) {
  std::string names;
  for (int i = 0; names.size() < length; ++i) {
    names += (i == 0 ? "a" : ", a") + std::to_string(i);
  }
  return names;
}

/// Input labels declared in the default port, all moved into one port by a PORTS section.
std::string portsSectionNet(std::size_t bytes) {
  const std::string names = labelNames(bytes / 2);
  return "PLACE INPUT " + names + ";\nPORTS one: " + names + ";\nINITIALMARKING;\nNOFINALMARKING\n";
}

/// A final condition whose operators of one kind nest to the right: p = 1 AND (p = 1 AND (...)).
std::string rightNestedNet(std::size_t bytes, const std::string& op) {
  std::string condition;
  std::size_t depth = 0;
  for (; condition.size() < bytes; ++depth) {
    condition += "p = 1 " + op + " (";
  }
  return "PLACE INTERNAL p;\nINITIALMARKING;\nFINALCONDITION " + condition + "p = 1" + std::string(depth, ')') +
         ";\n";
}

std::string rightNestedConjunctionNet(std::size_t bytes) { return rightNestedNet(bytes, "AND"); }
std::string rightNestedDisjunctionNet(std::size_t bytes) { return rightNestedNet(bytes, "OR"); }

/// A final condition whose negations and conjunctions alternate: NOT (p = 1 AND NOT (p = 1 AND ...)).
std::string negatedConjunctionNestNet(std::size_t bytes) {
  std::string condition;
  std::size_t depth = 0;
  for (; condition.size() < bytes; ++depth) {
    condition += "NOT (p = 1 AND ";
  }
  return "PLACE INTERNAL p;\nINITIALMARKING;\nFINALCONDITION " + condition + "p = 1" + std::string(depth, ')') +
         ";\n";
}

const std::string& cached(std::string (*make)(std::size_t), std::size_t bytes) {
  static std::map<std::pair<std::string (*)(std::size_t), std::size_t>, std::string> texts;
  auto entry = texts.find({make, bytes});
  if (entry == texts.end()) {
    entry = texts.emplace(std::make_pair(make, bytes), make(bytes)).first;
  }
  return entry->second;
}

void readOwfn(benchmark::State& state, std::string (*make)(std::size_t)) {
  const std::string& text = cached(make, static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    std::istringstream in(text);
    in >> io::owfn;
    PetriNet net;
    try {
      io::operator>>(in, net);
    } catch (const exception::InputError& error) {
      state.SkipWithError(("input refused: " + error.message_).c_str());
      return;
    }
    benchmark::DoNotOptimize(net.getPlaces().size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void OwfnPortsSectionOnePort(benchmark::State& state) { readOwfn(state, portsSectionNet); }
BENCHMARK(OwfnPortsSectionOnePort)->Arg(256 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The alternating nest is kept within the reader's depth bound.
void OwfnNegatedConjunctionNest(benchmark::State& state) { readOwfn(state, negatedConjunctionNestNet); }
BENCHMARK(OwfnNegatedConjunctionNest)->Arg(1 << 10)->Arg(4 << 10)->Unit(benchmark::kMillisecond);

void OwfnRightNestedConjunction(benchmark::State& state) { readOwfn(state, rightNestedConjunctionNet); }
BENCHMARK(OwfnRightNestedConjunction)->Arg(64 << 10)->Arg(256 << 10)->Unit(benchmark::kMillisecond);

void OwfnRightNestedDisjunction(benchmark::State& state) { readOwfn(state, rightNestedDisjunctionNet); }
BENCHMARK(OwfnRightNestedDisjunction)->Arg(64 << 10)->Arg(256 << 10)->Unit(benchmark::kMillisecond);

} // namespace
