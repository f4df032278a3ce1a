#pragma once

// The sa reader: the reader object that the grammar's actions fill and its scanner; the parse
// function is declared in the installed header parser-sa-parse.h. This header needs the
// generated parser header of the build tree and FlexLexer.h, so it belongs to the library's build
// and is not installed.

#include <istream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "automaton.h"
#include "parser-sa.hh"
#include "parser-sa-parse.h"
#include "parser.h"

// The generated scanner declares its own scanner class; everywhere else it is declared here.
#ifndef yyFlexLexer
#define yyFlexLexer SaFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

namespace vondrel {
namespace parser {
namespace sa {

class Parser;

namespace yy {

/// The sa scanner; its rule actions are the body of yylex.
class Lexer : public AbstractLexer<Parser, BisonParser::semantic_type, SaFlexLexer> {
public:
  using AbstractLexer::AbstractLexer;

  /// The number of the next token, 0 at the end of the input; stores the token's value.
  int yylex() override;
};

} // namespace yy

/// The reader object of the sa form: the automaton under construction and the state of the
/// reading.
class Parser : public AbstractParser<yy::BisonParser, yy::Lexer, Parser> {
public:
  Parser();
  ~Parser();

  void implementMe() override {}

  /// Reads the whole stream into this reader's automaton and returns it; it lives as long as
  /// the reader.
  Automaton& parse(std::istream& is);

  /// Appends a name of the label list being read.
  void addName(const char* name);
  /// Files the names of the list just read as input, output or synchronous labels.
  void declareInputLabels();
  void declareOutputLabels();
  void declareSynchronousLabels();
  /// Records a successor of the node being read: its target state (created when new), its label
  /// and the edge type that the label's declarations give.
  void addSuccessor(const char* label, unsigned int target);
  /// Gives the node's state its flags and its edges to the recorded successors.
  void finishNode(unsigned int number);

  /// The automaton under construction.
  Automaton automaton_;
  /// The names of the label list being read.
  std::vector<std::string> identList_;
  /// Every name read in an INPUT, OUTPUT or SYNCHRONOUS list.
  std::set<std::string> inputNames_;
  std::set<std::string> outputNames_;
  std::set<std::string> synchronousNames_;
  /// The state looked up or created last.
  State* currentState_;
  /// The states created so far, by number.
  std::map<unsigned int, State*> statesByNumber_;
  /// Whether the node being read carries FINAL or INITIAL.
  bool finalFlag_;
  bool initialFlag_;
  /// The successors read for the node being read: target numbers, labels and edge types.
  std::vector<unsigned> successorStates_;
  std::vector<std::string> successorLabels_;
  std::vector<Edge::Type> successorTypes_;
  /// The label and edge type of the successor being read.
  std::string successorLabel_;
  Edge::Type successorType_;

private:
  /// The state recorded under the number, created and recorded when there is none.
  State& stateOf(unsigned int number);

  /// The states of successorStates_, so that the node's edges need not look them up again.
  std::vector<State*> successorTargets_;
};

} // namespace sa
} // namespace parser
} // namespace vondrel
