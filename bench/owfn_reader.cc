// Reading owfn text: the whole reader against its scanner alone, the constructs whose naive
// building grows faster than the input (long AND/OR chains, ALL_OTHER_PLACES_EMPTY, many arcs on
// one place, many transitions) and an open net with many labels. Items are input bytes; sizes a
// factor 4 to 10 apart.

#include <benchmark/benchmark.h>

#include <map>
#include <sstream>
#include <string>

#include "myio.h"
#include "nets.h"
#include "parser-owfn-wrapper.h"
#include "petrinet.h"

using namespace vondrel;

namespace {

/// A net with n places and n transitions in a ring, some interface labels, a comment now and
/// then, and a final condition over all places: about 95 bytes per place and transition.
std::string ringNet(int n) {
  std::ostringstream text;
  text << "{ a ring of " << n << " places and transitions }\nINTERFACE\n  INPUT ";
  for (int i = 0; i < n / 10; ++i) {
    text << (i > 0 ? ", " : "") << "in" << i;
  }
  text << ";\n  OUTPUT ";
  for (int i = 0; i < n / 10; ++i) {
    text << (i > 0 ? ", " : "") << "out" << i;
  }
  text << ";\n  PLACE\n    ";
  for (int i = 0; i < n; ++i) {
    text << (i > 0 ? ", " : "") << (i % 20 == 19 ? "\n    " : "") << "p" << i;
  }
  text << ";\n\nINITIALMARKING\n  p0: 1;\n\nFINALCONDITION\n  ";
  for (int i = 0; i < n; ++i) {
    text << (i > 0 ? " AND " : "") << (i % 8 == 7 ? "\n  " : "") << "p" << i << " = " << (i == 0 ? 1 : 0);
  }
  text << ";\n\n";
  for (int i = 0; i < n; ++i) {
    if (i % 100 == 0) {
      text << "{ transitions " << i << " on }\n";
    }
    text << "TRANSITION t" << i << "\n  COST 1;\n  CONSUME p" << i << ":2, p" << (i + 1) % n;
    if (i % 10 == 0) {
      text << ", in" << i / 10;
    }
    text << ";\n  PRODUCE p" << (i + 2) % n << ", p" << (i + 3) % n;
    if (i % 10 == 5) {
      text << ", out" << i / 10;
    }
    text << ";\n\n";
  }
  return text.str();
}

/// n places and one final condition that joins propositions on them with one operator.
std::string chainNet(int n, const char* op) {
  std::ostringstream text;
  text << "PLACE INTERNAL ";
  for (int i = 0; i < n; ++i) {
    text << (i > 0 ? ", " : "") << "p" << i;
  }
  text << ";\nINITIALMARKING;\nFINALCONDITION ";
  for (int i = 0; i < n; ++i) {
    text << (i > 0 ? op : "") << "p" << i << " >= 1";
  }
  return text.str() + ";\n";
}

/// n places and a final condition on one of them with every other place empty.
std::string allOtherPlacesEmptyNet(int n) {
  std::ostringstream text;
  text << "PLACE INTERNAL ";
  for (int i = 0; i < n; ++i) {
    text << (i > 0 ? ", " : "") << "p" << i;
  }
  text << ";\nINITIALMARKING;\nFINALCONDITION p0 = 1 AND ALL_OTHER_PLACES_EMPTY;\n";
  return text.str();
}

/// One place that n transitions consume from and produce to.
std::string arcsOnOnePlaceNet(int n) {
  std::ostringstream text;
  text << "PLACE INTERNAL hub;\nINITIALMARKING hub;\nNOFINALMARKING\n";
  for (int i = 0; i < n; ++i) {
    text << "TRANSITION t" << i << " CONSUME hub; PRODUCE hub:2;\n";
  }
  return text.str();
}

/// n transitions on one place, named t1 to tn as the net would name transitions without names.
std::string numberedTransitionsNet(int n) {
  std::ostringstream text;
  text << "PLACE INTERNAL p;\nINITIALMARKING;\nNOFINALMARKING\n";
  for (int i = 1; i <= n; ++i) {
    text << "TRANSITION t" << i << " CONSUME p; PRODUCE;\n";
  }
  return text.str();
}

/// The owfn writer's text of the open chain of n transitions: three interface labels per
/// transition, so that filing labels weighs as much as creating nodes.
std::string openChainNet(int n) {
  std::ostringstream text;
  text << io::owfn;
  io::operator<<(text, bench::openChain(n));
  return text.str();
}

const std::string& cached(const std::string& key, int n, std::string (*make)(int)) {
  static std::map<std::pair<std::string, int>, std::string> texts;
  auto entry = texts.find({key, n});
  if (entry == texts.end()) {
    entry = texts.emplace(std::make_pair(key, n), make(n)).first;
  }
  return entry->second;
}

void setByteCounters(benchmark::State& state, const std::string& text) {
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}

void read(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    std::istringstream in(text);
    in >> io::owfn;
    PetriNet net;
    io::operator>>(in, net);
    benchmark::DoNotOptimize(net.getPlaces().size());
  }
  setByteCounters(state, text);
}

void ReadRingNet(benchmark::State& state) { read(state, cached("ring", static_cast<int>(state.range(0)), ringNet)); }
BENCHMARK(ReadRingNet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// The scanner alone on the same text: every token, values included, without the parser.
void ScanRingNet(benchmark::State& state) {
  const std::string& text = cached("ring", static_cast<int>(state.range(0)), ringNet);
  using parser::owfn::yy::BisonParser;
  for (auto _ : state) {
    std::istringstream in(text);
    parser::owfn::Parser reader;
    reader.is_ = &in;
    reader.lexer_.switch_streams(&in, nullptr);
    BisonParser::semantic_type value;
    BisonParser::location_type location;
    int64_t count = 0;
    for (int token; (token = parser::yylex(&value, &location, reader)) > 0; ++count) {
      if (token == BisonParser::token::IDENT) {
        std::free(value.yt_str);
      }
    }
    benchmark::DoNotOptimize(count);
  }
  setByteCounters(state, text);
}
BENCHMARK(ScanRingNet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadAndChain(benchmark::State& state) {
  read(state, cached("and", static_cast<int>(state.range(0)), [](int n) { return chainNet(n, " AND "); }));
}
BENCHMARK(ReadAndChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadOrChain(benchmark::State& state) {
  read(state, cached("or", static_cast<int>(state.range(0)), [](int n) { return chainNet(n, " OR "); }));
}
BENCHMARK(ReadOrChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadAllOtherPlacesEmpty(benchmark::State& state) {
  read(state, cached("empty", static_cast<int>(state.range(0)), allOtherPlacesEmptyNet));
}
BENCHMARK(ReadAllOtherPlacesEmpty)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadArcsOnOnePlace(benchmark::State& state) {
  read(state, cached("hub", static_cast<int>(state.range(0)), arcsOnOnePlaceNet));
}
BENCHMARK(ReadArcsOnOnePlace)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadNumberedTransitions(benchmark::State& state) {
  read(state, cached("numbered", static_cast<int>(state.range(0)), numberedTransitionsNet));
}
BENCHMARK(ReadNumberedTransitions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReadOpenChain(benchmark::State& state) {
  read(state, cached("open chain", static_cast<int>(state.range(0)), openChainNet));
}
BENCHMARK(ReadOpenChain)->Arg(1000)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace
