// Nets whose place names are crafted against the standard string hash (every name's hash has the
// same bits 6 to 16, so that all of them would share a few home slots of a table hashed with it)
// read as well as any other: every place is found under its name with its tokens, and every arc
// joins the right nodes with the right weight.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "invariants.h"
#include "myio.h"
#include "petrinet.h"

using namespace vondrel;
using io::operator>>;
using vondrel::testing::netInvariantsHold;

namespace {

constexpr std::size_t placeCount = 3000;

/// The first names "p<number>" whose hashes have bits 6 to 16 clear.
std::vector<std::string> craftedNames() {
  std::vector<std::string> names;
  const std::hash<std::string> hash;
  const std::size_t mask = (std::size_t(1) << 17) - 1;
  for (std::uint64_t number = 0; names.size() < placeCount; ++number) {
    std::string name = "p" + std::to_string(number);
    if ((hash(name) & mask) < 64) {
      names.push_back(name);
    }
  }
  return names;
}

/// The net every text describes: place i holds i % 3 tokens; transition t<i> takes one token
/// from place 2i and two from place 2i + 1 and puts three on place 2i + 2 and one on place 2i + 3
/// (wrapping around), so that every place has one transition before and one after it.
std::size_t next(std::size_t place) { return (place + 2) % placeCount; }
unsigned tokens(std::size_t place) { return static_cast<unsigned>(place % 3); }

std::string owfnText(const std::vector<std::string>& names) {
  std::string text = "PLACE\n  INTERNAL ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : ", ") + names[i];
  }
  text += ";\n\nINITIALMARKING\n  ";
  std::string separator;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (tokens(i) != 0) {
      text += separator + names[i] + ":" + std::to_string(tokens(i));
      separator = ", ";
    }
  }
  text += ";\n\nFINALCONDITION\n  TRUE;\n";
  for (std::size_t i = 0; 2 * i < names.size(); ++i) {
    text += "\nTRANSITION t" + std::to_string(i) + "\n  CONSUME " + names[2 * i] + ":1, " + names[2 * i + 1] +
            ":2;\n  PRODUCE " + names[next(2 * i)] + ":3, " +
            names[next(2 * i + 1)] + ":1;\n";
  }
  return text;
}

std::string woflanText(const std::vector<std::string>& names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += "place \"" + names[i] + "\"" + (tokens(i) != 0 ? " init " + std::to_string(tokens(i)) : "") + ";\n";
  }
  const auto quoted = [](const std::string& name) { return " \"" + name + "\""; };
  for (std::size_t i = 0; 2 * i < names.size(); ++i) {
    const std::string& doubled = quoted(names[2 * i + 1]);
    const std::string& produced = quoted(names[next(2 * i)]);
    text += "trans \"t" + std::to_string(i) + "\"\n  in" + quoted(names[2 * i]) + doubled + doubled + "\n  out" +
            produced + produced + produced + quoted(names[next(2 * i + 1)]) + ";\n";
  }
  return text;
}

struct FormatCase {
  const char* name;
  std::ios_base& (*format)(std::ios_base&);
  std::string (*text)(const std::vector<std::string>&);
};

class CraftedNames : public ::testing::TestWithParam<FormatCase> {};

/// The weight of the arc from source to target, 0 when there is none.
unsigned weight(const PetriNet& net, const Node& source, const Node& target) {
  const Arc* arc = net.findArc(source, target);
  return arc == nullptr ? 0 : arc->getWeight();
}

TEST_P(CraftedNames, ReadRight) {
  const std::vector<std::string> names = craftedNames();
  std::istringstream in(GetParam().text(names));
  in >> GetParam().format;
  PetriNet net;
  in >> net;

  ASSERT_EQ(net.getPlaces().size(), placeCount);
  ASSERT_EQ(net.getTransitions().size(), placeCount / 2);
  for (std::size_t i = 0; i < placeCount; ++i) {
    const Place* place = net.findPlace(names[i]);
    ASSERT_NE(place, nullptr) << names[i];
    EXPECT_EQ(place->getTokenCount(), tokens(i)) << names[i];
    EXPECT_EQ(place->getPreset().size(), 1u) << names[i];
    EXPECT_EQ(place->getPostset().size(), 1u) << names[i];
  }
  for (std::size_t i = 0; 2 * i < placeCount; ++i) {
    const Transition* transition = net.findTransition("t" + std::to_string(i));
    ASSERT_NE(transition, nullptr) << i;
    EXPECT_EQ(transition->getPreset().size(), 2u) << i;
    EXPECT_EQ(transition->getPostset().size(), 2u) << i;
    EXPECT_EQ(weight(net, *net.findPlace(names[2 * i]), *transition), 1u) << i;
    EXPECT_EQ(weight(net, *net.findPlace(names[2 * i + 1]), *transition), 2u) << i;
    EXPECT_EQ(weight(net, *transition, *net.findPlace(names[next(2 * i)])), 3u) << i;
    EXPECT_EQ(weight(net, *transition, *net.findPlace(names[next(2 * i + 1)])), 1u) << i;
  }
  EXPECT_TRUE(netInvariantsHold(net));
}

INSTANTIATE_TEST_SUITE_P(Formats, CraftedNames,
                         ::testing::Values(FormatCase{"owfn", io::owfn, owfnText},
                                           FormatCase{"woflan", io::woflan, woflanText}),
                         [](const ::testing::TestParamInfo<FormatCase>& info) { return std::string(info.param.name); });

} // namespace
