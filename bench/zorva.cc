// Reading and writing the zorva form: a ring net of the philosophers generator's proportions, a
// hub place that every transition consumes from and produces to, and (reading only) one long arc
// list before many short ones, at two sizes a factor 10 apart.
// The argument is the number of nodes; counters give bytes per second and the time per node.

#include <benchmark/benchmark.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>

#include "counting_buffer.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

/// Half places, half transitions in a ring; each transition consumes from two places and produces
/// on two, a few places are marked.
std::string ringNet(int64_t nodes) {
  const int64_t n = nodes / 2;
  std::ostringstream text;
  text << "{ a ring of " << n << " places and transitions }\nPLACE\n  ";
  for (int64_t i = 0; i < n; ++i) {
    text << (i > 0 ? ", " : "") << (i % 20 == 19 ? "\n  " : "") << "p" << i;
  }
  text << ";\n\nMARKING\n  ";
  for (int64_t i = 0; i < n; i += 10) {
    text << (i > 0 ? ", " : "") << "p" << i << ":1";
  }
  text << ";\n\n";
  for (int64_t i = 0; i < n; ++i) {
    text << "TRANSITION t" << i << "\n  CONSUME p" << i << ":1, p" << (i + 1) % n << ":1;\n  PRODUCE p"
         << (i + 2) % n << ":2, p" << (i + 3) % n << ":1;\n\n";
  }
  return text.str();
}

/// One place and nodes - 1 transitions, each consuming from it twice in one list and producing
/// on it once, so that the place gathers two arcs per transition.
std::string hubNet(int64_t nodes) {
  std::ostringstream text;
  text << "PLACE hub;\nMARKING hub:1;\n";
  for (int64_t i = 1; i < nodes; ++i) {
    text << "TRANSITION t" << i << " CONSUME hub:1, hub:1; PRODUCE hub:1;\n";
  }
  return text.str();
}

/// Half places, half transitions; the first transition consumes from every place, each later one
/// from one place, so that one long arc list comes before many short ones.
std::string longListFirstNet(int64_t nodes) {
  const int64_t n = nodes / 2;
  std::ostringstream text;
  text << "PLACE ";
  for (int64_t i = 0; i < n; ++i) {
    text << (i > 0 ? ", " : "") << "p" << i;
  }
  text << ";\nMARKING ;\nTRANSITION all CONSUME ";
  for (int64_t i = 0; i < n; ++i) {
    text << (i > 0 ? ", " : "") << "p" << i << ":1";
  }
  text << "; PRODUCE ;\n";
  for (int64_t i = 1; i < n; ++i) {
    text << "TRANSITION t" << i << " CONSUME p" << i << ":1; PRODUCE p" << i - 1 << ":1;\n";
  }
  return text.str();
}

const std::string& cached(std::string (*make)(int64_t), int64_t nodes) {
  static std::map<std::pair<std::string (*)(int64_t), int64_t>, std::string> texts;
  auto entry = texts.find({make, nodes});
  if (entry == texts.end()) {
    entry = texts.emplace(std::make_pair(make, nodes), make(nodes)).first;
  }
  return entry->second;
}

void setCounters(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // Seconds per node, shown with an SI prefix ("85n" is 85 ns).
  state.counters["per_node"] = benchmark::Counter(
      static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

PetriNet readZorva(const std::string& text) {
  std::istringstream in(text);
  in >> io::zorva;
  PetriNet net;
  io::operator>>(in, net);
  return net;
}

void read(benchmark::State& state, std::string (*make)(int64_t)) {
  const std::string& text = cached(make, state.range(0));
  for (auto _ : state) {
    PetriNet net = readZorva(text);
    benchmark::DoNotOptimize(net.getArcs().size());
  }
  setCounters(state, text.size());
}

void write(benchmark::State& state, std::string (*make)(int64_t)) {
  const PetriNet net = readZorva(cached(make, state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bench::CountingBuffer buffer;
    std::ostream stream(&buffer);
    stream << io::zorva;
    io::operator<<(stream, net);
    bytes = buffer.count();
    benchmark::DoNotOptimize(bytes);
  }
  setCounters(state, bytes);
}

void ReadRingNet(benchmark::State& state) { read(state, ringNet); }
BENCHMARK(ReadRingNet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadHubPlace(benchmark::State& state) { read(state, hubNet); }
BENCHMARK(ReadHubPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadLongListFirst(benchmark::State& state) { read(state, longListFirstNet); }
BENCHMARK(ReadLongListFirst)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void WriteRingNet(benchmark::State& state) { write(state, ringNet); }
BENCHMARK(WriteRingNet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void WriteHubPlace(benchmark::State& state) { write(state, hubNet); }
BENCHMARK(WriteHubPlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
