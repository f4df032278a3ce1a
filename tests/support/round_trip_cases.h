#pragma once

#include <ios>
#include <ostream>
#include <string>
#include <vector>

namespace vondrel {
namespace testing {

/// A format manipulator such as io::owfn.
using Format = std::ios_base& (*)(std::ios_base&);

/// One row of a round-trip table: a text and what becomes of it. With an error, the reader
/// refuses the text with that error as the error printer prints it (input file "net"). Without
/// one, the text reads, the text written from what was read holds the fragment, and that text
/// reads back and is written the same again.
struct RoundTripCase {
  std::string name;
  std::string text;
  std::string fragment;
  std::string error;
};

inline void PrintTo(const RoundTripCase& row, std::ostream* os) { *os << row.name; }

/// A place of a number in a format: a text in which "#" stands for the number, the fragment of
/// the written text in which "#" stands for it again, and whether the place takes the range of
/// int (else that of unsigned int).
struct NumberPlace {
  const char* name;
  std::string text;
  std::string fragment;
  bool signedInt;
};

/// The rows of the numbers 2^31-1, 2^31, 2^32-1, 2^32 and a 20-digit one in each place: a
/// number that the place's type holds reads and comes back, any other is refused with "number
/// out of range" on the line of the "#".
std::vector<RoundTripCase> numberCases(const std::vector<NumberPlace>& places);

/// Checks the row for nets in the format.
void expectNetRoundTrip(const RoundTripCase& row, Format format);
/// Checks the row for automata in the format.
void expectAutomatonRoundTrip(const RoundTripCase& row, Format format);

} // namespace testing
} // namespace vondrel
