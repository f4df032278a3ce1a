// Writing and reading woflan text. Writing: items are nodes (places and transitions), with the
// cost per node. Reading: items are input bytes, for the writer's text of the same nets, for one
// hub place on which every transition's arcs end, and for one transition with an arc to every
// place. Two sizes a factor 10 apart.

#include <benchmark/benchmark.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "counting_buffer.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

/// A ring of n/2 places and n/2 transitions: each transition takes from its place and from the
/// next one and puts back on the place after, with weights 1 to 3 and tokens on every third place.
void buildRing(PetriNet& net, int64_t nodes) {
  const int64_t n = nodes / 2;
  std::vector<Place*> places;
  places.reserve(static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) {
    places.push_back(&net.createPlace("place " + std::to_string(i), i % 3 == 0 ? 1 : 0));
  }
  auto at = [&places, n](int64_t i) -> Place& { return *places[static_cast<std::size_t>(i % n)]; };
  for (int64_t i = 0; i < n; ++i) {
    Transition& t = net.createTransition("t" + std::to_string(i));
    net.createArc(at(i), t, 1 + i % 3);
    net.createArc(at(i + 1), t, 1);
    net.createArc(t, at(i + 2), 1 + i % 2);
  }
}

std::string write(const PetriNet& net) {
  std::ostringstream out;
  out << io::woflan;
  io::operator<<(out, net);
  return out.str();
}

std::string ringText(int64_t nodes) {
  PetriNet net;
  buildRing(net, nodes);
  return write(net);
}

/// One place and n transitions that each take one token from it and put two back.
std::string hubText(int64_t n) {
  std::string text = "place \"hub\" init 1;\n";
  for (int64_t i = 0; i < n; ++i) {
    text += "trans \"t" + std::to_string(i) + "\" in \"hub\" out \"hub\" \"hub\";\n";
  }
  return text;
}

/// n places and one transition that takes a token from each of them twice.
std::string wideText(int64_t n) {
  std::string text;
  std::string arcs;
  for (int64_t i = 0; i < n; ++i) {
    const std::string name = "\"p" + std::to_string(i) + "\"";
    text += "place " + name + ";\n";
    arcs += name + " " + name + " ";
  }
  return text + "trans \"t\" in " + arcs + ";\n";
}

const std::string& cached(const std::string& key, int64_t n, std::string (*make)(int64_t)) {
  static std::map<std::pair<std::string, int64_t>, std::string> texts;
  auto entry = texts.find({key, n});
  if (entry == texts.end()) {
    entry = texts.emplace(std::make_pair(key, n), make(n)).first;
  }
  return entry->second;
}

void WriteWoflan(benchmark::State& state) {
  PetriNet net;
  buildRing(net, state.range(0));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bench::CountingBuffer buffer;
    std::ostream stream(&buffer);
    stream << io::woflan;
    io::operator<<(stream, net);
    bytes = buffer.count();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["ns_per_node"] = benchmark::Counter(
      static_cast<double>(state.range(0)),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(WriteWoflan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void read(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    std::istringstream in(text);
    in >> io::woflan;
    PetriNet net;
    io::operator>>(in, net);
    benchmark::DoNotOptimize(net.getArcs().size());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void ReadWoflan(benchmark::State& state) { read(state, cached("ring", state.range(0), ringText)); }
BENCHMARK(ReadWoflan)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadHubPlace(benchmark::State& state) { read(state, cached("hub", state.range(0), hubText)); }
BENCHMARK(ReadHubPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadWideTransition(benchmark::State& state) { read(state, cached("wide", state.range(0), wideText)); }
BENCHMARK(ReadWideTransition)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
