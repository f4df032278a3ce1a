#pragma once

#include <cstdlib>
#include <ios>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"

namespace vondrel {
namespace testing {

/// One row of a reader's error table: the text read and the error it must raise.
struct InputErrorCase {
  const char* name;
  std::string text;
  exception::InputError::Type kind;
  int line;
  /// A string, so that a NUL byte can be the token.
  std::string token;
  const char* message;
};

void PrintTo(const InputErrorCase& row, std::ostream* os);

/// Reads the row's text as a net in the format, with the input file name set on the stream, and
/// checks that the read raises the row's error with that file name.
void expectInputError(const InputErrorCase& row, std::ios_base& (*format)(std::ios_base&),
                      const std::string& fileName);

/// The printed input error that reading the text as a net in the format raises, with the input
/// file name set on the stream; empty (and a test failure) when the read succeeds.
std::string printedInputError(const std::string& text, std::ios_base& (*format)(std::ios_base&),
                              const std::string& fileName);

/// One row of a scanner's token table.
struct ScannerCase {
  const char* name;
  std::string text;
  std::vector<std::string> tokens;
};

inline void PrintTo(const ScannerCase& row, std::ostream* os) { *os << row.name; }

/// The tokens that the scanner of the reader object type Reader gives for the text, asked for as
/// the parser asks: each token's grammar name, names and numbers with their text in parentheses.
template <typename Reader> std::vector<std::string> scannedTokens(const std::string& text) {
  using BisonParser = decltype(Reader::parser_);
  std::istringstream in(text);
  Reader reader;
  reader.is_ = &in;
  reader.lexer_.switch_streams(&in, nullptr);
  std::vector<std::string> result;
  for (;;) {
    typename BisonParser::semantic_type value;
    typename BisonParser::location_type location;
    // The readers' shared yylex, found through the reader object's base class.
    const int token = yylex(&value, &location, reader);
    if (token <= 0) {
      return result;
    }
    // Token numbers start at 258, the grammar's symbols of the tokens at 3.
    std::string name =
        BisonParser::symbol_name(static_cast<typename BisonParser::symbol_kind_type>(token - 255));
    if (token == BisonParser::token::IDENT) {
      name += "(" + std::string(value.yt_str) + ")";
      std::free(value.yt_str);
    } else if (token == BisonParser::token::NUMBER || token == BisonParser::token::NEGATIVE_NUMBER) {
      name += "(" + std::string(value.yt_number.text) + ")";
      std::free(value.yt_number.text);
    }
    result.push_back(name);
  }
}

} // namespace testing
} // namespace vondrel
