#pragma once

#include <cstddef>
#include <cstdlib>
#include <istream>
#include <sstream>
#include <string>
#include <utility>

#include "petrinet.h"

namespace vondrel {
namespace parser {

/// Raises a syntax error (exception::InputError::SYNTAX_ERROR) at the line and token of the stream
/// whose input file name the stream's meta information gives; the name is added empty when absent.
[[noreturn]] void error(std::istream& is, unsigned int line, const std::string& token,
                        const std::string& message);

/// Raises a semantic error (exception::InputError::SEMANTIC_ERROR), with the file name found as
/// for error.
[[noreturn]] void semanticError(std::istream& is, unsigned int line, const std::string& token,
                                const std::string& message);

/// A number as a scanner hands it to its grammar, which converts it to the type of the number's
/// place: the text, allocated with malloc and released by the rule that consumes it, and the line
/// it stands on.
struct NumberText {
  char* text;
  unsigned int line;
};

/// The decimal number at the start of the text as a value of the target type (int or unsigned
/// int), read as atoi reads it: leading blanks, a sign and the digits up to the first other
/// character; no digits give 0. A value that the type cannot hold is a syntax error "number out
/// of range" at the line, with the text as its token.
template <typename Target> Target toNumber(std::istream& is, unsigned int line, const char* text);

/// A copy of a token text for the parser, allocated with malloc and released with free by the
/// grammar rule that consumes it; std::bad_alloc when no memory is left.
char* copyText(const char* text);
/// As above, for the first length bytes of the text.
char* copyText(const char* text, std::size_t length);

/// Replaces the text of a reader's name buffer with the value, as the stream writes it.
template <typename Value> void replaceText(std::stringstream& text, const Value& value) {
  text.str("");
  text.clear();
  text << value;
}

/// The display name of a grammar symbol in syntax-error messages: the end of input is "$end", a
/// token number the grammar does not know is "$undefined", every other symbol keeps its name.
template <typename BisonParser> std::string symbolName(typename BisonParser::symbol_kind_type kind) {
  using kinds = typename BisonParser::symbol_kind;
  if (kind == kinds::S_YYEOF) {
    return "$end";
  }
  if (kind == kinds::S_YYUNDEF) {
    return "$undefined";
  }
  return BisonParser::symbol_name(kind);
}

/// The syntax-error message for a parser's error context: "syntax error", the unexpected token
/// and, when there are at most four, the tokens that the parser's state expected instead.
template <typename BisonParser>
std::string syntaxErrorMessage(const typename BisonParser::context& context) {
  using kinds = typename BisonParser::symbol_kind;
  std::string message = "syntax error";
  if (context.token() == kinds::S_YYEMPTY) {
    return message;
  }
  message += ", unexpected ";
  message += symbolName<BisonParser>(context.token());
  // The generated parser gives no token at all when more than the array holds are expected.
  constexpr int maximum = 4;
  typename BisonParser::symbol_kind_type expected[maximum];
  const int count = context.expected_tokens(expected, maximum);
  for (int i = 0; i < count; ++i) {
    message += i == 0 ? ", expecting " : " or ";
    message += symbolName<BisonParser>(expected[i]);
  }
  return message;
}

/// Base of every format's reader object: the generated parser, the scanner, the stream being read
/// and the net under construction. A reader object lives for one call of its parse function.
template <typename BisonParser, typename Lexer, typename Parser> class AbstractParser {
public:
  BisonParser parser_;
  Lexer lexer_;
  /// The stream being read; null until the parse function sets it.
  std::istream* is_;
  PetriNet net_;

  /// Keeps the template abstract; every reader object defines it with an empty body.
  virtual void implementMe() = 0;

  /// Returns when the condition holds, else raises a semantic error at the scanner's line and
  /// last token.
  void check(bool condition, const std::string& message) {
    if (!condition) {
      semanticError(*is_, lexer_.lineno(), lexer_.YYText(), message);
    }
  }
  /// As above; the message text is only made into a string when the check fails.
  void check(bool condition, const char* message) {
    if (!condition) {
      semanticError(*is_, lexer_.lineno(), lexer_.YYText(), message);
    }
  }

  /// Raises a syntax error at the scanner's line and last token.
  [[noreturn]] void syntaxError(const std::string& message) {
    error(*is_, lexer_.lineno(), lexer_.YYText(), message);
  }

  /// The value of a number token as the target type (see toNumber). The token's text is then
  /// released and cleared, so that the grammar's destructor of values does not release it again.
  template <typename Target> Target takeNumber(NumberText& number) {
    const Target value = toNumber<Target>(*is_, number.line, number.text);
    std::free(number.text);
    number.text = nullptr;
    return value;
  }
  /// Releases and clears the text of a number token that the form reads but does not use.
  void dropNumber(NumberText& number) {
    std::free(number.text);
    number.text = nullptr;
  }

  /// Reads the whole stream into the reader object: attaches the scanner to the stream and runs
  /// the parser, whose errors leave as exceptions.
  void read(std::istream& is) {
    is_ = &is;
    lexer_.switch_streams(&is, nullptr);
    if (parser_.parse() != 0) {
      // The grammars have no error recovery, so a parse that stops without an exception would
      // only hand back a half-built result.
      syntaxError("syntax error");
    }
  }

protected:
  /// The reader object passes itself, so that the parser and the scanner can reach its fields.
  explicit AbstractParser(Parser& self) : parser_(self), lexer_(self), is_(nullptr), net_() {}
  ~AbstractParser() = default;
  AbstractParser(const AbstractParser&) = delete;
  AbstractParser& operator=(const AbstractParser&) = delete;
};

/// Reads one net from the stream with a reader object of type Reader: the body of every net
/// format's parse function. The reader's net is handed over whole instead of copied node by node.
template <typename Reader> PetriNet parseNet(std::istream& is) {
  Reader reader;
  reader.read(is);
  return std::move(reader.net_);
}

/// Reads one net from the stream with a reader object of type Reader and assigns it to net, which
/// is left as it was when an error ends the read. The reader's net is moved into net directly:
/// a move re-points every node, so going through the parse function's result would do it twice.
template <typename Reader> void readNet(std::istream& is, PetriNet& net) {
  Reader reader;
  reader.read(is);
  net = std::move(reader.net_);
}

/// Base of every format's scanner, between the generated scanner class of the format and the
/// format's own Lexer: it reads from the reader object's stream and reports scanner errors as
/// syntax errors.
template <typename Parser, typename SemanticType, typename FlexLexerT>
class AbstractLexer : public FlexLexerT {
public:
  Parser& reader_;
  /// Where the rule actions store the value of the token they return; set before every request.
  SemanticType* yylval;

  int yylex() override = 0;

  /// Raises a syntax error at the current line with the text matched last, NUL bytes included.
  void LexerError(const char* message) override {
    error(*reader_.is_, this->lineno(), std::string(this->YYText(), this->YYLeng()), message);
  }

  /// The text matched last as a number token for the grammar.
  NumberText numberText() {
    return NumberText{copyText(this->YYText()), static_cast<unsigned int>(this->lineno())};
  }

  /// Constructs the generated scanner with no input and no output stream.
  explicit AbstractLexer(Parser& reader) : FlexLexerT(nullptr, nullptr), reader_(reader), yylval(nullptr) {}

protected:
  /// Reads a block from the reader object's stream itself, so that the stream's end-of-file and
  /// fail states show what was consumed: 0 at the end of the stream or after a failure, -1 when
  /// the read leaves the stream bad.
  int LexerInput(char* buffer, int size) override {
    std::istream& in = *reader_.is_;
    if (in.eof() || in.fail()) {
      return 0;
    }
    in.read(buffer, size);
    if (in.bad()) {
      return -1;
    }
    return static_cast<int>(in.gcount());
  }
};

/// The next token for a format's generated parser, which calls it by this name: tells the
/// reader object's scanner where to store the token's value and asks it for the token.
template <typename SemanticType, typename Location, typename Reader>
int yylex(SemanticType* value, Location*, Reader& reader) {
  reader.lexer_.yylval = value;
  return reader.lexer_.yylex();
}

} // namespace parser
} // namespace vondrel
