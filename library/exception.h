#pragma once

#include <string>

namespace vondrel {
namespace exception {

/// Base of the library's exceptions: a message. Thrown by value.
class Error {
public:
  std::string message_;

  explicit Error(const std::string& message);
};

/// An error in an input text: its kind, the file, the line, the token and a message.
class InputError : public Error {
public:
  enum Type { SYNTAX_ERROR = 0, SEMANTIC_ERROR = 1 };

  Type type_;
  std::string token_;
  /// The input line; 0 or less when no line is known.
  int line_;
  std::string filename_;

  InputError(Type type, const std::string& filename, int line, const std::string& token,
             const std::string& message);
};

/// A failed condition of a client's own checks; the message is the condition's text.
class AssertionFailedError : public Error {
public:
  std::string file_;
  unsigned line_;

  AssertionFailedError(const std::string& file, unsigned line, const std::string& condition);
};

/// Output that a writer cannot express in its format.
class NotImplementedError : public Error {
public:
  explicit NotImplementedError(const std::string& message);
};

} // namespace exception
} // namespace vondrel
