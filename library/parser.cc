#include "parser.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "exception.h"
#include "myio.h"

namespace vondrel {
namespace parser {

namespace {
/// The stream's input file name; an empty entry is added when the stream has none.
const std::string& inputFileName(std::istream& is) {
  return io::util::StreamMetaData<io::util::MetaMap>::data(is)[io::INPUTFILENAME];
}

/// The copy that a string duplication returned; std::bad_alloc when it found no memory.
char* allocated(char* copy) {
  if (copy == nullptr) {
    throw std::bad_alloc();
  }
  return copy;
}
} // namespace

void error(std::istream& is, unsigned int line, const std::string& token, const std::string& message) {
  throw exception::InputError(exception::InputError::SYNTAX_ERROR, inputFileName(is), static_cast<int>(line),
                              token, message);
}

void semanticError(std::istream& is, unsigned int line, const std::string& token, const std::string& message) {
  throw exception::InputError(exception::InputError::SEMANTIC_ERROR, inputFileName(is), static_cast<int>(line),
                              token, message);
}

int toInt(const char* text) {
  // What glibc's atoi does; unlike atoi itself this is defined for every text.
  return static_cast<int>(std::strtol(text, nullptr, 10));
}

char* copyText(const char* text) {
  return allocated(strdup(text));
}

char* copyText(const char* text, std::size_t length) {
  return allocated(strndup(text, length));
}

} // namespace parser
} // namespace vondrel
