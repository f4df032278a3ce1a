#pragma once

// The woflan reader: the reader object that the grammar's actions fill and its scanner; the parse
// function is declared in the installed header parser-woflan-parse.h. This header needs the
// generated parser header of the build tree and FlexLexer.h, so it belongs to the library's build
// and is not installed.

#include <istream>
#include <map>
#include <string>
#include <unordered_map>

#include "keyed-hash.h"
#include "parser-woflan.hh"
#include "parser-woflan-parse.h"
#include "parser.h"
#include "petrinet.h"

// The generated scanner declares its own scanner class; everywhere else it is declared here.
#ifndef yyFlexLexer
#define yyFlexLexer WoflanFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

namespace vondrel {
namespace parser {
namespace woflan {

class Parser;

namespace yy {

/// The woflan scanner; its rule actions are the body of yylex.
class Lexer : public AbstractLexer<Parser, BisonParser::semantic_type, WoflanFlexLexer> {
public:
  using AbstractLexer::AbstractLexer;

  /// The number of the next token, 0 at the end of the input; stores the token's value.
  int yylex() override;
};

} // namespace yy

/// The reader object of the woflan form: the net under construction and the state of the reading.
class Parser : public AbstractParser<yy::BisonParser, yy::Lexer, Parser> {
public:
  Parser();
  ~Parser();

  void implementMe() override {}

  /// Declares a place with its initial token count.
  void declarePlace(const char* name, unsigned int tokens);
  /// Declares a transition with the name; a label may rename it.
  void declareTransition(const char* name);
  /// Starts a declaration without a name, which its label names.
  void declareUnnamedTransition();
  /// The declaration has no label: a named transition keeps its name, an unnamed one is an error.
  void keepTransitionName();
  /// The declaration's label: it names an unnamed declaration's transition, and renames a named
  /// one unless it repeats the name.
  void labelTransition(const char* label);
  /// Starts the in-list (arcs from places to the transition) or the out-list (arcs back).
  void startArcs(bool preset);
  /// Adds one unit of weight to the arc between the named place and the transition.
  void addArc(const char* name);

  /// Every place declared so far, by the name written in its declaration.
  std::unordered_map<std::string, Place*, util::KeyedStringHash> places;
  /// The transition of the current declaration; null while an unnamed declaration waits for its
  /// label.
  Transition* transition;
  /// Whether the declaration being read has no name of its own.
  bool unnamedTransition;
  /// The name written in the current declaration; empty for an unnamed one.
  std::string transitionName;

private:
  /// Whether the list being read is an in-list.
  bool inPreset;
  /// The arcs of the list being read, by their place, so that a place named again in the list
  /// finds its arc without a search through the arcs of either end. An ordered map, whose
  /// clearing costs only its own entries, not the buckets that an earlier long list left.
  std::map<Place*, Arc*> listArcs;
};

} // namespace woflan
} // namespace parser
} // namespace vondrel
