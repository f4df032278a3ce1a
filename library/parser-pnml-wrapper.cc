/*
 * Builds a Petri net from the tags and text of an XML document while keeping a stack of open
 * elements and one set of collected values per depth. When a child closes, it can hand its value
 * up to an ancestor, and nodes, arcs, labels and final markings are made from such values at their
 * own closing tags. What an element refers to must already exist: labels come before the
 * transitions that use them, nodes before their arcs, and places before the final markings that
 * list them. Final markings wait until the root element closes.
 */
#include "parser-pnml-wrapper.h"

#include <algorithm>
#include <cstring>

#include "component.h"
#include "condition.h"
#include "interface.h"

namespace vondrel {
namespace parser {
namespace pnml {

namespace yy {

namespace {
bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

char* Lexer::word(const char* text) {
  while (isWhiteSpace(*text) || *text == '<') {
    ++text;
  }
  std::size_t length = 0;
  while (text[length] != '\0' && !isWhiteSpace(text[length])) {
    ++length;
  }
  return copyText(std::string(text, length).c_str());
}

int Lexer::LexerInput(char* buffer, int size) {
  int count = AbstractLexer::LexerInput(buffer, size);
  // The flag is set before the bytes are looked at, so only the first block is tested for the
  // mark; the same three bytes further on are ordinary input.
  if (!started_) {
    started_ = true;
    const char byteOrderMark[] = "\xEF\xBB\xBF";
    if (count >= 3 && std::memcmp(buffer, byteOrderMark, 3) == 0) {
      count -= 3;
      // Source and target overlap as soon as more than three bytes follow the mark, which memmove
      // allows and memcpy does not.
      std::memmove(buffer, buffer + 3, static_cast<std::size_t>(count));
      // An input of the mark alone has nothing more to give; otherwise the block must not look
      // like the end.
      return count > 0 ? count : AbstractLexer::LexerInput(buffer, size);
    }
  }
  return count;
}

} // namespace yy

namespace {
/// The names of the keys, in the order of ElementValues::Key: the attributes that the reader uses,
/// then the names under which children hand values up. An attribute of such a name sets the value
/// as the child would.
const char* const keyNames[] = {"id", "source", "target", "idref", "__data__", "__initialMarking__",
                                "__inscription__", "__receive__", "__send__", "__synchronize__",
                                "__finalMarking__"};
const std::string noValue;
} // namespace

bool ElementValues::keyOf(const char* name, Key& key) {
  for (std::size_t i = 0; i < sizeof keyNames / sizeof keyNames[0]; ++i) {
    if (std::strcmp(name, keyNames[i]) == 0) {
      key = static_cast<Key>(i);
      return true;
    }
  }
  return false;
}

void ElementValues::clear() { used_ = 0; }

// A key that is already set is overwritten, so the last value wins. A new key takes over a
// leftover entry past used_ if there is one, which reuses the memory of its string; the vector
// grows only when no such entry is left.
void ElementValues::set(Key key, std::string_view value) {
  for (std::size_t i = 0; i < used_; ++i) {
    if (entries_[i].first == key) {
      entries_[i].second.assign(value.data(), value.size());
      return;
    }
  }
  if (used_ == entries_.size()) {
    entries_.emplace_back();
  }
  entries_[used_].first = key;
  entries_[used_].second.assign(value.data(), value.size());
  ++used_;
}

// The result refers to a stored string or to the shared noValue, not to a copy. Adding a key to
// the same object may move its entries, so the reference should not be kept across a set on that
// object.
const std::string& ElementValues::get(Key key) const {
  for (std::size_t i = 0; i < used_; ++i) {
    if (entries_[i].first == key) {
      return entries_[i].second;
    }
  }
  return noValue;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only the first text is folded, and only in the letters A to Z; the second must already be in
// lower case or nothing with a capital in it can match.
bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) {
    return false;
  }
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lowerCase[i]) {
      return false;
    }
  }
  return true;
}

/// The value of the pseudo-attribute "encoding" of an XML declaration; empty when it has none.
std::string_view declaredEncoding(std::string_view declaration) {
  for (std::size_t at = declaration.find("encoding"); at != std::string_view::npos;
       at = declaration.find("encoding", at + 1)) {
    std::size_t i = at + 8;
    // The character before the match must be a blank, so a longer name that merely ends in
    // "encoding" is passed over. Looking one back needs a match beyond position 0, which holds
    // because the caller has checked that the text starts with "<?xml".
    if (!isBlank(declaration[at - 1])) {
      continue;
    }
    while (i < declaration.size() && isBlank(declaration[i])) {
      ++i;
    }
    if (i == declaration.size() || declaration[i] != '=') {
      continue;
    }
    // The first step moves past the "=", the further ones past blanks, so that i ends on the
    // opening quote. The same quote character then has to close the value.
    do {
      ++i;
    } while (i < declaration.size() && isBlank(declaration[i]));
    if (i == declaration.size() || (declaration[i] != '"' && declaration[i] != '\'')) {
      continue;
    }
    const std::size_t end = declaration.find(declaration[i], i + 1);
    if (end != std::string_view::npos) {
      return declaration.substr(i + 1, end - i - 1);
    }
  }
  return std::string_view();
}

// Writes one to four bytes without checking the code point; callers pass a single Latin-1 byte or
// a value that isXmlCharacter accepted. For example, 0xE9 gives 0xC0 | 3 = 0xC3 and then 0x80 |
// 0x29 = 0xA9.
void appendUtf8(std::string& text, unsigned long codePoint) {
  if (codePoint < 0x80) {
    text += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    text += static_cast<char>(0xC0 | (codePoint >> 6));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    text += static_cast<char>(0xE0 | (codePoint >> 12));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (codePoint >> 18));
    text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

/// Whether XML lets a document hold the character: tab, line feed, carriage return and the code
/// points from the blank on, except the surrogates, U+FFFE and U+FFFF.
bool isXmlCharacter(unsigned long codePoint) {
  return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD || (codePoint >= 0x20 && codePoint <= 0xD7FF) ||
         (codePoint >= 0xE000 && codePoint <= 0xFFFD) || (codePoint >= 0x10000 && codePoint <= 0x10FFFF);
}

// The result -1 marks a character that is no digit in the base, and decodeReference ends its digit
// loop on it.
int digitValue(char c, int base) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (base == 16 && c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (base == 16 && c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

struct EntityReference {
  std::string_view text;
  char character;
};
const EntityReference entityReferences[] = {
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
} // namespace

// The blank required after "<?xml" keeps out instructions such as "<?xml-stylesheet". A
// declaration with another encoding or none turns latin1_ off, and bytes above 127 are then copied
// unchanged.
void Parser::instruction(std::string_view text) {
  // Only the XML declaration, which comes before the root element, names the encoding.
  if (depth_ == 0 && text.size() > 5 && text.substr(0, 5) == "<?xml" && isBlank(text[5])) {
    const std::string_view encoding = declaredEncoding(text);
    latin1_ = equalsIgnoringCase(encoding, "iso-8859-1") || equalsIgnoringCase(encoding, "latin1");
  }
}

std::string_view Parser::decoded(std::string_view raw) {
  // These are the only characters that can make the result differ from the raw text. When there
  // are none, the input view is returned without a copy.
  auto changes = [this](char c) { return c == '&' || (latin1_ && static_cast<unsigned char>(c) >= 0x80); };
  std::size_t i = 0;
  while (i < raw.size() && !changes(raw[i])) {
    ++i;
  }
  if (i == raw.size()) {
    return raw;
  }
  decoded_.assign(raw.data(), i);
  while (i < raw.size()) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '&') {
      // The reference is consumed whole and its result is not scanned again, so "&amp;lt;" becomes
      // "&lt;" and not "<". At least one character is consumed each time, which keeps the loop
      // moving.
      i += decodeReference(raw.substr(i));
      continue;
    }
    if (latin1_ && c >= 0x80) {
      appendUtf8(decoded_, c);
    } else {
      decoded_ += raw[i];
    }
    ++i;
  }
  return decoded_;
}

std::size_t Parser::decodeReference(std::string_view text) {
  for (const EntityReference& entity : entityReferences) {
    if (text.substr(0, entity.text.size()) == entity.text) {
      decoded_ += entity.character;
      return entity.text.size();
    }
  }
  if (text.substr(0, 2) == "&#") {
    // Digits start after "&#x" or "&#". For "&#x41;" the base is 16, digits is 3, the loop
    // computes 4 * 16 + 1 = 65 and stops with end at 5, and the length returned is 6.
    const int base = text.substr(2, 1) == "x" ? 16 : 10;
    const std::size_t digits = base == 16 ? 3 : 2;
    std::size_t end = digits;
    // Beyond the last code point the value stays just above it, however many digits follow.
    unsigned long codePoint = 0;
    for (; end < text.size() && digitValue(text[end], base) >= 0; ++end) {
      codePoint = std::min(codePoint * base + static_cast<unsigned long>(digitValue(text[end], base)), 0x110000ul);
    }
    // Without a digit or a closing semicolon this is no reference, and the code falls through to
    // the plain "&". A well-formed reference to a forbidden character is an error instead.
    if (end > digits && end < text.size() && text[end] == ';') {
      if (!isXmlCharacter(codePoint)) {
        error("character reference '" + std::string(text.substr(0, end + 1)) + "' names no XML character");
      }
      appendUtf8(decoded_, codePoint);
      return end + 1;
    }
  }
  // A "&" that begins no reference (a piece of character data of its own) stands for itself.
  decoded_ += '&';
  return 1;
}

const char* const Parser::whitelist[] = {
    "pnml", "net", "arc", "place", "transition", "inscription", "initialMarking", "annotation",
    "text", "module", "ports", "port", "input", "output", "synchronous", "receive",
    "send", "synchronize", "finalmarkings", "marking", "page", "name", nullptr};

// One entry exists from the start, so that values(0) is valid before the root element opens and
// when a value is handed above it.
Parser::Parser()
    : AbstractParser(*this), attributes_(1), depth_(0), skipDepth_(0), skipping_(false), mode_(NO_ELEMENT),
      latin1_(false) {}

Parser::~Parser() = default;

void Parser::error(const std::string& message) { syntaxError(message); }

unsigned Parser::count(const std::string& text) { return toNumber<unsigned>(*is_, lexer_.lineno(), text.c_str()); }

// More than a test: on success it pushes the code that close_element later pops, and it may switch
// the section that decides how closing elements are handled. Call it once per opened element.
bool Parser::is_whitelisted(const char* name) {
  unsigned code = 0;
  while (whitelist[code] != nullptr && std::strcmp(whitelist[code], name) != 0) {
    ++code;
  }
  if (whitelist[code] == nullptr) {
    return false;
  }
  if (code == NET || code == PORTS || code == FINAL_MARKINGS) {
    mode_ = code;
  }
  if (code == MARKING && mode_ == FINAL_MARKINGS) {
    // A marking opened inside an open one replaces it.
    marking_ = std::make_unique<Marking>();
  }
  elements_.push_back(code);
  return true;
}

void Parser::open_element(const char* name) {
  // Inside a skipped subtree the name is not looked up at all, so a known element there neither
  // changes the section nor enters the stack. The depth is noted before it is raised: an unknown
  // element opened at depth 3 sets skipDepth_ to 3, and skipping ends when the depth is back at 3.
  if (!skipping_ && !is_whitelisted(name)) {
    skipping_ = true;
    skipDepth_ = depth_;
  }
  ++depth_;
  // Nothing inside a skipped subtree is stored, so its elements need no values.
  if (!skipping_) {
    if (attributes_.size() <= depth_) {
      attributes_.resize(depth_ + 1);
    }
    // The entry may still hold the values of an earlier element at this depth, which would
    // otherwise leak into this one.
    values(depth_).clear();
  }
}

void Parser::store_attributes(const char* name, const char* value) {
  ElementValues::Key key;
  if (skipping_ || !ElementValues::keyOf(name, key)) {
    return;
  }
  // Cutting off the first and last character requires that both quotes are present.
  const std::string_view quoted(value);
  values(depth_).set(key, decoded(quoted.substr(1, quoted.size() - 2)));
}

void Parser::store_data(const char* text) {
  if (!skipping_) {
    // Trimming comes before decoding, so a blank written as a character reference survives. The
    // trimmed temporary lives until the statement ends, and set has copied the view by then.
    values(depth_).set(ElementValues::DATA, decoded(sanitize(text)));
  }
}

std::string Parser::sanitize(const char* text) {
  const char* const blanks = " \t\r\n";
  const std::string_view view(text);
  const std::size_t first = view.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return std::string();
  }
  return std::string(view.substr(first, view.find_last_not_of(blanks) - first + 1));
}

void Parser::close_element() {
  // For an element in a skipped subtree the code stays NO_ELEMENT, which the section handlers
  // ignore. Such elements were not pushed, so nothing may be popped for them.
  unsigned code = NO_ELEMENT;
  if (!skipping_) {
    // The code is popped before the handlers run, because parentCode reads the top of the stack;
    // depth_ is lowered only after them, because they read the closing element's values at depth_.
    code = elements_.back();
    elements_.pop_back();
  }
  switch (mode_) {
  case NET:
    closeInNet(code);
    break;
  case PORTS:
    closeInPorts(code);
    break;
  case FINAL_MARKINGS:
    closeInFinalMarkings(code);
    break;
  default:
    break;
  }
  --depth_;
  // Outside a skipped subtree skipDepth_ is 0, so this can hold only at the root's end, where the
  // reset changes nothing.
  if (depth_ == skipDepth_) {
    skipping_ = false;
    skipDepth_ = 0;
  }
  if (depth_ == 0) {
    buildFinalCondition();
  }
}

unsigned Parser::parentCode() const { return elements_.empty() ? NO_ELEMENT : elements_.back(); }

void Parser::closeInNet(unsigned code) {
  switch (code) {
  case PLACE:
    createPlace();
    break;
  case TRANSITION:
    createTransition();
    break;
  case ARC:
    createArc();
    break;
  case TEXT:
    // A name's text names nothing: nodes and labels are named by their ids.
    if (parentCode() == INITIAL_MARKING) {
      // The text lies two levels below its owner: with a place at depth 3, initialMarking is at 4
      // and text at 5, so the value goes to depth 3. The place closes later and finds it there. A
      // parent on the stack means that depth_ is at least 2.
      values(depth_ - 2).set(ElementValues::INITIAL_MARKING, values(depth_).get(ElementValues::DATA));
    } else if (parentCode() == INSCRIPTION) {
      values(depth_ - 2).set(ElementValues::INSCRIPTION, values(depth_).get(ElementValues::DATA));
    }
    break;
  case RECEIVE:
  case SEND:
  case SYNCHRONIZE:
    if (parentCode() == TRANSITION) {
      const ElementValues::Key key = code == RECEIVE ? ElementValues::RECEIVE
                                     : code == SEND  ? ElementValues::SEND
                                                     : ElementValues::SYNCHRONIZE;
      // The slot holds one reference of each kind, so a further child of the same kind replaces
      // the earlier one.
      values(depth_ - 1).set(key, values(depth_).get(ElementValues::IDREF));
    }
    break;
  default:
    break;
  }
}

void Parser::closeInPorts(unsigned code) {
  switch (code) {
  case INPUT:
    declareLabel(Label::INPUT);
    break;
  case OUTPUT:
    declareLabel(Label::OUTPUT);
    break;
  case SYNCHRONOUS:
    declareLabel(Label::SYNCHRONOUS);
    break;
  default:
    break;
  }
}

void Parser::closeInFinalMarkings(unsigned code) {
  switch (code) {
  case TEXT:
    if (parentCode() == PLACE) {
      // In this section the text is a direct child of the place, so the value moves up one level
      // and not two as in the net.
      values(depth_ - 1).set(ElementValues::FINAL_MARKING, values(depth_).get(ElementValues::DATA));
    }
    break;
  case PLACE:
    markPlace();
    break;
  case MARKING:
    addFinalMarking();
    break;
  default:
    break;
  }
}

void Parser::checkNewNodeId(const std::string& id) {
  // An element without id gets the net's next automatic name; a later id may not take it.
  if (!id.empty() && net_.containsNode(id)) {
    error("node id '" + id + "' already used");
  }
}

void Parser::checkNewLabelId(const std::string& id) {
  if (labels_.count(id) != 0) {
    error("label id '" + id + "' already used");
  }
}

void Parser::createPlace() {
  const ElementValues& place = values(depth_);
  const std::string& id = place.get(ElementValues::ID);
  checkNewNodeId(id);
  // A place without an initial marking passes the empty text here, which counts as 0 tokens.
  const unsigned tokens = count(place.get(ElementValues::INITIAL_MARKING));
  nodes_[id] = &net_.createPlace(id, tokens, 0);
}

void Parser::createTransition() {
  const std::string& id = values(depth_).get(ElementValues::ID);
  checkNewNodeId(id);
  Transition& transition = net_.createTransition(id);
  nodes_[id] = &transition;
  attachLabel(transition, ElementValues::SEND, "output place");
  attachLabel(transition, ElementValues::RECEIVE, "input place");
  attachLabel(transition, ElementValues::SYNCHRONIZE, "synchronous label");
}

void Parser::attachLabel(Transition& transition, ElementValues::Key key, const char* missing) {
  const std::string& id = values(depth_).get(key);
  // No child of this kind and a child without idref look the same here, and neither adds a label.
  if (id.empty()) {
    return;
  }
  auto label = labels_.find(id);
  if (label == labels_.end()) {
    error(std::string(missing) + " with id '" + id + "' not found");
  }
  transition.addLabel(*label->second, 1);
}

Node& Parser::findNode(const std::string& id, const char* prefix, const char* suffix) {
  auto node = nodes_.find(id);
  if (node == nodes_.end()) {
    error(prefix + id + suffix);
  }
  return *node->second;
}

void Parser::createArc() {
  const ElementValues& arc = values(depth_);
  const std::string& sourceId = arc.get(ElementValues::SOURCE);
  const std::string& targetId = arc.get(ElementValues::TARGET);
  Node& source = findNode(sourceId, "source node '", "' not found");
  Node& target = findNode(targetId, "target node '", "' not found");
  const bool sourceIsPlace = dynamic_cast<Place*>(&source) != nullptr;
  // An arc must join a place and a transition, so equal answers for both ends mean two nodes of
  // one kind.
  if (sourceIsPlace == (dynamic_cast<Place*>(&target) != nullptr)) {
    error("arc from '" + sourceId + "' to '" + targetId + "' connects two " +
          (sourceIsPlace ? "places" : "transitions"));
  }
  const std::string& inscription = arc.get(ElementValues::INSCRIPTION);
  // An absent or blank inscription means weight 1. Two arc elements with weights 2 and 3 between
  // the same nodes, in the same direction, end as one arc of weight 5.
  const unsigned weight = inscription.empty() ? 1 : count(inscription);
  // The net holds one arc per pair of nodes: a second arc element adds its weight to the first.
  if (Arc* existing = net_.findArc(source, target)) {
    existing->setWeight(existing->getWeight() + weight);
  } else {
    net_.createArc(source, target, weight);
  }
}

void Parser::declareLabel(Label::Type type) {
  const std::string& id = values(depth_).get(ElementValues::ID);
  // Input, output and synchronous labels share labels_, so an id may be used only once across the
  // three kinds.
  checkNewLabelId(id);
  Interface& interface = net_.getInterface();
  Label* label = nullptr;
  switch (type) {
  case Label::INPUT:
    label = &interface.addInputLabel(id, "");
    break;
  case Label::OUTPUT:
    label = &interface.addOutputLabel(id, "");
    break;
  case Label::SYNCHRONOUS:
    label = &interface.addSynchronousLabel(id, "");
    break;
  }
  labels_[id] = label;
}

void Parser::markPlace() {
  const ElementValues& entry = values(depth_);
  const std::string& id = entry.get(ElementValues::IDREF);
  auto node = nodes_.find(id);
  // An unknown id and the id of a transition both give null and the same error. The check runs
  // even when no marking is open.
  Place* place = node == nodes_.end() ? nullptr : dynamic_cast<Place*>(node->second);
  if (place == nullptr) {
    error("place with id '" + id + "' not found");
  }
  if (marking_ != nullptr) {
    (*marking_)[*place] = count(entry.get(ElementValues::FINAL_MARKING));
  }
}

void Parser::addFinalMarking() {
  // A marking element that opened outside the final markings started no marking.
  if (marking_ != nullptr) {
    // The marking is copied into the list before the reset; after it, places that close outside a
    // marking are checked but not recorded.
    finalMarkings_.push_back(*marking_);
    marking_.reset();
  }
}

void Parser::buildFinalCondition() {
  // Each listed marking is laid over a new one made from the finished net, so listed counts
  // replace the initial ones. With initial counts 1 and 2 and only the first place listed with 0,
  // the result is 0 and 2.
  for (const Marking& listed : finalMarkings_) {
    Marking marking(net_, false);
    for (const auto& entry : listed) {
      marking[*entry.first] = entry.second;
    }
    net_.getFinalCondition().addMarking(marking);
  }
}

PetriNet parse(std::istream& is) { return parseNet<Parser>(is); }

} // namespace pnml
} // namespace parser
} // namespace vondrel
