/*
 * Turns nets and automata into text through the library's stream writers. The public functions
 * share two templates: one runs a single writer and catches the library's errors, the other calls
 * it for each row of a writer table and joins the results.
 */
#include "writer_texts.h"

#include <sstream>
#include <utility>

#include "exception.h"
#include "myio.h"

namespace vondrel {
namespace testing {

namespace {

template <typename Object> std::string textOf(const Object& object, const SelectWriter& select) {
  // A new stream for each call keeps one writer's format settings from reaching the next.
  std::ostringstream stream;
  select(stream);
  try {
    // Named in full because argument-dependent lookup on the object's type does not search the
    // nested io namespace.
    io::operator<<(stream, object);
  } catch (const exception::Error& error) {
    // What was written before the throw stays in the stream, so the message follows the partial
    // text.
    stream << "\nerror: ";
    io::operator<<(stream, error);
  }
  return stream.str();
}

template <typename Object, std::size_t count>
std::string textsOf(const Object& object, const std::pair<const char*, SelectWriter> (&writers)[count]) {
  std::string texts;
  for (const auto& writer : writers) {
    // The row "sa" gives "=== sa", a line feed, the text and another line feed.
    texts += std::string("=== ") + writer.first + "\n" + textOf(object, writer.second) + "\n";
  }
  return texts;
}

} // namespace

std::string writerText(const PetriNet& net, const SelectWriter& select) { return textOf(net, select); }

std::string writerText(const Automaton& automaton, const SelectWriter& select) {
  return textOf(automaton, select);
}

std::string netTexts(const PetriNet& net) {
  const std::pair<const char*, SelectWriter> writers[] = {
      {"owfn", [](std::ostream& s) { s << io::owfn; }},
      {"zorva", [](std::ostream& s) { s << io::zorva << io::formula; }},
      {"pnml", [](std::ostream& s) { s << io::pnml; }},
      {"woflan", [](std::ostream& s) { s << io::woflan; }},
      {"dot", [](std::ostream& s) { s << io::dot; }},
      {"stat", [](std::ostream& s) { s << io::stat; }},
  };
  return textsOf(net, writers);
}

std::string automatonTexts(const Automaton& automaton) {
  const std::pair<const char*, SelectWriter> writers[] = {
      {"sa", [](std::ostream& s) { s << io::sa; }},
      {"dot", [](std::ostream& s) { s << io::dot; }},
      {"stat", [](std::ostream& s) { s << io::stat; }},
  };
  return textsOf(automaton, writers);
}

} // namespace testing
} // namespace vondrel
