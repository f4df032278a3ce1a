/*
 * Checks that a text survives reading and writing, for nets and automata alike, and generates rows
 * that probe the limits of number types. A row goes through readInto and then either has its error
 * compared or is written, read into a second object and written again. The templates work on the
 * object type, and the two exported functions at the end pick it.
 */
#include "round_trip_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "automaton.h"
#include "exception.h"
#include "myio.h"
#include "petrinet.h"

namespace vondrel {
namespace testing {

namespace {

// Replaces the first mark only; a text without one comes back unchanged.
std::string replaced(std::string text, const std::string& number) {
  const std::size_t mark = text.find('#');
  return mark == std::string::npos ? text : text.replace(mark, 1, number);
}

/// Reads the text into the object; the printed error when the reader refuses it, else empty.
template <typename Object> std::string readInto(const std::string& text, Format format, Object& object) {
  std::istringstream in(text);
  in >> format >> io::meta(io::INPUTFILENAME, "net");
  try {
    io::operator>>(in, object);
  } catch (const exception::InputError& error) {
    std::ostringstream printed;
    io::operator<<(printed, error);
    return printed.str();
  }
  return "";
}

template <typename Object> std::string written(const Object& object, Format format) {
  std::ostringstream out;
  out << format;
  io::operator<<(out, object);
  return out.str();
}

template <typename Object> void expectRoundTrip(const RoundTripCase& row, Format format) {
  Object object;
  const std::string error = readInto(row.text, format, object);
  if (!row.error.empty()) {
    EXPECT_EQ(error, row.error);
    // A row that expects an error ends here, so its fragment is not looked at.
    return;
  }
  // ASSERT_EQ returns from this function on failure, so a half-read object is not written.
  ASSERT_EQ(error, "");
  const std::string first = written(object, format);
  EXPECT_NE(first.find(row.fragment), std::string::npos) << first;
  // A fresh object, so nothing from the first read can leak into the second text.
  Object again;
  ASSERT_EQ(readInto(first, format, again), "") << first;
  // The first written text is the yardstick, not the row's text, which may differ in layout from
  // what the writer produces.
  EXPECT_EQ(written(again, format), first);
}

} // namespace

std::vector<RoundTripCase> numberCases(const std::vector<NumberPlace>& places) {
  struct Number {
    const char* name;
    const char* digits;
    bool fitsInt;
    bool fitsUnsigned;
  };
  static const Number numbers[] = {{"IntMaximum", "2147483647", true, true},
                                   {"BeyondInt", "2147483648", false, true},
                                   {"UnsignedMaximum", "4294967295", false, true},
                                   {"BeyondUnsigned", "4294967296", false, false},
                                   {"TwentyDigits", "12345678901234567890", false, false}};
  std::vector<RoundTripCase> rows;
  for (const NumberPlace& place : places) {
    const std::string text = place.text;
    // Lines count from 1, so the number's line is one more than the newlines before the mark: in
    // "a\nb #" that is 1 + 1 = 2. The text must contain a mark, since the end of the counted range
    // comes from its position.
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + text.find('#'), '\n'));
    for (const Number& number : numbers) {
      RoundTripCase row{std::string(place.name) + number.name, replaced(text, number.digits), "", ""};
      // The place picks the column: 2147483648 is refused where int is read and accepted where
      // unsigned int is. Just one of fragment and error is filled, and expectRoundTrip takes a
      // non-empty error as a refusal.
      if (place.signedInt ? number.fitsInt : number.fitsUnsigned) {
        row.fragment = replaced(place.fragment, number.digits);
      } else {
        row.error = "net:" + std::to_string(line) + ": error near '" + number.digits + "': number out of range";
      }
      rows.push_back(row);
    }
  }
  return rows;
}

void expectNetRoundTrip(const RoundTripCase& row, Format format) { expectRoundTrip<PetriNet>(row, format); }

void expectAutomatonRoundTrip(const RoundTripCase& row, Format format) {
  expectRoundTrip<Automaton>(row, format);
}

} // namespace testing
} // namespace vondrel
