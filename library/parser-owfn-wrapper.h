#pragma once

// The owfn reader: the reader object that the grammar's actions fill and its scanner; the parse
// function is declared in the installed header parser-owfn-parse.h. This header needs the
// generated parser header of the build tree and FlexLexer.h, so it belongs to the library's build
// and is not installed.

#include <istream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>

#include "formula.h"
#include "marking.h"
#include "parser-owfn.hh"
#include "parser-owfn-parse.h"
#include "parser.h"
#include "petrinet.h"

// The generated scanner declares its own scanner class; everywhere else it is declared here.
#ifndef yyFlexLexer
#define yyFlexLexer OwfnFlexLexer
#include <FlexLexer.h>
#undef yyFlexLexer
#endif

namespace vondrel {
namespace parser {
namespace owfn {

class Parser;

namespace yy {

/// The owfn scanner; its rule actions are the body of yylex.
class Lexer : public AbstractLexer<Parser, BisonParser::semantic_type, OwfnFlexLexer> {
public:
  using AbstractLexer::AbstractLexer;

  /// The number of the next token, 0 at the end of the input; stores the token's value.
  int yylex() override;
};

} // namespace yy

/// The reader object of the owfn form: the net under construction and the state of the reading.
class Parser : public AbstractParser<yy::BisonParser, yy::Lexer, Parser> {
public:
  Parser();
  ~Parser();

  void implementMe() override {}

  /// The places declared so far, by name.
  std::map<std::string, Place*> places;
  /// The transition being read.
  Transition* transition;
  /// The place declared last, or in an arc list the place of the arc being read.
  Place* place;
  /// The node name read last.
  std::stringstream nodeName;
  /// The port that receives the labels being declared.
  Port* currentPort;
  /// The label looked up or declared last.
  Label* label;
  /// The interface labels declared so far, by name.
  std::map<std::string, Label*> labels;
  /// The type of the labels being declared.
  Label::Type labelType;
  /// The capacity of the places being declared; 0 for none.
  unsigned int capacity;
  /// The constraint labels read per transition.
  std::map<Transition*, std::set<std::string>> constraints;
  /// Whether the initial marking (rather than a final marking) is being read.
  bool inInitialMarking;
  /// The final marking being collected.
  std::unique_ptr<Marking> finalMarking;
  /// Whether a CONSUME list (rather than a PRODUCE list) is being read.
  bool consuming;
  /// The names used so far in the current CONSUME or PRODUCE list.
  std::set<std::string> arcNames;
  /// Whether the final condition asked for every other place to be empty.
  bool wildcard;

  /// Replaces the node name read last.
  void setNodeName(const char* name);
  void setNodeName(unsigned int number);

  /// Declares an interface label of the current type in the current port.
  void declareLabel();
  /// Declares a place with the current capacity.
  void declarePlace();
  /// Sets the maximum occurrence of the place just declared; no effect after a label.
  void setMaxOccurrence(int occurrences);
  /// Makes the port of the name read last the current port, creating it when there is none.
  void selectPort();
  /// Moves the label of the name read last from the default port to the current port.
  void moveLabelToPort();
  /// Sets the count of the named place in the initial or in the current final marking.
  void markPlace(unsigned int tokens);
  /// The count of a marking entry: a token count in the initial marking; in a final marking a
  /// number of the final condition, which the form keeps to the range of int.
  unsigned int markingCount(NumberText& number);
  /// Starts the final markings with an empty one.
  void startFinalMarkings();
  /// Adds the current final marking to the final condition and starts an empty one.
  void addFinalMarking();
  /// Sets the final condition, with every other place empty when the formula asked for it.
  void setFinalCondition(const formula::Formula& condition);

  /// The proposition of the given type on the named place; the form keeps the number of tokens
  /// to the range of int.
  formula::Formula* createProposition(formula::Formula::Type type, int number);
  /// The negation of a formula value; takes the operand over.
  formula::Formula* negate(formula::Formula*& operand);
  /// The conjunction or disjunction of two formula values; takes both operands over.
  formula::Formula* combine(formula::Formula::Type type, formula::Formula*& left, formula::Formula*& right);

  /// Creates the transition of the name read last with the cost.
  void createTransition(int cost);
  /// Gives the transition the role of the name read last, which must have been declared.
  void addTransitionRole();
  /// Starts a CONSUME or a PRODUCE list.
  void startArcs(bool consume);
  /// Adds the arc or the label of the name read last to the transition with the weight.
  void createArc(unsigned int weight);
  /// Adds the synchronous label of the name read last to the transition.
  void synchronize();

  /// How deeply the tree of a final condition may nest. The formula operations recurse once per
  /// level; the deepest-reaching one (a reduction of the net, which rewrites the condition in
  /// place) needs about 4.7 KB of stack per level in the sanitizer build and 0.6 KB in a release
  /// build, so this depth runs on a default 8 MB stack with room to spare.
  static constexpr unsigned kMaxFormulaDepth = 1000;

private:
  Place* findPlace(const std::string& name) const;
  Label* findLabel(const std::string& name) const;
  /// Checks that the name is no place and no label yet.
  void checkNewName(const std::string& name);
  /// The depth of a formula value's tree; 1 for a value without an entry.
  unsigned depthOf(const formula::Formula* value) const;
  /// Records the depth of a new formula value, which must not exceed the bound.
  formula::Formula* withDepth(std::unique_ptr<formula::Formula> value, unsigned depth);

  /// The depths of the formula values on the parser's stack whose trees are deeper than one level.
  std::unordered_map<const formula::Formula*, unsigned> depths;
};

} // namespace owfn
} // namespace parser
} // namespace vondrel
