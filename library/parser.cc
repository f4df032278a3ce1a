#include "parser.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <limits>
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

template <typename Target> Target toNumber(std::istream& is, unsigned int line, const char* text) {
  const char* digit = text;
  while (std::isspace(static_cast<unsigned char>(*digit)) != 0) {
    ++digit;
  }
  const bool negative = *digit == '-';
  if (*digit == '-' || *digit == '+') {
    ++digit;
  }
  using Limits = std::numeric_limits<Target>;
  // The largest magnitude of the sign's side; below 2^33, so the sum never overflows.
  const unsigned long long limit =
      negative ? 0ULL - static_cast<unsigned long long>(static_cast<long long>(Limits::min()))
               : static_cast<unsigned long long>(Limits::max());
  unsigned long long magnitude = 0;
  for (; *digit >= '0' && *digit <= '9'; ++digit) {
    magnitude = magnitude * 10 + static_cast<unsigned long long>(*digit - '0');
    if (magnitude > limit) {
      error(is, line, text, "number out of range");
    }
  }
  return negative ? static_cast<Target>(-static_cast<long long>(magnitude)) : static_cast<Target>(magnitude);
}

template int toNumber<int>(std::istream& is, unsigned int line, const char* text);
template unsigned int toNumber<unsigned int>(std::istream& is, unsigned int line, const char* text);

char* copyText(const char* text) {
  return allocated(strdup(text));
}

char* copyText(const char* text, std::size_t length) {
  return allocated(strndup(text, length));
}

} // namespace parser
} // namespace vondrel
