// The pnml scanner: its tokens in the tag and content states, comments, processing instructions,
// quoted values, character references and character data, read as the parser reads them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "parser-pnml-wrapper.h"

using namespace vondrel;

namespace {

std::vector<std::string> tokens(const std::string& text) {
  using parser::pnml::yy::BisonParser;
  std::istringstream in(text);
  parser::pnml::Parser reader;
  reader.is_ = &in;
  reader.lexer_.switch_streams(&in, nullptr);
  std::vector<std::string> result;
  for (;;) {
    BisonParser::semantic_type value;
    value.str = nullptr;
    BisonParser::location_type location;
    const int token = parser::yylex(&value, &location, reader);
    if (token <= 0) {
      return result;
    }
    // Token numbers start at 258, the grammar's symbols of the tokens at 3.
    std::string name = BisonParser::symbol_name(static_cast<BisonParser::symbol_kind_type>(token - 255));
    if (value.str != nullptr) {
      name += "(" + std::string(value.str) + ")";
      std::free(value.str);
    }
    result.push_back(name);
  }
}

struct TokenCase {
  const char* name;
  std::string text;
  std::vector<std::string> tokens;
};

void PrintTo(const TokenCase& row, std::ostream* os) { *os << row.name; }

const std::vector<TokenCase>& tokenCases() {
  static const std::vector<TokenCase> cases = {
      {"EmptyElement", "<a/>", {"XML_START(a)", "XML_SLASH", "XML_CLOSE"}},
      {"BlanksInsideTags", "<a \t\r\n / >", {"XML_START(a)", "XML_SLASH", "XML_CLOSE"}},
      {"BothQuoteStyles", R"(<a x="it's" y='say "hi"'/>)",
       {"XML_START(a)", "XML_NAME(x)", "XML_EQ", R"(XML_VALUE("it's"))", "XML_NAME(y)", "XML_EQ",
        R"(XML_VALUE('say "hi"'))", "XML_SLASH", "XML_CLOSE"}},
      {"LineFeedsInValues", "<a x='1\n2'/>", {"XML_START(a)", "XML_NAME(x)", "XML_EQ", "XML_VALUE('1\n2')",
                                              "XML_SLASH", "XML_CLOSE"}},
      {"CharacterReferencesInValuesAreKept", R"(<a x="&#65;&#x4a;&#xFf;"/>)",
       {"XML_START(a)", "XML_NAME(x)", "XML_EQ", R"(XML_VALUE("&#65;&#x4a;&#xFf;"))", "XML_SLASH", "XML_CLOSE"}},
      {"NameCharacters", "<_a.b-9 \xe9t\xe9='1'/>",
       {"XML_START(_a.b-9)", "XML_NAME(\xe9t\xe9)", "XML_EQ", "XML_VALUE('1')", "XML_SLASH", "XML_CLOSE"}},
      {"ContentAndEndTag", "<a>text</a>", {"XML_START(a)", "XML_CLOSE", "XML_DATA(text)", "XML_END", "XML_NAME(a)",
                                          "XML_CLOSE"}},
      {"EndTagWithoutName", "<a></>", {"XML_START(a)", "XML_CLOSE", "XML_END", "XML_CLOSE"}},
      {"BlanksAloneAreNoData", "<a> \r\n\t </a>", {"XML_START(a)", "XML_CLOSE", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
      {"BlanksBeforeTextBelongToIt", "<a>\r\n  5 \r\n</a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(\r\n  5 \r)", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
      {"CharacterReferencesInData", "<a>&#65;x&#x4A;</a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(&#65;x&#x4A;)", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
      {"EntityReferencesInValues", R"(<a x="&amp;&lt;&gt;" y='&quot;&apos;'/>)",
       {"XML_START(a)", "XML_NAME(x)", "XML_EQ", R"(XML_VALUE("&amp;&lt;&gt;"))", "XML_NAME(y)", "XML_EQ",
        R"(XML_VALUE('&quot;&apos;'))", "XML_SLASH", "XML_CLOSE"}},
      {"EntityReferencesInData", "<a>x&amp;y\n&lt;&gt;&quot;&apos;</a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(x&amp;y\n&lt;&gt;&quot;&apos;)", "XML_END", "XML_NAME(a)",
        "XML_CLOSE"}},
      {"UndefinedEntitySplitsData", "<a>x&nbsp;y</a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(x)", "XML_DATA(&)", "XML_DATA(nbsp;y)", "XML_END", "XML_NAME(a)",
        "XML_CLOSE"}},
      {"HexReferenceNeedsDigits", "<a>&#x;</a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(&)", "XML_DATA(#x;)", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
      {"CommentSplitsData", "<a>one<!-- c -->two</a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(one)", "XML_DATA(two)", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
      {"CommentsBeforeTheRoot", " <!-- one -->\n<!---->\n<a/>", {"XML_START(a)", "XML_SLASH", "XML_CLOSE"}},
      {"DoubleDashInsideComment", "<!-- a -- b --><a/>", {"XML_START(a)", "XML_SLASH", "XML_CLOSE"}},
      {"ThreeDashesDoNotEndAComment", "<!-- a ---> <b/> --><a/>", {"XML_START(a)", "XML_SLASH", "XML_CLOSE"}},
      {"CommentInsideATag", "<a <!-- x --> b='1'/>",
       {"XML_START(a)", "XML_NAME(b)", "XML_EQ", "XML_VALUE('1')", "XML_SLASH", "XML_CLOSE"}},
      {"XmlDeclaration", "<?xml version='1.0' encoding=\"UTF-8\"?>\r\n<a/>", {"XML_START(a)", "XML_SLASH", "XML_CLOSE"}},
      {"ReferencesInAnInstruction", "<?xml a='&amp;&#65;'?><a/>", {"XML_START(a)", "XML_SLASH", "XML_CLOSE"}},
      {"ByteOrderMarkAtTheStart", "\xEF\xBB\xBF<a/>", {"XML_START(a)", "XML_SLASH", "XML_CLOSE"}},
      {"ByteOrderMarkElsewhereIsText", "<a>\xEF\xBB\xBF</a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(\xEF\xBB\xBF)", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
      {"InstructionRunsToTheLastEndBeforeAnElement", "<?a ?> b ?>\n<a/>", {"XML_START(a)", "XML_SLASH", "XML_CLOSE"}},
      {"InstructionInContentIsData", "<a><?x y?></a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(<)", "XML_DATA(?x y?>)", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
      {"CdataIsData", "<a><![CDATA[x]]></a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(<)", "XML_DATA(![CDATA[x]]>)", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
      {"GreaterThanIsData", "<a>1 > 0</a>",
       {"XML_START(a)", "XML_CLOSE", "XML_DATA(1 > 0)", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
      {"StartTagInContent", "<a> <b/></a>",
       {"XML_START(a)", "XML_CLOSE", "XML_START(b)", "XML_SLASH", "XML_CLOSE", "XML_END", "XML_NAME(a)", "XML_CLOSE"}},
  };
  return cases;
}

class PnmlScanner : public ::testing::TestWithParam<TokenCase> {};

TEST_P(PnmlScanner, Tokens) { EXPECT_EQ(tokens(GetParam().text), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(AllCases, PnmlScanner, ::testing::ValuesIn(tokenCases()),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

TEST(PnmlScannerWord, SkipsWhiteSpaceAndTheAngleBracket) {
  for (const auto& row : std::vector<std::pair<const char*, const char*>>{
           {"<place", "place"}, {" \t\v\f\r\n<<net x", "net"}, {"<a\nb", "a"}, {"", ""}}) {
    char* word = parser::pnml::yy::Lexer::word(row.first);
    EXPECT_STREQ(word, row.second);
    std::free(word);
  }
}

TEST(PnmlScannerSanitize, TrimsBlanksTabsAndLineEnds) {
  EXPECT_EQ(parser::pnml::Parser::sanitize("\r\n\t 5 x \t\r\n"), "5 x");
  EXPECT_EQ(parser::pnml::Parser::sanitize(" \n "), "");
  EXPECT_EQ(parser::pnml::Parser::sanitize("\v5\f"), "\v5\f");
}

} // namespace
