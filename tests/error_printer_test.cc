/*
 * Checks the exact text that the io stream inserters produce for each kind of error, and that
 * printing leaves the stream's own settings as they were. Every table row pairs a callable with
 * the text it should leave behind: the parameterized test hands the callable a fresh string
 * stream, the callable builds an error and prints it, and the test compares the result. The
 * inserters are called by qualified name, so the overload comes from the io namespace and depends
 * on the argument's static type.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "exception.h"
#include "myio.h"

using namespace vondrel;

namespace {

struct PrinterCase {
  // Becomes the last part of the test name, so it must be unique in the table and hold only
  // letters, digits or underscores.
  const char* title;
  std::function<void(std::ostream&)> print;
  std::string expected;
};

std::function<void(std::ostream&)> inputError(exception::InputError::Type type, const std::string& file,
                                              int line, const std::string& token, const std::string& message) {
  // Captures by copy, because the closure runs when the test does, long after the arguments of
  // this call are gone.
  return [=](std::ostream& stream) {
    const exception::InputError error(type, file, line, token, message);
    std::ostream& returned = io::operator<<(stream, error);
    EXPECT_EQ(&returned, &stream);
  };
}

constexpr auto SYNTAX = exception::InputError::SYNTAX_ERROR;
constexpr auto SEMANTIC = exception::InputError::SEMANTIC_ERROR;

} // namespace

class ErrorPrinters : public ::testing::TestWithParam<PrinterCase> {};

TEST_P(ErrorPrinters, OneLine) {
  std::ostringstream stream;
  GetParam().print(stream);
  EXPECT_EQ(stream.str(), GetParam().expected);
}

// With a line of 12 the prefix is "net.owfn:12:", while 0 and -4 drop the number and give
// "net.owfn:". An empty token drops the quoted part, and an empty file name still leaves its
// colon.
INSTANTIATE_TEST_SUITE_P(
    Errors, ErrorPrinters,
    ::testing::Values(
        PrinterCase{"Error",
                    [](std::ostream& stream) {
                      const exception::Error error("something failed");
                      std::ostream& returned = io::operator<<(stream, error);
                      EXPECT_EQ(&returned, &stream);
                    },
                    "something failed"},
        PrinterCase{"NotImplementedThroughError",
                    [](std::ostream& stream) {
                      const exception::NotImplementedError error("don't know how to print an empty conjunction");
                      io::operator<<(stream, static_cast<const exception::Error&>(error));
                    },
                    "don't know how to print an empty conjunction"},
        PrinterCase{"SyntaxError", inputError(SYNTAX, "net.owfn", 12, "PLACE", "syntax error, unexpected PLACE"),
                    "net.owfn:12: error near 'PLACE': syntax error, unexpected PLACE"},
        PrinterCase{"SemanticError", inputError(SEMANTIC, "net.owfn", 12, "p1", "node name already used"),
                    "net.owfn:12: error: 'p1': node name already used"},
        PrinterCase{"NoFileNoToken", inputError(SYNTAX, "", 3, "", "message"), ":3: error: message"},
        PrinterCase{"SemanticNoToken", inputError(SEMANTIC, "f", 1, "", "message"), "f:1: error: message"},
        PrinterCase{"LineZero", inputError(SYNTAX, "net.owfn", 0, "x", "message"),
                    "net.owfn: error near 'x': message"},
        PrinterCase{"NegativeLine", inputError(SEMANTIC, "net.owfn", -4, "x", "message"),
                    "net.owfn: error: 'x': message"},
        PrinterCase{"EverythingEmpty", inputError(SYNTAX, "", 0, "", ""), ": error: "},
        PrinterCase{"InputErrorThroughError",
                    [](std::ostream& stream) {
                      // Seen as a plain Error, the same object prints only its message, so "f", 2
                      // and "t" do not show up.
                      const exception::InputError error(SYNTAX, "f", 2, "t", "message");
                      io::operator<<(stream, static_cast<const exception::Error&>(error));
                    },
                    "message"},
        PrinterCase{"AssertionFailed",
                    [](std::ostream& stream) {
                      // The largest 32-bit unsigned value would come out as -1 if the line passed
                      // through a signed int.
                      const exception::AssertionFailedError error("petrinet.cc", 4294967295u, "place != nullptr");
                      std::ostream& returned = io::operator<<(stream, error);
                      EXPECT_EQ(&returned, &stream);
                    },
                    "petrinet.cc:4294967295: assertion failed: place != nullptr"},
        PrinterCase{"DecimalWhateverTheFlags",
                    [](std::ostream& stream) {
                      // In hexadecimal 26 would print as 1a, so both inserters have to force
                      // decimal. They add no line end, which is why the two texts run together in
                      // the expected string.
                      stream << std::hex;
                      io::operator<<(stream, exception::InputError(SYNTAX, "f", 26, "", "m"));
                      io::operator<<(stream, exception::AssertionFailedError("g", 26, "c"));
                    },
                    "f:26: error: mg:26: assertion failed: c"}),
    [](const ::testing::TestParamInfo<PrinterCase>& info) { return info.param.title; });

TEST(ErrorPrinters, TouchNoStreamSetting) {
  std::ostringstream stream;
  stream << io::owfn << io::util::delim("|") << io::util::mode(io::util::NAMES);
  io::operator<<(stream, exception::InputError(SEMANTIC, "f", 1, "t", "m"));
  EXPECT_EQ(io::util::StreamMetaData<io::util::Format>::data(stream), io::util::OWFN);
  EXPECT_EQ(io::util::StreamMetaData<io::util::Delim>::data(stream).delim, "|");
  EXPECT_EQ(io::util::StreamMetaData<io::util::Mode>::data(stream), io::util::NAMES);
}
