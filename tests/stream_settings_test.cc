/*
 * Checks the settings that manipulators attach to a stream. StreamMetaData, given the type of a
 * setting, returns the value one stream holds for that type; it starts at a default and is changed
 * with << or >>, which puts no characters into the stream. copyfmt carries the settings over to
 * another stream, where they must live on their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "myio.h"

using namespace vondrel;
using io::util::StreamMetaData;

TEST(StreamSettings, FreshStreamsHoldNothing) {
  std::ostringstream stream;
  EXPECT_EQ(StreamMetaData<io::util::Format>::data(stream), io::util::FORMAT_NOT_SET);
  EXPECT_EQ(StreamMetaData<io::util::Mode>::data(stream), io::util::MODE_NOT_SET);
  EXPECT_EQ(StreamMetaData<io::util::Delim>::data(stream).delim, "");
  EXPECT_FALSE(StreamMetaData<io::util::Role>::data(stream).role);
  EXPECT_FALSE(StreamMetaData<io::util::Formula>::data(stream).formula);
  EXPECT_TRUE(StreamMetaData<io::util::MetaMap>::data(stream).empty());
}

TEST(StreamSettings, FormatManipulators) {
  std::ostringstream viaDot;
  viaDot << io::dot;
  EXPECT_EQ(StreamMetaData<io::util::Format>::data(viaDot), io::util::DOT);
  std::ostringstream viaStat;
  viaStat << io::stat;
  EXPECT_EQ(StreamMetaData<io::util::Format>::data(viaStat), io::util::STAT);

  // Plain functions on std::ios_base are accepted by << and >> alike, so one table covers both
  // directions.
  const std::pair<std::ios_base& (*)(std::ios_base&), io::util::Format> bidirectional[] = {
      {io::owfn, io::util::OWFN}, {io::zorva, io::util::ZORVA}, {io::pnml, io::util::PNML},
      {io::woflan, io::util::WOFLAN}, {io::sa, io::util::SA}};
  for (const auto& entry : bidirectional) {
    std::ostringstream out;
    out << entry.first;
    EXPECT_EQ(StreamMetaData<io::util::Format>::data(out), entry.second);
    std::istringstream in;
    in >> entry.first;
    EXPECT_EQ(StreamMetaData<io::util::Format>::data(in), entry.second);
  }
  std::ostringstream other;
  // The settings made above belong to their streams and must not show in a new one.
  EXPECT_EQ(StreamMetaData<io::util::Format>::data(other), io::util::FORMAT_NOT_SET);
}

TEST(StreamSettings, ModeDelimiterAndFlags) {
  std::ostringstream stream;
  stream << io::util::mode(io::util::MARKINGS) << io::util::delim(", ") << io::noRoles << io::formula;
  EXPECT_EQ(StreamMetaData<io::util::Mode>::data(stream), io::util::MARKINGS);
  EXPECT_EQ(StreamMetaData<io::util::Delim>::data(stream).delim, ", ");
  // The flag starts as false and io::noRoles turns it on, so true is the state after noRoles.
  EXPECT_TRUE(StreamMetaData<io::util::Role>::data(stream).role);
  EXPECT_TRUE(StreamMetaData<io::util::Formula>::data(stream).formula);
  EXPECT_EQ(stream.str(), "");
}

TEST(StreamSettings, MetaInformation) {
  std::ostringstream stream;
  stream << io::meta(io::CREATOR, "first") << io::meta(io::CREATOR, "second") << io::meta(io::INVOCATION, "");
  const io::util::MetaMap& meta = StreamMetaData<io::util::MetaMap>::data(stream);
  // A repeated key overwrites the earlier text.
  EXPECT_EQ(meta.at(io::CREATOR), "second");
  EXPECT_EQ(meta.count(io::INVOCATION), 1u);
  EXPECT_EQ(meta.count(io::INPUTFILENAME), 0u);

  std::istringstream input;
  input >> io::meta(io::INPUTFILENAME, "net.owfn");
  EXPECT_EQ(StreamMetaData<io::util::MetaMap>::data(input).at(io::INPUTFILENAME), "net.owfn");
}

TEST(StreamSettings, CopiedSettingsAreIndependent) {
  // On the heap, so that the source can be destroyed while the copy is still in use.
  auto source = std::make_unique<std::ostringstream>();
  *source << io::pnml << io::meta(io::CREATOR, "me") << io::util::delim(";");
  auto copy = std::make_unique<std::ostringstream>();
  *copy << io::owfn << io::meta(io::INVOCATION, "old");
  copy->copyfmt(*source);
  EXPECT_EQ(StreamMetaData<io::util::Format>::data(*copy), io::util::PNML);
  EXPECT_EQ(StreamMetaData<io::util::MetaMap>::data(*copy).at(io::CREATOR), "me");
  // The old map is replaced and not merged, so the copy's earlier INVOCATION entry is gone.
  EXPECT_EQ(StreamMetaData<io::util::MetaMap>::data(*copy).count(io::INVOCATION), 0u);

  *copy << io::meta(io::CREATOR, "changed");
  EXPECT_EQ(StreamMetaData<io::util::MetaMap>::data(*source).at(io::CREATOR), "me");
  source.reset();
  EXPECT_EQ(StreamMetaData<io::util::MetaMap>::data(*copy).at(io::CREATOR), "changed");
  EXPECT_EQ(StreamMetaData<io::util::Delim>::data(*copy).delim, ";");
  // Destroyed explicitly after the source: data shared by the two streams would be freed twice
  // here.
  copy.reset();
}
