#pragma once

// The pn reader: the reader object that collects the names, marking and arcs of a synthesised
// net, and its scanner. It has no parse function: PetriNet::createFromSTG reads the result file
// with it and builds the net. This header needs the generated parser header of the build tree and
// FlexLexer.h, so it belongs to the library's build and is not installed.

#include <map>
#include <set>
#include <string>
#include <vector>

#include "parser-pn.hh"
#include "parser.h"
#include "petrinet.h"

// The generated scanner declares its own scanner class; everywhere else it is declared here.
#ifndef yyFlexLexer
#define yyFlexLexer PnFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

namespace vondrel {
namespace parser {
namespace pn {

class Parser;

namespace yy {

/// The pn scanner; its rule actions are the body of yylex.
class Lexer : public AbstractLexer<Parser, BisonParser::semantic_type, PnFlexLexer> {
public:
  using AbstractLexer::AbstractLexer;

  /// The number of the next token, 0 at the end of the input; stores the token's value.
  int yylex() override;
};

} // namespace yy

/// The reader object of the pn text: what the text says of the net, as names and numbers.
class Parser : public AbstractParser<yy::BisonParser, yy::Lexer, Parser> {
public:
  Parser();
  ~Parser();

  void implementMe() override {}

  /// The ".graph" line has been read: the lists that follow are successors.
  void enterArcPhase();
  /// A transition name of the header list, or a successor of the place line being read.
  void addTransitionItem(const char* name, unsigned int weight);
  /// A successor of the transition line being read.
  void addPlaceItem(const char* name, unsigned int weight);
  /// A place of the marking with its tokens.
  void addMarking(const char* name, unsigned int tokens);
  /// Files the successors of the line as arcs from its first name, which joins the names of its
  /// kind.
  void finishTransitionLine(const char* name);
  void finishPlaceLine(const char* name);

  /// The transitions of the header list and of every arc line.
  std::set<std::string> transitionNames;
  /// The places of every arc line and of the marking.
  std::set<std::string> placeNames;
  /// Tokens per place named in the marking.
  std::map<std::string, unsigned> initialMarking;
  /// The transition names of the header list.
  std::set<std::string> interfaceNames;
  /// Source name to (target name to weight).
  std::map<std::string, std::map<std::string, unsigned>> arcs;
  /// The successors of the line being read with their weights; empty between lines.
  std::map<std::string, unsigned> pendingNodes;
  bool markingPhase;
  bool arcPhase;

private:
  /// Files the pending successors under the source; a target filed before keeps its weight.
  void finishLine(const std::string& source);
};

/// Adds to the net what the reader read from a synthesis result: its places with their tokens,
/// its transitions (named "t" and the result's name) with the label texts that labels gives their
/// numbers (PetriNet::remap), the arcs, the interface labels of the three sets, and the final
/// condition of the "FINAL" transitions. std::out_of_range, before the net changes, when a
/// transition name holds no index of labels.
void addToNet(const Parser& reader, PetriNet& net, std::vector<std::string>& labels,
              const std::set<std::string>& inputLabels, const std::set<std::string>& outputLabels,
              const std::set<std::string>& synchronousLabels);

} // namespace pn
} // namespace parser
} // namespace vondrel
