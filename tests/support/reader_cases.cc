/*
 * Feeds a text to the net reader and looks at the InputError it raises, either field by field or
 * as printed text. Both functions set the format and the file name on the stream before reading,
 * because the error has to carry that name. Only InputError is caught; another exception leaves
 * the function.
 */
#include "reader_cases.h"

#include <gtest/gtest.h>

#include "myio.h"
#include "petrinet.h"

namespace vondrel {
namespace testing {

void PrintTo(const InputErrorCase& row, std::ostream* os) { *os << row.name; }

void expectInputError(const InputErrorCase& row, std::ios_base& (*format)(std::ios_base&),
                      const std::string& fileName) {
  std::istringstream in(row.text);
  in >> format >> io::meta(io::INPUTFILENAME, fileName);
  PetriNet net;
  try {
    io::operator>>(in, net);
    // Reached only when the read returned normally; the failure is recorded without ending the
    // test.
    ADD_FAILURE() << "no error for: " << row.text;
  } catch (const exception::InputError& error) {
    EXPECT_EQ(error.type_, row.kind);
    EXPECT_EQ(error.filename_, fileName);
    EXPECT_EQ(error.line_, row.line);
    EXPECT_EQ(error.token_, row.token);
    EXPECT_EQ(error.message_, row.message);
  }
}

std::string printedInputError(const std::string& text, std::ios_base& (*format)(std::ios_base&),
                              const std::string& fileName) {
  std::istringstream in(text);
  in >> format >> io::meta(io::INPUTFILENAME, fileName);
  PetriNet net;
  try {
    io::operator>>(in, net);
    ADD_FAILURE() << "no error for: " << text;
  } catch (const exception::InputError& error) {
    std::ostringstream printed;
    io::operator<<(printed, error);
    return printed.str();
  }
  // Gives the caller a value to compare after the failure above.
  return "";
}

} // namespace testing
} // namespace vondrel
