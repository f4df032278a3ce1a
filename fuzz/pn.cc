// libFuzzer harness of the pn reader, which fills a reader object that the synthesis route then
// builds a net from: every text it reads is built into a net, with label texts for the first
// transition numbers.

#include <stdexcept>
#include <string>
#include <vector>

#include "harness.h"
#include "parser-pn-wrapper.h"
#include "petrinet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  vondrel::parser::pn::Parser reader;
  try {
    reader.read(in);
  } catch (const vondrel::exception::InputError&) {
    return 0;
  }
  // An input, an output, a synchronous and a silent label, and two final-state markers.
  std::vector<std::string> labels = {"a", "b", "c", "d", "FINAL0", "FINAL1"};
  vondrel::PetriNet net;
  try {
    vondrel::parser::pn::addToNet(reader, net, labels, {"a"}, {"b"}, {"c"});
  } catch (const std::out_of_range&) {
    // A transition number beyond the label texts: the synthesis route's own refusal.
  }
  return 0;
}
