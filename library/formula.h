#pragma once

#include <iosfwd>
#include <map>
#include <memory>
#include <set>

namespace vondrel {

class Place;
class Marking;
class Condition;

namespace formula {

/// The token counts that a formula allows for one place: a range minus excluded runs (gaps).
/// An upper bound of -2 means unbounded; (0, -1) without gaps is the empty interval. Bounds and
/// gap ends are meaningful up to 2^31 - 2.
class Interval {
public:
  /// An interval without gaps; the default (0, -2) holds every natural number.
  Interval(int lower = 0, int upper = -2);

  int getLower() const;
  int getUpper() const;

  /// Whether x is a member.
  bool isIn(int x) const;
  /// Removes the run a..b from the members; b = -2 removes every count from a on.
  void exclude(int a, int b);
  /// Replaces the interval by its intersection with the other one.
  Interval& operator&&(const Interval& other);
  /// Replaces the interval by its union with the other one.
  Interval& operator||(const Interval& other);

private:
  /// Re-excludes every gap against the current bounds.
  void renormalise();

  int lower_;
  int upper_;
  std::map<int, int> gaps_;
};

/// Root of the formula classes: a tree over the token counts of places.
class Formula {
public:
  enum Type {
    NEGATION = 0,
    CONJUNCTION = 1,
    DISJUNCTION = 2,
    FORMULA_TRUE = 3,
    FORMULA_FALSE = 4,
    FORMULA_EQUAL = 5,
    FORMULA_NOT_EQUAL = 6,
    FORMULA_GREATER = 7,
    FORMULA_GREATER_EQUAL = 8,
    FORMULA_LESS = 9,
    FORMULA_LESS_EQUAL = 10
  };

  Formula();
  virtual ~Formula();
  Formula& operator=(const Formula&) = delete;

  /// Cuts every proposition on the place out of the tree; true when this formula must go.
  virtual bool removePlace(const Place& place);
  virtual bool isSatisfied(const Marking& marking) const = 0;
  /// A deep copy, owned by the caller; with a map, every place is replaced by its image, which
  /// the map must hold (std::out_of_range otherwise).
  virtual Formula* clone(const std::map<const Place*, const Place*>* placeMap) const = 0;
  /// Writes the formula in the stream's selected format.
  virtual std::ostream& output(std::ostream& stream) const = 0;
  /// Every place that some proposition mentions.
  virtual std::set<const Place*> getPlaces() const;
  /// The places that every satisfying marking leaves empty, as far as the formula shows it.
  virtual std::set<const Place*> getEmptyPlaces() const;
  /// The token counts of the place that the formula allows (an over-approximation).
  virtual Interval getPlaceInterval(const Place& place) const = 0;
  virtual Type getType() const = 0;
  /// A new tree without negations at operator level and without !=; owned by the caller.
  virtual Formula* removeNegation() const;
  /// A new tree equivalent to the negation of this one; owned by the caller.
  virtual Formula* negate() const = 0;
  /// A new tree with conjunctions expanded over their disjunction children; owned by the caller.
  virtual Formula* dnf() const;
  /// A new tree in which the propositions on the place are decided by its token count.
  virtual Formula* evaluatePlace(const Place& place) const;
  /// A new tree in which the propositions on the first place refer to the second one.
  virtual Formula* replacePlace(const Place& place, const Place& replacement) const;

protected:
  Formula(const Formula&) = default;
};

/// Common base of negation, conjunction and disjunction; owns its children.
class Operator : public Formula {
public:
  ~Operator() override;
  Operator(const Operator&) = delete;

  bool removePlace(const Place& place) override;
  std::set<const Place*> getPlaces() const override;

  /// The children in pointer order.
  const std::set<const Formula*>& getChildren() const;

  /// Drops neutral constants and lifts the children of nested operators of the same class.
  virtual void simplifyChildren() = 0;

protected:
  Operator();
  Operator(const Formula& formula);
  Operator(const Formula& first, const Formula& second);
  Operator(const std::set<const Formula*>& children, const std::map<const Place*, const Place*>* placeMap);

private:
  friend class Negation;
  friend class Conjunction;
  friend class Disjunction;
  friend class vondrel::Condition;

  /// Lookup of the direct proposition children by place, built on demand for large operators.
  struct PlaceIndex;

  /// A new operator of class Result, made empty, whose children are this operator's children
  /// rewritten one by one (neither cloned nor simplified).
  template <typename Result, typename Rewrite> Formula* rewrittenChildren(Rewrite rewrite) const;
  /// Deletes the children that are the neutral constant and replaces each child of class Same
  /// by copies of its children.
  template <typename Same> void dropNeutralAndLift(Type neutral);
  /// Takes ownership of a new child.
  void adopt(const Formula* child);
  /// Moves every child of the other operator into this one; on an exception both keep their own.
  void adoptChildrenOf(Operator& other);
  /// The operator of class Same over both operands, taken over rather than copied: a neutral
  /// operand is dropped, an operand of class Same gives its children (the larger one of them is
  /// kept as the result). Leaves both pointers null; on an exception both are as they were.
  template <typename Same>
  static std::unique_ptr<Same> combineAdopting(std::unique_ptr<Formula>& first, std::unique_ptr<Formula>& second,
                                               Type neutral);
  /// Deletes every child.
  void deleteChildren();
  /// The index, built when missing; only for operators with many children.
  PlaceIndex& placeIndex() const;
  /// Whether lookups should go through the index.
  bool useIndex() const;
  /// Rewrites the propositions on the place in this subtree in place: with a replacement they
  /// move to it, without one they become the constant that the place's token count gives. Below
  /// a negation (simplified), where a rebuild would copy the subtree, a constant that is neutral
  /// for its conjunction or disjunction is dropped instead.
  void rewritePlaceInPlace(const Place& place, const Place* replacement, bool simplified);

  std::set<const Formula*> children_;
  mutable std::unique_ptr<PlaceIndex> index_;
};

/// The negation of its only child.
class Negation : public Operator {
public:
  /// The negation of the formula, taken over rather than copied; leaves the pointer null, and on
  /// an exception as it was.
  static std::unique_ptr<Negation> adopting(std::unique_ptr<Formula>& operand);

  explicit Negation(const Formula& formula);
  Negation(const Negation& other);
  Negation(const std::set<const Formula*>& children, const std::map<const Place*, const Place*>* placeMap);

  bool isSatisfied(const Marking& marking) const override;
  Negation* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  Interval getPlaceInterval(const Place& place) const override;
  Type getType() const override;
  Formula* removeNegation() const override;
  Formula* negate() const override;
  Formula* evaluatePlace(const Place& place) const override;
  Formula* replacePlace(const Place& place, const Place& replacement) const override;
  void simplifyChildren() override;

private:
  Negation() = default;
};

/// The conjunction of its children; true without children.
class Conjunction : public Operator {
public:
  /// The conjunction of both formulas, taken over rather than copied and simplified as by the
  /// copying constructor: a constant true is dropped, a conjunction gives its children. For
  /// operands as copies are (without such children anywhere below) the tree is the copying
  /// constructor's. Leaves both pointers null; on an exception both are as they were.
  static std::unique_ptr<Conjunction> adopting(std::unique_ptr<Formula>& first, std::unique_ptr<Formula>& second);

  Conjunction();
  explicit Conjunction(const Formula& formula);
  Conjunction(const Formula& first, const Formula& second);
  Conjunction(const Conjunction& other);
  Conjunction(const std::set<const Formula*>& children, const std::map<const Place*, const Place*>* placeMap);

  bool isSatisfied(const Marking& marking) const override;
  Conjunction* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  std::set<const Place*> getEmptyPlaces() const override;
  Interval getPlaceInterval(const Place& place) const override;
  Type getType() const override;
  Formula* removeNegation() const override;
  Formula* negate() const override;
  Formula* dnf() const override;
  Formula* evaluatePlace(const Place& place) const override;
  Formula* replacePlace(const Place& place, const Place& replacement) const override;
  void simplifyChildren() override;
};

/// The disjunction of its children; false without children.
class Disjunction : public Operator {
public:
  /// The disjunction of both formulas, taken over like Conjunction::adopting; a constant false is
  /// dropped, a disjunction gives its children.
  static std::unique_ptr<Disjunction> adopting(std::unique_ptr<Formula>& first, std::unique_ptr<Formula>& second);

  Disjunction();
  Disjunction(const Formula& first, const Formula& second);
  Disjunction(const Disjunction& other);
  Disjunction(const std::set<const Formula*>& children, const std::map<const Place*, const Place*>* placeMap);

  bool isSatisfied(const Marking& marking) const override;
  Disjunction* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  std::set<const Place*> getEmptyPlaces() const override;
  Interval getPlaceInterval(const Place& place) const override;
  Type getType() const override;
  Formula* removeNegation() const override;
  Formula* negate() const override;
  Formula* dnf() const override;
  Formula* evaluatePlace(const Place& place) const override;
  Formula* replacePlace(const Place& place, const Place& replacement) const override;
  void simplifyChildren() override;
};

/// Common base of the comparisons of one place's token count with an unsigned number.
class Proposition : public Formula {
public:
  /// With a map, the place is the image of the given one, which the map must hold.
  Proposition(const Place& place, unsigned tokens, const std::map<const Place*, const Place*>* placeMap);

  bool removePlace(const Place& place) override;
  bool isSatisfied(const Marking& marking) const override;
  std::set<const Place*> getPlaces() const override;
  std::set<const Place*> getEmptyPlaces() const override;
  Interval getPlaceInterval(const Place& place) const override;
  Formula* evaluatePlace(const Place& place) const override;
  Formula* replacePlace(const Place& place, const Place& replacement) const override;

  const Place& getPlace() const;
  unsigned getTokens() const;
  /// Whether a token count satisfies the comparison.
  bool holds(unsigned count) const;
  /// Whether every marking that satisfies the comparison leaves the place empty, as far as the
  /// comparison kind shows it (== 0, <= 0, < 0 and < 1).
  bool forcesPlaceEmpty() const;

protected:
  friend class Operator;

  const Place* place_;
  unsigned tokens_;
};

/// count == number
class FormulaEqual : public Proposition {
public:
  FormulaEqual(const Place& place, unsigned tokens, const std::map<const Place*, const Place*>* placeMap);

  FormulaEqual* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  Type getType() const override;
  Formula* negate() const override;
};

/// count != number
class FormulaNotEqual : public Proposition {
public:
  FormulaNotEqual(const Place& place, unsigned tokens, const std::map<const Place*, const Place*>* placeMap);

  FormulaNotEqual* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  Type getType() const override;
  Formula* removeNegation() const override;
  Formula* negate() const override;
};

/// count > number
class FormulaGreater : public Proposition {
public:
  FormulaGreater(const Place& place, unsigned tokens, const std::map<const Place*, const Place*>* placeMap);

  FormulaGreater* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  Type getType() const override;
  Formula* negate() const override;
};

/// count >= number
class FormulaGreaterEqual : public Proposition {
public:
  FormulaGreaterEqual(const Place& place, unsigned tokens, const std::map<const Place*, const Place*>* placeMap);

  FormulaGreaterEqual* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  Type getType() const override;
  Formula* negate() const override;
};

/// count < number
class FormulaLess : public Proposition {
public:
  FormulaLess(const Place& place, unsigned tokens, const std::map<const Place*, const Place*>* placeMap);

  FormulaLess* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  Type getType() const override;
  Formula* negate() const override;
};

/// count <= number
class FormulaLessEqual : public Proposition {
public:
  FormulaLessEqual(const Place& place, unsigned tokens, const std::map<const Place*, const Place*>* placeMap);

  FormulaLessEqual* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  Type getType() const override;
  Formula* negate() const override;
};

/// The constant true.
class FormulaTrue : public Formula {
public:
  FormulaTrue();

  bool isSatisfied(const Marking& marking) const override;
  FormulaTrue* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  Interval getPlaceInterval(const Place& place) const override;
  Type getType() const override;
  Formula* negate() const override;
};

/// The constant false.
class FormulaFalse : public Formula {
public:
  FormulaFalse();

  bool isSatisfied(const Marking& marking) const override;
  FormulaFalse* clone(const std::map<const Place*, const Place*>* placeMap) const override;
  std::ostream& output(std::ostream& stream) const override;
  Interval getPlaceInterval(const Place& place) const override;
  Type getType() const override;
  Formula* negate() const override;
};

} // namespace formula

/// The negation of a copy of the formula.
formula::Negation operator!(const formula::Formula& formula);
/// The simplified conjunction of copies of both formulas.
formula::Conjunction operator&&(const formula::Formula& first, const formula::Formula& second);
/// The simplified disjunction of copies of both formulas.
formula::Disjunction operator||(const formula::Formula& first, const formula::Formula& second);

/// Comparisons of a place's token count with a number.
formula::FormulaEqual operator==(const Place& place, unsigned tokens);
formula::FormulaNotEqual operator!=(const Place& place, unsigned tokens);
formula::FormulaLess operator<(const Place& place, unsigned tokens);
formula::FormulaLessEqual operator<=(const Place& place, unsigned tokens);
formula::FormulaGreater operator>(const Place& place, unsigned tokens);
formula::FormulaGreaterEqual operator>=(const Place& place, unsigned tokens);

} // namespace vondrel
