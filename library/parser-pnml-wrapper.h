#pragma once

// The pnml reader: the reader object that the grammar's actions fill and its scanner; the parse
// function is declared in the installed header parser-pnml-parse.h. This header needs the
// generated parser header of the build tree and FlexLexer.h, so it belongs to the library's build
// and is not installed.

#include <cstddef>
#include <istream>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "keyed-hash.h"
#include "marking.h"
#include "parser-pnml.hh"
#include "parser-pnml-parse.h"
#include "parser.h"
#include "petrinet.h"
#include "port.h"

// The generated scanner declares its own scanner class; everywhere else it is declared here.
#ifndef yyFlexLexer
#define yyFlexLexer PnmlFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

namespace vondrel {
namespace parser {
namespace pnml {

class Parser;

namespace yy {

/// The pnml scanner; its rule actions are the body of yylex.
class Lexer : public AbstractLexer<Parser, BisonParser::semantic_type, PnmlFlexLexer> {
public:
  using AbstractLexer::AbstractLexer;

  /// The number of the next token, -1 at the end of the input; stores the token's text.
  int yylex() override;

  /// The element name of a start-tag text: a malloc'd copy of what follows the leading white
  /// space and "<", up to the next white space.
  static char* word(const char* text);

protected:
  /// Reads as the base does, without a UTF-8 byte-order mark at the start of the input.
  int LexerInput(char* buffer, int size) override;

private:
  /// Whether the first block of the input has been read.
  bool started_ = false;
};

} // namespace yy

/// The values collected for one open element: the attributes that the reader uses and the values
/// that its children hand up to it. A value that was never set reads as the empty text. The
/// storage is kept when the values are cleared, so that the next element at the same depth
/// reuses it.
class ElementValues {
public:
  enum Key {
    ID,
    SOURCE,
    TARGET,
    IDREF,
    DATA,
    INITIAL_MARKING,
    INSCRIPTION,
    RECEIVE,
    SEND,
    SYNCHRONIZE,
    FINAL_MARKING,
  };

  /// The key of an attribute name or reserved name ("__data__" and the like); false for names
  /// that the reader does not use.
  static bool keyOf(const char* name, Key& key);

  void clear();
  void set(Key key, std::string_view value);
  const std::string& get(Key key) const;

private:
  std::vector<std::pair<Key, std::string>> entries_;
  /// The entries from this index on are left over from an earlier element.
  std::size_t used_ = 0;
};

/// The reader object of the pnml form: the net under construction, the open elements and the
/// values collected for them. Places, transitions, arcs, labels and final markings are built when
/// their elements close.
class Parser : public AbstractParser<yy::BisonParser, yy::Lexer, Parser> {
public:
  /// The element codes: the index of each name in the whitelist.
  enum Element : unsigned {
    PNML,
    NET,
    ARC,
    PLACE,
    TRANSITION,
    INSCRIPTION,
    INITIAL_MARKING,
    ANNOTATION,
    TEXT,
    MODULE,
    PORTS,
    PORT,
    INPUT,
    OUTPUT,
    SYNCHRONOUS,
    RECEIVE,
    SEND,
    SYNCHRONIZE,
    FINAL_MARKINGS,
    MARKING,
    PAGE,
    NAME,
    /// No element; as a section, none opened yet.
    NO_ELEMENT,
  };

  /// The names of the elements that are read, by code, followed by a null entry; every other
  /// element is passed over with its subtree.
  static const char* const whitelist[];

  Parser();
  ~Parser();

  void implementMe() override {}

  /// Rule actions of the grammar; the texts stay the grammar's.
  void open_element(const char* name);
  /// Stores an attribute of the open element; the value still has its quotes.
  void store_attributes(const char* name, const char* value);
  void store_data(const char* text);
  /// Builds what the closing element stands for and closes it.
  void close_element();

  /// Whether the element is read; a known element is entered as open and may open a section or
  /// start a final marking.
  bool is_whitelisted(const char* name);

  /// The text without its leading and trailing blanks, tabs, carriage returns and line feeds.
  static std::string sanitize(const char* text);

  /// Takes note of a processing instruction that the scanner skips: an XML declaration before
  /// the root element that names ISO-8859-1 (or latin1) as encoding makes the values read
  /// from then on Latin-1 text.
  void instruction(std::string_view text);

  /// A stored value as text: character and entity references replaced by the characters they
  /// stand for, in UTF-8, and in a Latin-1 document every other byte above 127 as well. The
  /// view is the raw text itself when nothing changes, else valid until the next call.
  std::string_view decoded(std::string_view raw);

  /// Raises a syntax error at the scanner's line and last token.
  [[noreturn]] void error(const std::string& message);
  /// The token count or weight of a text, read as atoi reads it; a syntax error "number out of
  /// range" when it is negative or beyond unsigned int.
  unsigned count(const std::string& text);

  /// The values of each open element by depth; entry 0 stands above the root element.
  std::vector<ElementValues> attributes_;
  /// Places and transitions by id; a node without id is entered under the empty id.
  std::unordered_map<std::string, Node*, util::KeyedStringHash> nodes_;
  /// Interface labels by id.
  std::unordered_map<std::string, Label*, util::KeyedStringHash> labels_;
  /// The final marking being collected, if any: the counts of the places it lists.
  std::unique_ptr<Marking> marking_;
  /// The final markings read, in document order. They become the final condition when the root
  /// element closes, so that a place they do not list, also one that comes after them, keeps its
  /// initial count in them.
  std::vector<Marking> finalMarkings_;
  /// The number of open elements; the root element has depth 1.
  unsigned depth_;
  /// While skipping: the depth outside the element being passed over.
  unsigned skipDepth_;
  /// Whether the subtree of an element outside the whitelist is being passed over.
  bool skipping_;
  /// The code of the last net, ports or finalmarkings element opened; never reset.
  unsigned mode_;
  /// The codes of the open elements, innermost last.
  std::vector<unsigned> elements_;
  /// Whether the XML declaration names ISO-8859-1 as the document's encoding.
  bool latin1_;

private:
  ElementValues& values(unsigned depth) { return attributes_[depth]; }
  /// The code of the closing element's parent, once the closing element's code is popped.
  unsigned parentCode() const;

  /// Appends the character that the reference at the start of the text stands for; returns
  /// the reference's length.
  std::size_t decodeReference(std::string_view text);

  void closeInNet(unsigned code);
  void closeInPorts(unsigned code);
  void closeInFinalMarkings(unsigned code);

  void createPlace();
  void createTransition();
  /// Adds the label that the transition's child of that kind referred to, if any.
  void attachLabel(Transition& transition, ElementValues::Key key, const char* missing);
  void createArc();
  void declareLabel(Label::Type type);
  /// Sets the count of the final-marking place that closes in the open marking.
  void markPlace();
  /// Keeps the open marking, if any, for the final condition.
  void addFinalMarking();
  /// Joins the final markings read to the net's final condition.
  void buildFinalCondition();

  /// The node entered under the id, or an error in the given words.
  Node& findNode(const std::string& id, const char* prefix, const char* suffix);
  /// Checks that no node of the net has the id as name yet.
  void checkNewNodeId(const std::string& id);
  void checkNewLabelId(const std::string& id);

  /// Where decoded builds a text that differs from the raw one.
  std::string decoded_;
};

} // namespace pnml
} // namespace parser
} // namespace vondrel
