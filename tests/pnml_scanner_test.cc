// The pnml scanner: its tokens in the tag and content states, comments, processing instructions,
// quoted values, character references and character data, read as the parser reads them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "exception.h"
#include "parser-pnml-wrapper.h"

using namespace vondrel;

namespace {

// Runs the scanner alone, without the grammar: it calls yylex until the input ends and gives each
// token's name, with its text in parentheses when it has one, as in "XML_START(a)" or plain
// "XML_SLASH". An InputError is not caught here, so a text that the scanner refuses fails its
// test; tokensAndLines() is the one to use for such texts.
std::vector<std::string> tokens(const std::string& text) {
  using parser::pnml::yy::BisonParser;
  // Declared before the reader, which keeps a pointer to it, so the stream is destroyed after the
  // reader.
  std::istringstream in(text);
  // A new reader for each call, so that the scanner's state and line count start afresh and the
  // cases don't depend on their order.
  parser::pnml::Parser reader;
  reader.is_ = &in;
  // The null output stream leaves the scanner's own output as it is; only the input is switched.
  reader.lexer_.switch_streams(&in, nullptr);
  std::vector<std::string> result;
  for (;;) {
    BisonParser::semantic_type value;
    // Must be reset before each call: yylex leaves str alone for tokens without text, such as
    // XML_SLASH, and the check below would otherwise read and free an indeterminate pointer.
    value.str = nullptr;
    BisonParser::location_type location;
    const int token = parser::yylex(&value, &location, reader);
    // Zero is the end of the input. It has to be caught before the name is looked up, since the
    // shift by 255 would make it a negative symbol.
    if (token <= 0) {
      return result;
    }
    // Token numbers start at 258, the grammar's symbols of the tokens at 3.
    std::string name = BisonParser::symbol_name(static_cast<BisonParser::symbol_kind_type>(token - 255));
    if (value.str != nullptr) {
      name += "(" + std::string(value.str) + ")";
      // The text belongs to the caller once yylex returns. The line above has copied it into the
      // name, so it can be released here, and with free, because it is a C allocation.
      std::free(value.str);
    }
    result.push_back(name);
  }
}

// One row for both suites below. In tokenCases() the expected strings are bare tokens, while in
// commentCases() each one also carries its line, and the list closes with the "$end" entry or an
// error.
struct TokenCase {
  // Becomes part of the test's name, so within one list it must be unique and hold nothing but
  // letters, digits and underscores.
  const char* name;
  std::string text;
  std::vector<std::string> tokens;
};

// GoogleTest finds this by the argument's type and prints the row's name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const TokenCase& row, std::ostream* os) { *os << row.name; }

const std::vector<TokenCase>& tokenCases() {
  // Data keeps its leading white space but loses a line feed that stands right before markup:
  // "\r\n  5 \r\n" gives "\r\n  5 \r". A line feed inside the text stays. A '<' or '&' in content
  // that starts no known markup or reference is a data token of its own and the rest follows as
  // another, so "x&nbsp;y" comes out as "x", "&" and "nbsp;y". References are passed on undecoded.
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

// Compares the whole list, so a missing, extra or differently split token fails as well as a wrong
// one.
TEST_P(PnmlScanner, Tokens) { EXPECT_EQ(tokens(GetParam().text), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(AllCases, PnmlScanner, ::testing::ValuesIn(tokenCases()),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

/// Every token with the line it ends on ("XML_DATA(<)@2"), then the end of the input with its line
/// and the text the scanner holds there, or the scanner's error with its line and token.
std::vector<std::string> tokensAndLines(const std::string& text) {
  using parser::pnml::yy::BisonParser;
  std::istringstream in(text);
  parser::pnml::Parser reader;
  reader.is_ = &in;
  reader.lexer_.switch_streams(&in, nullptr);
  std::vector<std::string> result;
  // The result lives outside the try block, so tokens read before an error stay in the list: "<a
  // <!-- x/>" gives "XML_START(a)@1" and then the error.
  try {
    for (;;) {
      BisonParser::semantic_type value;
      value.str = nullptr;
      BisonParser::location_type location;
      const int token = parser::yylex(&value, &location, reader);
      const std::string line = "@" + std::to_string(reader.lexer_.lineno());
      if (token <= 0) {
        result.push_back("$end" + line + "(" + reader.lexer_.YYText() + ")");
        return result;
      }
      // The same shift as in tokens(): 258 - 255 = 3. It gives the right names only while token
      // numbers and symbols run in the same order.
      std::string name = BisonParser::symbol_name(static_cast<BisonParser::symbol_kind_type>(token - 255));
      if (value.str != nullptr) {
        name += "(" + std::string(value.str) + ")";
        std::free(value.str);
      }
      result.push_back(name + line);
    }
  } catch (const exception::InputError& error) {
    // Line and token come from the exception, not from the lexer, so this also checks what a user
    // is told about the place of the error.
    result.push_back("error@" + std::to_string(error.line_) + "(" + error.token_ + "): " + error.message_);
  }
  // Reached only after an error, as the end of the input returns from within the loop.
  return result;
}

// Comments that close, comments that no "-->" closes (which scan as markup and data), and
// comments after an unclosed one, where only a closing right after the opening can end them.
const std::vector<TokenCase>& commentCases() {
  // These rows show dashes being taken off in threes, with a comment ending only if exactly two
  // are left before the '>'. After the opening "<!--", two dashes close it and so do five (3 + 2),
  // while three or four don't. In "<!-- x <!------->y" the first opening meets a run of seven (3 +
  // 3 + 1) and stays open, but the second opening uses up two of them and the other five close it.
  // Before the root or inside a tag, an unclosed opening is an error at its '<'; in content and
  // after the root it is data.
  static const std::vector<TokenCase> cases = {
      {"ClosedInContent", "<a>x<!-- c -->y</a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_DATA(x)@1", "XML_DATA(y)@1", "XML_END@1", "XML_NAME(a)@1",
        "XML_CLOSE@1", "$end@1()"}},
      {"EmptyComment", "<!----><a/>", {"XML_START(a)@1", "XML_SLASH@1", "XML_CLOSE@1", "$end@1()"}},
      {"ThreeDashesRunOnToALaterEnd", "<a><!-- a ---> <b/> --></a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_END@1", "XML_NAME(a)@1", "XML_CLOSE@1", "$end@1()"}},
      {"ThreeDashesWithoutALaterEnd", "<a><!-- a ---></a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_DATA(<)@1", "XML_DATA(!-- a --->)@1", "XML_END@1", "XML_NAME(a)@1",
        "XML_CLOSE@1", "$end@1()"}},
      {"UnclosedInContent", "<a><!-- x </a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_DATA(<)@1", "XML_DATA(!-- x )@1", "XML_END@1", "XML_NAME(a)@1",
        "XML_CLOSE@1", "$end@1()"}},
      {"UnclosedAfterBlanksInContent", "<a> \n\t<!-- x\n</a>\n",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_DATA(<)@2", "XML_DATA(!-- x)@2", "XML_END@3", "XML_NAME(a)@3",
        "XML_CLOSE@3", "$end@4()"}},
      {"UnclosedBeforeTheRoot", " \n<!-- x <a/>", {"error@2(<): lexial error"}},
      {"UnclosedInsideATag", "<a <!-- x/>", {"XML_START(a)@1", "error@1(<): lexial error"}},
      {"ManyUnclosed", "<a><!--<!--\n<!--</a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_DATA(<)@1", "XML_DATA(!--)@1", "XML_DATA(<)@1", "XML_DATA(!--)@1",
        "XML_DATA(<)@2", "XML_DATA(!--)@2", "XML_END@2", "XML_NAME(a)@2", "XML_CLOSE@2", "$end@2()"}},
      {"ClosedSwallowsMarkup", "<a><!-- <b>\n</b> --></a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_END@2", "XML_NAME(a)@2", "XML_CLOSE@2", "$end@2()"}},
      {"UnclosedThenEmptyComment", "<a><!-- x <!----></a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_DATA(<)@1", "XML_DATA(!-- x )@1", "XML_END@1", "XML_NAME(a)@1",
        "XML_CLOSE@1", "$end@1()"}},
      {"UnclosedThenDashesThatClose", "<a><!-- x <!------->y</a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_DATA(<)@1", "XML_DATA(!-- x )@1", "XML_DATA(y)@1", "XML_END@1",
        "XML_NAME(a)@1", "XML_CLOSE@1", "$end@1()"}},
      {"UnclosedThenDashesThatDoNotClose", "<a><!-- x <!------>y</a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_DATA(<)@1", "XML_DATA(!-- x )@1", "XML_DATA(<)@1",
        "XML_DATA(!------>y)@1", "XML_END@1", "XML_NAME(a)@1", "XML_CLOSE@1", "$end@1()"}},
      {"UnclosedThenBlanksAndEmptyComment", "<a><!-- x\n \n<!---->y</a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_DATA(<)@1", "XML_DATA(!-- x\n )@2", "XML_DATA(y)@3", "XML_END@3",
        "XML_NAME(a)@3", "XML_CLOSE@3", "$end@3()"}},
      {"SecondOpeningInsideAComment", "<a><!-- x <!-- y --></a>",
       {"XML_START(a)@1", "XML_CLOSE@1", "XML_END@1", "XML_NAME(a)@1", "XML_CLOSE@1", "$end@1()"}},
      {"ClosedWithLineFeedsBeforeAnError", "<!--\n\n-->\n<a x/ #>", {"XML_START(a)@4", "XML_NAME(x)@4",
                                                                    "XML_SLASH@4", "error@4(#): lexial error"}},
      {"CommentAtTheEnd", "<a/>\n<!-- c -->\n", {"XML_START(a)@1", "XML_SLASH@1", "XML_CLOSE@1", "$end@3()"}},
      {"UnclosedAtTheEnd", "<a/>\n<!-- c",
       {"XML_START(a)@1", "XML_SLASH@1", "XML_CLOSE@1", "XML_DATA(<)@2", "XML_DATA(!-- c)@2", "$end@2()"}},
  };
  return cases;
}

// A class of its own, because a suite's tests run on every list instantiated for it, and the two
// lists expect different string forms.
class PnmlScannerComments : public ::testing::TestWithParam<TokenCase> {};

TEST_P(PnmlScannerComments, TokensLinesAndErrors) { EXPECT_EQ(tokensAndLines(GetParam().text), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(AllCases, PnmlScannerComments, ::testing::ValuesIn(commentCases()),
                         [](const ::testing::TestParamInfo<TokenCase>& info) { return info.param.name; });

TEST(PnmlScannerWord, SkipsWhiteSpaceAndTheAngleBracket) {
  // Leading white space and '<' are skipped in any mix and number, and the word then runs to the
  // next white space or the end: " \t\v\f\r\n<<net x" gives "net". Empty input gives an empty
  // string, not null.
  for (const auto& row : std::vector<std::pair<const char*, const char*>>{
           {"<place", "place"}, {" \t\v\f\r\n<<net x", "net"}, {"<a\nb", "a"}, {"", ""}}) {
    char* word = parser::pnml::yy::Lexer::word(row.first);
    EXPECT_STREQ(word, row.second);
    // The caller owns the word. EXPECT_STREQ doesn't leave the test when it fails, so this line is
    // still reached.
    std::free(word);
  }
}

TEST(PnmlScannerSanitize, TrimsBlanksTabsAndLineEnds) {
  // Only the ends are trimmed; the blank within "5 x" stays.
  EXPECT_EQ(parser::pnml::Parser::sanitize("\r\n\t 5 x \t\r\n"), "5 x");
  EXPECT_EQ(parser::pnml::Parser::sanitize(" \n "), "");
  // Vertical tab and form feed are kept here, although Lexer::word() skips them as white space.
  EXPECT_EQ(parser::pnml::Parser::sanitize("\v5\f"), "\v5\f");
}

} // namespace
