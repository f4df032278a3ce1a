#pragma once

// The zorva reader: the reader object that the grammar's actions fill and its scanner; the parse
// function is declared in the installed header parser-zorva-parse.h. This header needs the
// generated parser header of the build tree and FlexLexer.h, so it belongs to the library's build
// and is not installed.

#include <istream>
#include <map>
#include <sstream>
#include <string>
#include <unordered_map>

#include "parser-zorva.hh"
#include "parser-zorva-parse.h"
#include "parser.h"
#include "petrinet.h"

// The generated scanner declares its own scanner class; everywhere else it is declared here.
#ifndef yyFlexLexer
#define yyFlexLexer ZorvaFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

namespace vondrel {
namespace parser {
namespace zorva {

class Parser;

namespace yy {

/// The zorva scanner; its rule actions are the body of yylex.
class Lexer : public AbstractLexer<Parser, BisonParser::semantic_type, ZorvaFlexLexer> {
public:
  using AbstractLexer::AbstractLexer;

  /// The number of the next token, 0 at the end of the input; stores the token's value.
  int yylex() override;
};

} // namespace yy

/// The reader object of the zorva form: the net under construction and the state of the reading.
class Parser : public AbstractParser<yy::BisonParser, yy::Lexer, Parser> {
public:
  Parser();
  ~Parser();

  void implementMe() override {}

  /// The places declared so far, by name.
  std::map<std::string, Place*> places;
  /// The transition being read.
  Transition* transition;
  /// The place of the arc being read.
  Place* place;
  /// Whether a CONSUME list (rather than a PRODUCE list) is being read.
  bool consuming;
  /// The arcs made so far by the current CONSUME or PRODUCE list, by place. The transition is
  /// new, so these are all its arcs in the list's direction; looking them up here rather than in
  /// the place's postset keeps a place with many arcs linear to read.
  std::unordered_map<const Place*, Arc*> listArcs;
  /// The node name read last.
  std::stringstream nodeName;
  /// The capacity of the places being declared; 0 for none.
  unsigned int capacity;

  /// Replaces the node name read last.
  void setNodeName(const char* name);
  void setNodeName(unsigned int number);

  /// Declares a place of the name read last with the current capacity.
  void declarePlace();
  /// Sets the token count of the place of the name read last.
  void markPlace(unsigned int tokens);
  /// Creates the transition of the name read last.
  void createTransition();
  /// Starts a CONSUME or a PRODUCE list of the current transition.
  void startArcs(bool consume);
  /// Adds the weight to the arc between the place of the name read last and the transition, in
  /// the current list's direction; the arc is created when there is none yet.
  void addArc(unsigned int weight);

private:
  /// The declared place of the name read last; a semantic error when there is none.
  Place& namedPlace();
};

} // namespace zorva
} // namespace parser
} // namespace vondrel
