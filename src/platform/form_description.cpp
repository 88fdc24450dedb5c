/*
 * Turns the text of a description into a tree of objects in one pass, by recursive descent with a
 * single token of lookahead. The lexer puts the next token into token_; the parsing methods test
 * it, take what they need and advance, so each starts with token_ on its first token and leaves it
 * just past its last. Line breaks are tokens, as they end properties and headers. The first error
 * throws EReadError, and no partial tree is returned.
 */
#include "platform/form_description.h"

#include <limits>
#include <optional>
#include <utility>

#include "platform/exception.h"

namespace {

enum class TokenKind { kName, kInteger, kString, kSymbol, kEndOfLine, kEndOfText };

struct Token {
  TokenKind kind = TokenKind::kEndOfText;
  std::string text;  // a name, a string's contents, an integer's digits or the symbol
  // Set only for kInteger; other kinds leave an earlier number standing, so check kind first.
  std::int64_t integer = 0;
  int line = 1;
};

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsNameChar(char c) { return IsNameStart(c) || IsDigit(c); }
// Counting CR as a blank lets CRLF texts parse like LF ones; the line break itself is a token.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Messages quote what was found; a fuzzed megabyte of digits should not become the message.
std::string Shortened(std::string_view text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

std::string CharacterCode(char c) {
  constexpr char kHex[] = "0123456789ABCDEF";
  // As a signed char, a byte such as 0xE9 would be negative and index outside kHex.
  const auto byte = static_cast<unsigned char>(c);
  return std::string("character 0x") + kHex[byte >> 4] + kHex[byte & 15];
}

// Holds views of the text and the source name, so both must outlive the parser; the tree it
// returns owns copies of its strings. The position only moves forward, so a parser serves for one
// Parse().
class Parser {
 public:
  Parser(std::string_view text, std::string_view sourceName)
      : text_(text), sourceName_(sourceName) {}

  DescriptionObject Parse() {
    // Checked before any lexing; the limit also keeps the line count well within int.
    if (text_.size() > kMaxDescriptionSize)
      Fail(1, "a text of " + std::to_string(text_.size()) + " bytes",
           "at most " + std::to_string(kMaxDescriptionSize) + " bytes");
    // Skips a UTF-8 byte order mark, which the lexer would otherwise refuse as an unknown
    // character.
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    Advance();
    SkipEmptyLines();
    if (!IsKeyword("object")) Unexpected("'object'");
    DescriptionObject root = ParseObject();
    SkipEmptyLines();
    if (token_.kind != TokenKind::kEndOfText) Unexpected("end of text");
    return root;
  }

 private:
  // Objects are kept on an explicit stack, so that nesting costs no native stack.
  DescriptionObject ParseObject() {
    std::vector<DescriptionObject> open;
    open.push_back(ParseObjectHeader());
    for (;;) {
      SkipEmptyLines();
      if (IsKeyword("end")) {
        Advance();
        ExpectEndOfLine();
        // The finished object must be moved out before pop_back() destroys its slot. It then joins
        // its parent's children, or is the result if it was the outermost.
        DescriptionObject done = std::move(open.back());
        open.pop_back();
        if (open.empty()) return done;
        open.back().children.push_back(std::move(done));
      } else if (IsKeyword("object")) {
        // open.size() is the depth of the innermost open object, so with 64 open the next would be
        // the 65th and is refused before its header is read.
        if (static_cast<int>(open.size()) == kMaxDescriptionDepth)
          Fail(token_.line, "an object nested " + std::to_string(open.size() + 1) + " deep",
               "at most " + std::to_string(kMaxDescriptionDepth) + " levels of objects");
        open.push_back(ParseObjectHeader());
      } else if (token_.kind == TokenKind::kName) {
        open.back().properties.push_back(ParseProperty());
      } else if (token_.kind == TokenKind::kEndOfText) {
        Unexpected("'end' of object " + open.back().name + " (line " +
                   std::to_string(open.back().line) + ")");
      } else {
        Unexpected("a property, 'object' or 'end'");
      }
    }
  }

  DescriptionObject ParseObjectHeader() {
    DescriptionObject object;
    object.line = token_.line;
    Advance();
    object.name = ExpectName("the object's name");
    ExpectSymbol(':');
    object.className = ExpectName("the object's class");
    ExpectEndOfLine();
    return object;
  }

  DescriptionProperty ParseProperty() {
    DescriptionProperty property;
    property.line = token_.line;
    property.name = ExpectName("a property");
    // Joins the parts into one dotted name: the tokens Font, '.', Height become "Font.Height".
    // Blanks around the dot are therefore dropped.
    while (IsSymbol('.')) {
      Advance();
      property.name += '.';
      property.name += ExpectName("a property after '.'");
    }
    if (!IsSymbol('='))
      Unexpected(property.name.find('.') == std::string::npos ? "'.' or '='" : "'='");
    Advance();
    property.value = ParseValue();
    ExpectEndOfLine();
    return property;
  }

  DescriptionValue ParseValue() {
    switch (token_.kind) {
      case TokenKind::kInteger: {
        const std::int64_t value = token_.integer;
        Advance();
        return value;
      }
      case TokenKind::kString: {
        // The text is taken before Advance(), which clears token_.text for the next token.
        std::string value = std::move(token_.text);
        Advance();
        return value;
      }
      case TokenKind::kName:
        // Must come before ExpectName(), which refuses `stored` as a name.
        if (IsKeyword("stored")) return ParseStored();
        return DescriptionIdentifier{ExpectName("a value")};
      default:
        if (IsSymbol('[')) return ParseSet();
        Unexpected("a value");
    }
  }

  DescriptionSet ParseSet() {
    DescriptionSet set;
    Advance();
    if (IsSymbol(']')) {
      Advance();
      return set;
    }
    // Each comma must be followed by another member, so [fsBold,] fails at the ']'.
    for (;;) {
      set.members.push_back(
          ExpectName(set.members.empty() ? "a set member or ']'" : "a set member"));
      if (IsSymbol(']')) break;
      ExpectSymbol(',', "',' or ']'");
    }
    Advance();
    return set;
  }

  DescriptionStoredData ParseStored() {
    Advance();
    ExpectSymbol('(');
    if (token_.kind != TokenKind::kString || token_.text.empty())
      Unexpected("the stored item's name as a string");
    DescriptionStoredData stored{std::move(token_.text)};
    Advance();
    ExpectSymbol(')');
    return stored;
  }

  // Case matters, and only name tokens count: the string 'end' never closes an object.
  bool IsKeyword(std::string_view word) const {
    return token_.kind == TokenKind::kName && token_.text == word;
  }
  bool IsSymbol(char symbol) const {
    return token_.kind == TokenKind::kSymbol && token_.text[0] == symbol;
  }

  std::string ExpectName(std::string_view what) {
    if (token_.kind != TokenKind::kName || IsKeyword("object") || IsKeyword("end") ||
        IsKeyword("stored"))
      Unexpected(what);
    std::string name = std::move(token_.text);
    Advance();
    return name;
  }
  void ExpectSymbol(char symbol, std::optional<std::string_view> what = std::nullopt) {
    if (!IsSymbol(symbol)) {
      const char quoted[] = {'\'', symbol, '\'', '\0'};
      Unexpected(what ? *what : std::string_view(quoted));
    }
    Advance();
  }
  void ExpectEndOfLine() {
    // The last line may lack a line break. The end of text is not consumed, so the caller still
    // sees it.
    if (token_.kind == TokenKind::kEndOfText) return;
    if (token_.kind != TokenKind::kEndOfLine) Unexpected("end of line");
    Advance();
  }
  void SkipEmptyLines() {
    while (token_.kind == TokenKind::kEndOfLine) Advance();
  }

  [[noreturn]] void Unexpected(std::string_view expected) const {
    std::string found;
    switch (token_.kind) {
      case TokenKind::kName: found = "'" + Shortened(token_.text) + "'"; break;
      case TokenKind::kInteger: found = "number " + Shortened(token_.text); break;
      case TokenKind::kString: found = "string '" + Shortened(token_.text) + "'"; break;
      case TokenKind::kSymbol: found = "'" + token_.text + "'"; break;
      case TokenKind::kEndOfLine: found = "end of line"; break;
      case TokenKind::kEndOfText: found = "end of text"; break;
    }
    Fail(token_.line, found, expected);
  }

  [[noreturn]] void Fail(int line, std::string_view found, std::string_view expected) const {
    throw EReadError(DescriptionErrorPlace(sourceName_, line) + std::string(found) + ", expected " +
                     std::string(expected));
  }

  // The lexer: reads the next token into token_.
  void Advance() {
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    // Stops at the line break without consuming it, so a comment still leaves its line's end
    // token.
    if (pos_ < text_.size() && text_[pos_] == '#')
      while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
    token_.text.clear();
    // Taken before line_ is raised below, so a line break belongs to the line it ends.
    token_.line = line_;
    if (pos_ == text_.size()) {
      token_.kind = TokenKind::kEndOfText;
      return;
    }
    const char c = text_[pos_];
    if (c == '\n') {
      ++pos_;
      ++line_;
      token_.kind = TokenKind::kEndOfLine;
    } else if (IsNameStart(c)) {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && IsNameChar(text_[pos_])) ++pos_;
      token_.kind = TokenKind::kName;
      token_.text = text_.substr(start, pos_ - start);
    } else if (IsDigit(c) || (c == '-' && pos_ + 1 < text_.size() && IsDigit(text_[pos_ + 1]))) {
      LexInteger();
    } else if (c == '\'') {
      LexString();
    } else if (std::string_view(":=.,[]()-").find(c) != std::string_view::npos) {
      ++pos_;
      token_.kind = TokenKind::kSymbol;
      token_.text = std::string(1, c);
    } else {
      Fail(line_, CharacterCode(c), "a name, a value or a symbol of the description");
    }
  }

  void LexInteger() {
    const std::size_t start = pos_;
    const bool negative = text_[pos_] == '-';
    if (negative) ++pos_;
    // The negative range reaches one further: 9223372036854775808 is allowed only after '-'.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    bool overflow = false;
    while (pos_ < text_.size() && IsDigit(text_[pos_])) {
      const auto digit = static_cast<std::uint64_t>(text_[pos_] - '0');
      // Tests magnitude * 10 + digit > limit without overflowing. For a positive number at
      // 922337203685477580, a next digit 7 gives (limit - 7) / 10 = 922337203685477580 and fits; 8
      // gives 922337203685477579 and overflows. The remaining digits are still consumed, so that
      // the message quotes the number from its start.
      if (magnitude > (limit - digit) / 10) overflow = true;
      if (!overflow) magnitude = magnitude * 10 + digit;
      ++pos_;
    }
    token_.kind = TokenKind::kInteger;
    token_.text = text_.substr(start, pos_ - start);
    if (overflow)
      Fail(line_, "number " + Shortened(token_.text),
           "a number from " + std::to_string(std::numeric_limits<std::int64_t>::min()) + " to " +
               std::to_string(std::numeric_limits<std::int64_t>::max()));
    // -(2^63) has no positive counterpart, so negate in unsigned arithmetic.
    token_.integer =
        negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
  }

  void LexString() {
    ++pos_;
    token_.kind = TokenKind::kString;
    for (;;) {
      if (pos_ == text_.size()) Fail(line_, "end of text inside a string", "a closing quote");
      const char c = text_[pos_];
      if (c == '\n') Fail(line_, "end of line inside a string", "a closing quote");
      // The unsigned comparison lets bytes from 0x80 up through, so UTF-8 text passes unchanged. A
      // CR is refused here, although it is a blank outside strings.
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
        Fail(line_, CharacterCode(c) + " inside a string", "a closing quote");
      ++pos_;
      if (c == '\'') {
        // A quote ends the string unless another follows directly. In 'it''s' the second of the
        // pair is skipped and one quote is appended, giving it's.
        if (pos_ == text_.size() || text_[pos_] != '\'') return;
        ++pos_;
      }
      token_.text += c;
    }
  }

  std::string_view text_;
  std::string_view sourceName_;
  std::size_t pos_ = 0;
  int line_ = 1;
  Token token_;
};

}  // namespace

DescriptionObject ParseDescription(std::string_view text, std::string_view sourceName) {
  return Parser(text, sourceName).Parse();
}

std::string DescriptionErrorPlace(std::string_view sourceName, int line) {
  return std::string(sourceName) + " line " + std::to_string(line) + ": ";
}
