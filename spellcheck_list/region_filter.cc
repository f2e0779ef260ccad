/*
 * Blanks what is not prose in a text, byte for byte, so that lines and columns stay the same.
 * `filter` gives each byte to the step function of the mode, which moves a state machine on and
 * answers prose, name, skip, or decide again in the state just set. The state lives in members, so
 * after `start` a text may come in pieces that end anywhere. Names of code stay readable in the
 * output, but their places go to a `NameSpans`, which `holds` reads back in text order. The modes
 * share `state_`, `substate_`, `count_` and `open_count_` with different meanings, so a transition
 * must set what the next state reads.
 */
#include "spellcheck_list/region_filter.h"

#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The states of the modes. Each mode numbers its own; 0 is where each
// begins a text.
enum CodeState {
  kCode = 0,
  kLineComment,
  kBlockComment,   // /* */
  kLongComment,    // Lua's --[[ ]]
  kNestedComment,  // Haskell's {- -}
  kIniValue,       // the value after "key =" of an INI file
  kString,
  kStringEscape,
  kStringHex,
  kPercent,       // a conversion of a printf format
  kPercentName,   // Python's %(name)s
  kMaybeTriple,   // '' or the start of '''
  kMaybeShebang,  // a '#' that begins the text
  kSkippedLine,   // the "#!" line
  kNumber,        // a number of code: 0xff, 1e10, 10ULL
};

enum MarkdownState {
  kMdFrontStart = 0,
  kMdFrontMatter,
  kMdLineStart,
  kMdText,
  kMdFenceRun,
  kMdFence,
  kMdIndented,
  kMdSkipLine,
  kMdTickRun,
  kMdInlineCode,
  kMdLinkDestination,
  kMdAngle,
  kMdTag,
  kMdBang,
  kMdComment,
};

enum TexState {
  kTexText = 0,
  kTexCommand,
  kTexAfterCommand,
  kTexOption,
  kTexNameArgs,
  kTexGroup,
  kTexEnd,
  kTexMath,
  kTexComment,
  kTexVerb,
};

// What kTexNameArgs skips.
enum TexArgs {
  kAllGroups = 0,
  // Back to text after one group: in \href{URL}{text} the URL is blanked and the text is read.
  kFirstGroup,
  kBeginName,  // the environment's name, then its options
};

enum HtmlState {
  kHtmlText = 0,
  kHtmlLess,
  kHtmlTagName,
  kHtmlInTag,
  kHtmlAttrName,
  kHtmlAfterAttrName,
  kHtmlValueStart,
  kHtmlValue,
  kHtmlBang,
  kHtmlComment,
  kHtmlCdataHead,
  kHtmlCdata,
  kHtmlDeclaration,
  kHtmlRaw,
  kHtmlEntity,
};

enum RoffState {
  kRoffLineStart = 0,
  kRoffRequest,
  kRoffSkipLine,
  kRoffBlock,  // .ig or .de up to a line ".."
  kRoffText,
  kRoffEscape,
  kRoffEscapeName,
  kRoffEscapeName2,
  kRoffEscapeBracket,
  kRoffEscapeSize,
  kRoffEscapeQuoteStart,
  kRoffEscapeQuoted,
  kRoffComment,
};

// ASCII alone, whatever the locale. Callers that want the bytes of UTF-8 as letters test c >= 0x80
// besides.
bool is_letter(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex(unsigned char c) {
  return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The carriage return counts as blank, so that an empty line with a CR LF end is still a blank
// line. The line feed is not included: the states test for it themselves.
bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r'; }
// A byte of a name of code: ASCII letters, digits, _ and $, and the bytes
// of UTF-8, which the scanner reads as letters of a foreign word.
bool is_name_byte(unsigned char c) {
  return is_letter(c) || is_digit(c) || c == '_' || c == '$' || c >= 0x80;
}
unsigned char lower(unsigned char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
}

// Compares whole names, capitals included. `step_html` puts its names in lower case first; TeX and
// roff names are compared as written, since there TP and tp are different names.
bool in_list(std::string_view name, const std::string_view* list,
             std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (list[i] == name) return true;
  }
  return false;
}

// Takes the count from the array itself, so that a table can grow without a number to keep in
// step.
template <std::size_t N>
bool in_list(std::string_view name, const std::string_view (&list)[N]) {
  return in_list(name, list, N);
}

// TeX commands whose arguments are names, not prose: all their groups and
// options are skipped.
constexpr std::string_view kTexNameCommands[] = {
    "end",
    "label",
    "ref",
    "eqref",
    "pageref",
    "autoref",
    "nameref",
    "cref",
    "Cref",
    "vref",
    "cite",
    "citep",
    "citet",
    "citealp",
    "citealt",
    "citeauthor",
    "citeyear",
    "parencite",
    "textcite",
    "autocite",
    "footcite",
    "nocite",
    "usepackage",
    "RequirePackage",
    "documentclass",
    "LoadClass",
    "ProvidesPackage",
    "ProvidesClass",
    "includegraphics",
    "input",
    "include",
    "includeonly",
    "url",
    "bibliography",
    "bibliographystyle",
    "addbibresource",
    "graphicspath",
    "usetikzlibrary",
    "pagestyle",
    "thispagestyle",
    "pagenumbering",
    "setlength",
    "addtolength",
    "setcounter",
    "addtocounter",
    "newcounter",
    "stepcounter",
    "refstepcounter",
    "value",
    "definecolor",
    "pagecolor",
    "lstinputlisting",
    "inputminted",
    "verbatiminput",
    "hypersetup",
    "newcommand",
    "renewcommand",
    "providecommand",
    "newenvironment",
    "renewenvironment",
    "DeclareMathOperator",
    "hspace",
    "vspace",
    "fontsize",
    "fontfamily",
    "linespread",
    "geometry",
    "lstset",
    "setmainfont",
    "setsansfont",
    "setmonofont",
    "bibitem",
    "newlength",
    "settowidth",
    "addcontentsline",
    "color",
    "def",
    "let",
    "multicolumn",
    "cline",
    "usefont",
    "selectlanguage",
    "mintinline",
    "lstinline",
};

// TeX commands whose first argument alone is a name (\href{URL}{text}).
constexpr std::string_view kTexFirstNameCommands[] = {
    "href", "textcolor", "colorbox", "newtheorem", "fcolorbox",
};

// The match is exact, so a starred form needs its own entry. The body of these environments is
// skipped up to the matching \end; for one in neither this table nor the next, the arguments alone
// are skipped.
constexpr std::string_view kTexMathEnvironments[] = {
    "equation",    "equation*", "align",       "align*",    "alignat",
    "alignat*",    "gather",    "gather*",     "multline",  "multline*",
    "flalign",     "flalign*",  "eqnarray",    "eqnarray*", "math",
    "displaymath", "dmath",     "tikzpicture", "pspicture", "tikzcd",
};

constexpr std::string_view kTexVerbatimEnvironments[] = {
    "verbatim",     "verbatim*",     "Verbatim",   "BVerbatim",
    "lstlisting",   "minted",        "comment",    "alltt",
    "filecontents", "filecontents*", "spverbatim", "code",
};

// The attributes of HTML whose values are read by people.
constexpr std::string_view kHtmlReadableAttributes[] = {
    "alt",
    "title",
    "placeholder",
    "aria-label",
};

// Roff requests and macros whose arguments are names, numbers or
// settings: the whole line is skipped.
constexpr std::string_view kRoffNameRequests[] = {
    "TH",  "ds", "ds1",  "as",   "nr", "rr", "rm", "rn", "so", "mso", "if",
    "ie",  "el", "ft",   "ps",   "sp", "in", "ti", "ll", "ls", "lt",  "vs",
    "na",  "ad", "hy",   "nh",   "fi", "nf", "br", "bp", "ne", "PD",  "IP",
    "TP",  "TQ", "RS",   "RE",   "UR", "UE", "MT", "ME", "MR", "Dd",  "Dt",
    "Os",  "Xr", "Fl",   "Ar",   "Pa", "Ev", "Cm", "Fn", "Fa", "Fd",  "Ft",
    "Va",  "Dv", "Er",   "Ic",   "Lb", "In", "Nm", "Bl", "El", "Bd",  "Ed",
    "Lk",  "Mt", "tr",   "cc",   "c2", "ec", "eo", "lf", "nx", "pso", "char",
    "hw",  "ta", "ev",   "mk",   "rt", "cu", "ul", "uf", "ch", "wh",  "it",
    "em",  "pl", "po",   "pn",   "ns", "rs", "cs", "ss", "bd", "fp",  "ftr",
    "fam", "lg", "kern", "warn", "pc", "mc", "tc", "lc", "fc", "nm",  "nn",
    "HP",  "PP", "LP",   "P",    "EX", "EE", "SY", "YS", "OP", "do",  "Sm",
    "Bk",  "Ek", "Ns",   "Pf",   "Sx", "Ux", "Bx", "At",
};

// Roff requests that open a block of roff code, up to a line "..".
constexpr std::string_view kRoffBlockRequests[] = {
    "ig", "de", "de1", "am", "am1", "dei", "ami",
};

}  // namespace

// NameSpans.

NameSpans::~NameSpans() { std::free(spans_); }

// The live spans are those from `begin_` up to `end_`; those before `begin_` were used up by
// `holds`. `span` must not lie in this object's own array, which may be moved or reallocated
// before it is copied.
bool NameSpans::push(const Span& span) {
  if (end_ == capacity_) {
    // Used-up room is taken back before the array grows. With a capacity of 256, `begin_` at 200
    // and `end_` at 256, the 56 live spans move to the front and no memory is asked for.
    if (begin_ > 0) {
      std::memmove(spans_, spans_ + begin_, (end_ - begin_) * sizeof(Span));
      end_ -= begin_;
      begin_ = 0;
    }
    if (end_ == capacity_) {
      const std::size_t room = capacity_ == 0 ? 256 : capacity_ * 2;
      auto* grown =
          static_cast<Span*>(std::realloc(spans_, room * sizeof(Span)));
      // A failed realloc leaves the old block as it was, so the spans recorded so far stay valid.
      if (grown == nullptr) return false;
      spans_ = grown;
      capacity_ = room;
    }
  }
  spans_[end_++] = span;
  return true;
}

// Copies the live spans alone, packed from the front. When memory runs out the copy is left empty,
// not partial, and the answer is false.
bool NameSpans::copy_from(const NameSpans& other) {
  clear();
  for (std::size_t i = other.begin_; i < other.end_; ++i) {
    if (!push(other.spans_[i])) {
      clear();
      return false;
    }
  }
  return true;
}

void NameSpans::add(std::uint64_t line, std::uint64_t column) {
  if (end_ > begin_) {
    Span& last = spans_[end_ - 1];
    if (last.line == line && last.last + 1 == column) {
      last.last = column;
      return;
    }
  }
  push(Span{line, column, column});
}

// Records a run known only once its end is seen: a placeholder's bytes have gone out before the
// '}' settles that they are a name.
void NameSpans::add_run(std::uint64_t line, std::uint64_t first,
                        std::uint64_t last) {
  push(Span{line, first, last});
}

bool NameSpans::holds(WordPlace place) {
  while (begin_ < end_) {
    const Span& s = spans_[begin_];
    if (s.line > place.line ||
        (s.line == place.line && s.first > place.column)) {
      return false;
    }
    if (s.line == place.line && s.last >= place.column) return true;
    ++begin_;
  }
  // With no span left, the array is filled from its front again, which saves `push` a move.
  begin_ = end_ = 0;
  return false;
}

// RegionFilter.

void RegionFilter::start(ReadingMode mode) {
  const ReadingMode kept = mode;
  names_.clear();
  line_ = 1;
  column_ = 1;
  state_ = 0;
  substate_ = 0;
  count_ = 0;
  open_count_ = 0;
  quote_ = 0;
  // The text begins as if after a line end, so that its first byte does not continue a name or
  // complete a two-byte opening.
  prev_ = '\n';
  prev2_ = '\n';
  line_blank_ = true;
  // Lets a Markdown text open with indented code, which otherwise needs a blank line or other code
  // before it.
  prev_line_blank_ = true;
  in_list_ = false;
  placeholder_ = false;
  name_size_ = 0;
  end_size_ = 0;
  end_matched_ = 0;
  // `json_objects_` needs no reset: `step_json` writes the bit of a depth when that depth opens,
  // before it is read.
  json_depth_ = 0;
  json_key_next_ = false;
  json_in_key_ = false;
  mode_ = kept;
}

// Sets the text that `matches_end` waits for and forgets a match under way. The text is copied, so
// the caller's buffer may be a local one; what exceeds the room of `end_` is cut off.
void RegionFilter::expect_end(const char* text, std::size_t size) {
  if (size > sizeof end_) size = sizeof end_;
  std::memcpy(end_, text, size);
  end_size_ = size;
  end_matched_ = 0;
}

// Whether `c` completes the text given to `expect_end`. The bytes matched so far are kept between
// calls, so the text may span two pieces of input. Without a text to wait for it answers true at
// once, so that a waiting state ends. Capitals are ignored in HTML alone, where </SCRIPT closes
// <script>.
bool RegionFilter::matches_end(unsigned char c) {
  if (end_size_ == 0) return true;
  const bool fold = mode_.mode == FileMode::kHtml;
  const auto same = [&](unsigned char a, unsigned char b) {
    return fold ? lower(a) == lower(b) : a == b;
  };
  if (same(c, static_cast<unsigned char>(end_[end_matched_]))) {
    if (++end_matched_ == end_size_) {
      end_matched_ = 0;
      return true;
    }
    return false;
  }
  // After a mismatch the byte may itself begin the text: in <</script the second '<' fails as '/',
  // but counts as a new start. Going back to the first byte is enough because the texts waited for
  // hold their first byte once.
  end_matched_ = same(c, static_cast<unsigned char>(end_[0])) ? 1 : 0;
  return false;
}

// Writes one byte for each byte read, so `size` bytes of room do. `out` may be `in`: each byte is
// read before its place is written, and earlier bytes are looked up in `prev_` and `prev2_`, not
// in the buffer.
void RegionFilter::filter(const char* in, std::size_t size, char* out) {
  for (std::size_t i = 0; i < size; ++i) {
    const auto c = static_cast<unsigned char>(in[i]);
    Kind kind = kAgain;
    // A state decides a byte anew at most a few times in a row, each time
    // in another state; past that, the byte is skipped.
    for (int tries = 0; kind == kAgain && tries < 4; ++tries) {
      switch (mode_.mode) {
        case FileMode::kCode:
          kind =
              mode_.syntax == CodeSyntax::kJson ? step_json(c) : step_code(c);
          break;
        case FileMode::kMarkdown:
          kind = step_markdown(c);
          break;
        case FileMode::kTex:
          kind = step_tex(c);
          break;
        case FileMode::kHtml:
          kind = step_html(c);
          break;
        case FileMode::kRoff:
          kind = step_roff(c);
          break;
        case FileMode::kText:
          kind = kProse;
          break;
      }
    }
    // The line end is kept whatever the state answered, so that line numbers hold. The blank-line
    // flags move on after the step: a state that sees a line feed with `line_blank_` set is at the
    // end of a blank line.
    if (c == '\n') {
      out[i] = '\n';
      ++line_;
      column_ = 1;
      prev_line_blank_ = line_blank_;
      line_blank_ = true;
    } else {
      // Set after the step, so that a step learns whether only blanks stand before its byte on the
      // line. The comments of INI files depend on it.
      if (!is_blank(c)) line_blank_ = false;
      // The digits, '_' and '$' of a name are blanked but their columns are recorded too, which
      // keeps the name one span: max_size2 goes out as "max size " with all nine columns recorded.
      if (kind == kName) {
        out[i] = is_letter(c) || c >= 0x80 ? static_cast<char>(c) : ' ';
        names_.add(line_, column_);
      } else {
        out[i] = kind == kProse ? static_cast<char>(c) : ' ';
      }
      ++column_;
    }
    prev2_ = prev_;
    prev_ = c;
  }
}

// Code.

RegionFilter::Kind RegionFilter::step_string_byte(unsigned char c) {
  const Kind text = json_in_key_ ? kName : kProse;
  switch (state_) {
    case kMaybeTriple:
      // Reached in Python after a quote that closed an empty string. A third quote makes it a
      // triple-quoted string; with another byte the string was just empty, and the byte is decided
      // anew as code.
      if (c == quote_) {
        state_ = kString;
        substate_ = 1;  // triple-quoted
        count_ = 1;
        open_count_ = 0;
        return kSkip;
      }
      state_ = kCode;
      return kAgain;
    case kStringEscape:
      state_ = kString;
      // The letter of an escape is blanked, or "\nword" would be read as nword. An escape with a
      // hex number also blanks at most 2, 4 or 8 digits, counted down in `open_count_`.
      if (c == 'x') {
        state_ = kStringHex;
        open_count_ = 2;
      } else if (c == 'u') {
        state_ = kStringHex;
        open_count_ = 4;
      } else if (c == 'U') {
        state_ = kStringHex;
        open_count_ = 8;
      }
      return kSkip;
    case kStringHex:
      if (c == '{' || c == '}') {
        open_count_ = c == '{' ? 8 : 0;
        if (c == '}') state_ = kString;
        return kSkip;
      }
      if (open_count_ > 0 && is_hex(c)) {
        --open_count_;
        return kSkip;
      }
      // Too few digits or one byte past the last: the byte belongs to the string and is decided
      // anew, so that in "\x4" the quote still closes the string.
      state_ = kString;
      return kAgain;
    case kPercent:
      // Flags, width, precision and length keep the conversion open, and the letter after them
      // ends it: all of %5.2lf is blanked. A byte that fits none is decided anew as text, so "100%
      // sure" keeps its "sure".
      if (c == '-' || c == '+' || c == '#' || c == '.' || c == '*' ||
          is_digit(c) || c == 'h' || c == 'l' || c == 'L' || c == 'q' ||
          c == 'j' || c == 'z' || c == 't') {
        return kSkip;
      }
      if (c == '(') {
        state_ = kPercentName;
        return kSkip;
      }
      state_ = kString;
      if (is_letter(c) || c == '%') return kSkip;
      return kAgain;
    case kPercentName:
      if (c == ')') {
        // Back to the conversion, so that the s of %(name)s is blanked as well.
        state_ = kPercent;
        return kSkip;
      }
      // A name without its ')' ends with the string or the line, and the byte is decided anew so
      // that a closing quote still closes.
      if (c == '\n' || c == quote_) {
        state_ = kString;
        return kAgain;
      }
      return kName;
    default:
      break;
  }
  // kString; substate_ 1 when triple-quoted; open_count_ counts the quotes
  // that may close it, count_ the bytes inside.
  const bool triple = substate_ == 1;
  ++count_;
  // In Rust an apostrophe holds one character: after a letter that no
  // apostrophe closes, it began a lifetime or a label ('a>, 'static),
  // whose name is code.
  if (count_ == 2 && quote_ == '\'' && mode_.syntax == CodeSyntax::kRust &&
      c != quote_ && (is_letter(prev_) || prev_ == '_')) {
    // The byte is decided anew as code. A character such as 'x' does not come here, because its
    // second byte is the closing quote.
    state_ = kCode;
    return kAgain;
  }
  if (c == quote_) {
    if (!triple) {
      if (count_ == 1 && mode_.syntax == CodeSyntax::kPython) {
        state_ = kMaybeTriple;
        return kSkip;
      }
      state_ = kCode;
      placeholder_ = false;
      json_in_key_ = false;
      return kSkip;
    }
    if (++open_count_ == 3) {
      state_ = kCode;
      placeholder_ = false;
    }
    return kSkip;
  }
  // The quotes that close a triple-quoted string must stand in a row, so another byte starts the
  // count again.
  open_count_ = 0;
  if (c == '\n') {
    placeholder_ = false;
    // A plain string ends with its line, so that a stray quote does not turn the code after it
    // into prose. Strings in three quotes or in backquotes run on. A backslash before the line end
    // leads through `kStringEscape` instead, which keeps the string open.
    if (!triple && quote_ != '`') {
      state_ = kCode;
      json_in_key_ = false;
    }
    return kSkip;
  }
  // A placeholder holds no byte that is blanked, so that a word in it is
  // in a field that runs at least to its '}', and the scanner reads that
  // word only once the '}' has recorded it as a name.
  if (c == '\\') {
    placeholder_ = false;
    state_ = kStringEscape;
    return kSkip;
  }
  if (c == '%' && !json_in_key_) {
    placeholder_ = false;
    state_ = kPercent;
    return kSkip;
  }
  // Starts a possible placeholder. Until its '}' its bytes go out like the rest of the string, and
  // {a sentence} stays prose because the blank calls the placeholder off. A second '{' starts it
  // afresh.
  if (c == '{') {
    placeholder_ = true;
    placeholder_column_ = column_ + 1;
    placeholder_size_ = 0;
    return text;
  }
  if (placeholder_) {
    if (c == '}') {
      // `column_` is still that of the '}', as it moves on after the step. For {name} with its '{'
      // in column 5, columns 6 to 9 are recorded. An empty {} records nothing.
      if (placeholder_size_ > 0) {
        names_.add_run(line_, placeholder_column_, column_ - 1);
      }
      placeholder_ = false;
    } else if ((is_name_byte(c) || c == '.' || c == ':' || c == '!' ||
                c == '[' || c == ']') &&
               placeholder_size_ < 64) {
      ++placeholder_size_;
    } else {
      placeholder_ = false;
    }
  }
  // In a JSON key the letters are names and the rest is blanked, so "max_size" is recorded as two
  // spans.
  if (json_in_key_) return is_letter(c) || c >= 0x80 ? kName : kSkip;
  return kProse;
}

// Comments and strings are prose, words of code are names, the rest is blanked. The states other
// than `kCode` return from the switch; what follows it decides a byte of plain code.
RegionFilter::Kind RegionFilter::step_code(unsigned char c) {
  const CodeSyntax s = mode_.syntax;
  switch (state_) {
    case kCode:
      break;
    case kLineComment:
      if (c == '\n') {
        state_ = kCode;
        return kSkip;
      }
      // Lua's --[[ opens a comment that runs to ]].
      if (s == CodeSyntax::kLua && c == '[' && count_ < 2 &&
          (count_ == 0 || prev_ == '[')) {
        // Here `count_` is the number of '[' directly after the "--". Two of them turn the line
        // comment into a long one.
        if (++count_ == 2) state_ = kLongComment;
        return kSkip;
      }
      // Settles that the comment is a line comment, so that a later [[ in it opens nothing.
      count_ = 2;
      return kProse;
    case kBlockComment:
      if (c == '/' && prev_ == '*' && count_ >= 1) {
        state_ = kCode;
        return kSkip;
      }
      ++count_;
      return kProse;
    case kLongComment:
      if (c == ']' && prev_ == ']') state_ = kCode;
      return kProse;
    case kNestedComment:
      // `count_` is the depth, 1 at the opening. For {- a {- b -} c -} it goes 1, 2, 1, 0, and the
      // comment ends at 0.
      if (c == '-' && prev_ == '{') ++count_;
      if (c == '}' && prev_ == '-' && --count_ == 0) state_ = kCode;
      return kProse;
    case kMaybeShebang:
      state_ = kCode;
      if (c == '!') {
        state_ = kSkippedLine;
        return kSkip;
      }
      // A first '#' without '!' opens a comment where '#' does so. In the other syntaxes it is
      // plain code, so the word after it, as in #include, is a name.
      if (s == CodeSyntax::kHash || s == CodeSyntax::kPython ||
          s == CodeSyntax::kShell || s == CodeSyntax::kIni ||
          s == CodeSyntax::kAny) {
        state_ = kLineComment;
        count_ = 2;
      }
      return kAgain;
    case kSkippedLine:
      if (c == '\n') state_ = kCode;
      return kSkip;
    case kNumber:
      if (is_name_byte(c) || c == '.') return kSkip;
      state_ = kCode;
      return kAgain;
    case kIniValue:
      if (c == '\n') {
        state_ = kCode;
        return kSkip;
      }
      return kProse;
    default:
      return step_string_byte(c);
  }
  // In code. Two-byte openings are decided on their second byte; both are
  // blanked either way. A "#!" line that begins the text names the
  // interpreter: no prose, no names.
  if (c == '#' && line_ == 1 && column_ == 1) {
    state_ = kMaybeShebang;
    return kSkip;
  }
  if (is_letter(c) || c >= 0x80) return kName;
  // A digit inside a name begins no number: in x86 the 8 follows a name byte and is recorded with
  // the x.
  if (is_digit(c) && !is_name_byte(prev_)) {
    // The letters of a number (0x1F, 1e10, 10ULL) are no name.
    state_ = kNumber;
    return kSkip;
  }
  // These bytes continue a name but do not begin one: in _size the span starts at the s.
  if (is_digit(c) || c == '_' || c == '$') {
    return is_name_byte(prev_) ? kName : kSkip;
  }
  const bool c_comments = s == CodeSyntax::kCLike || s == CodeSyntax::kRust ||
                          s == CodeSyntax::kAny;
  if (c == '/' && prev_ == '/' && c_comments) {
    state_ = kLineComment;
    count_ = 0;
    return kSkip;
  }
  if (c == '*' && prev_ == '/' &&
      (c_comments || s == CodeSyntax::kCss || s == CodeSyntax::kDashDash)) {
    state_ = kBlockComment;
    count_ = 0;
    return kSkip;
  }
  if (c == '#') {
    bool comment = false;
    switch (s) {
      case CodeSyntax::kHash:
      case CodeSyntax::kPython:
      case CodeSyntax::kAny:
        // The '#' of $# and an escaped \# are code, not comments.
        comment = prev_ != '$' && prev_ != '\\';
        break;
      case CodeSyntax::kShell:
        // In a shell script '#' opens a comment only where a word can begin, so the one in foo#bar
        // or ${#name} is code.
        comment = prev_ == '\n' || is_blank(prev_) || prev_ == ';' ||
                  prev_ == '(' || prev_ == '|' || prev_ == '&';
        break;
      case CodeSyntax::kIni:
        comment = line_blank_;
        break;
      default:
        break;
    }
    if (comment) {
      state_ = kLineComment;
      count_ = 2;
      return kSkip;
    }
    return kSkip;
  }
  if (c == '-' && prev_ == '-' &&
      (s == CodeSyntax::kDashDash || s == CodeSyntax::kLua ||
       s == CodeSyntax::kHaskell)) {
    // `count_` must be 0 here, since Lua's [[ is looked for right after the dashes.
    state_ = kLineComment;
    count_ = 0;
    return kSkip;
  }
  if (c == '-' && prev_ == '{' && s == CodeSyntax::kHaskell) {
    state_ = kNestedComment;
    count_ = 1;
    return kSkip;
  }
  if (c == ';' &&
      (s == CodeSyntax::kLisp || (s == CodeSyntax::kIni && line_blank_))) {
    state_ = kLineComment;
    count_ = 2;
    return kSkip;
  }
  // The first separator ends the key. Later ones stay in the value, as `kIniValue` runs to the end
  // of the line.
  if (s == CodeSyntax::kIni && (c == '=' || c == ':')) {
    state_ = kIniValue;
    return kSkip;
  }
  bool opens = c == '"' && s != CodeSyntax::kIni;
  // Syntaxes where an apostrophe may stand alone, as Lisp's 'x does, are not listed. In a shell
  // script one opens a string even right after a letter, as in sed -e's/a/b/'.
  if (c == '\'') {
    opens = s == CodeSyntax::kCLike || s == CodeSyntax::kRust ||
            s == CodeSyntax::kHash || s == CodeSyntax::kPython ||
            s == CodeSyntax::kShell || s == CodeSyntax::kDashDash ||
            s == CodeSyntax::kLua || s == CodeSyntax::kCss ||
            s == CodeSyntax::kAny;
    // An apostrophe inside a name (Rust's lifetimes, Haskell's primes)
    // opens nothing.
    if (is_name_byte(prev_) && s != CodeSyntax::kShell) opens = false;
  }
  if (c == '`') opens = s == CodeSyntax::kCLike || s == CodeSyntax::kAny;
  if (opens) {
    state_ = kString;
    substate_ = 0;
    quote_ = c;
    count_ = 0;
    open_count_ = 0;
    placeholder_ = false;
    json_in_key_ = false;
    return kSkip;
  }
  return kSkip;
}

// Tells keys from values by `json_key_next_`: a string right after '{', or after ',' in an object,
// is a key and its letters are names. Other strings are prose. In {"name": "red", "tags": ["big"]}
// the words name and tags are names, red and big are prose. What stands outside strings is
// blanked.
RegionFilter::Kind RegionFilter::step_json(unsigned char c) {
  if (state_ != kCode) return step_string_byte(c);
  const auto top_is_object = [&] {
    // One bit for each open bracket, set for an object: at depth 70 it is bit 5 of word 1. Past
    // 256 levels no bit is kept and the answer is false, so a string after a comma there is read
    // as a value.
    if (json_depth_ == 0 || json_depth_ > 256) return false;
    const int at = json_depth_ - 1;
    return ((json_objects_[at / 64] >> (at % 64)) & 1) != 0;
  };
  switch (c) {
    case '{':
    case '[':
      if (json_depth_ < 256) {
        const int at = json_depth_;
        const std::uint64_t bit = std::uint64_t{1} << (at % 64);
        if (c == '{') {
          json_objects_[at / 64] |= bit;
        } else {
          json_objects_[at / 64] &= ~bit;
        }
      }
      // The depth is counted past 256 too, though no bit is kept there, so that the closing
      // brackets lead back to the right level.
      ++json_depth_;
      json_key_next_ = c == '{';
      return kSkip;
    case '}':
    case ']':
      // A closing bracket too many leaves the depth at 0, where `top_is_object` has no bit to
      // read.
      if (json_depth_ > 0) --json_depth_;
      json_key_next_ = false;
      return kSkip;
    case ',':
      json_key_next_ = top_is_object();
      return kSkip;
    case ':':
      json_key_next_ = false;
      return kSkip;
    case '"':
      state_ = kString;
      substate_ = 0;
      quote_ = c;
      count_ = 0;
      open_count_ = 0;
      placeholder_ = false;
      json_in_key_ = json_key_next_;
      return kSkip;
    default:
      return kSkip;
  }
}

// Markdown.

RegionFilter::Kind RegionFilter::step_markdown_line_start(unsigned char c) {
  // Runs until the first byte that is not blank, with the width of the indent in `count_`, a tab
  // counted as 4. `substate_` is 2 when the line before ended a code block.
  if (c == ' ') {
    ++count_;
    return kSkip;
  }
  if (c == '\t') {
    count_ += 4;
    return kSkip;
  }
  if (c == '\n' || c == '\r') {
    // A blank line keeps the state and `substate_`: code may go on after it.
    count_ = 0;
    return kSkip;
  }
  const bool after_code = substate_ == 2;
  // An indent of 4 is code after a blank line or after other code. Behind a line of a paragraph it
  // continues that paragraph, and in a list it belongs to the item, so both are read as text.
  if (count_ >= 4 && !in_list_ && (prev_line_blank_ || after_code)) {
    state_ = kMdIndented;
    return kSkip;
  }
  substate_ = 0;
  if (c == '`' || c == '~') {
    state_ = kMdFenceRun;
    quote_ = c;
    // The byte is decided anew in `kMdFenceRun`, which counts it as the first of the run.
    count_ = 0;
    return kAgain;
  }
  // A list lasts until a line without indent that does not begin like an item. Blank lines do not
  // end it, as they do not get this far.
  if (c == '-' || c == '*' || c == '+' || is_digit(c)) {
    in_list_ = true;
  } else if (count_ == 0) {
    in_list_ = false;
  }
  if (c == '[') substate_ = 1;  // perhaps "[label]: destination"
  state_ = kMdText;
  return kAgain;
}

RegionFilter::Kind RegionFilter::step_markdown(unsigned char c) {
  switch (state_) {
    case kMdFrontStart:
      if (c == '-') {
        ++count_;
        return kSkip;
      }
      // Exactly three dashes and a line end open the front matter. After a carriage return the
      // state waits for the line feed; anything else gives the byte to the ordinary start of a
      // line.
      if ((c == '\n' || c == '\r') && count_ == 3) {
        if (c == '\n') {
          state_ = kMdFrontMatter;
          substate_ = 0;
          count_ = 0;
          open_count_ = 0;
        }
        return kSkip;
      }
      state_ = kMdLineStart;
      count_ = 0;
      return kAgain;
    case kMdFrontMatter:
      // substate_: 0 in a key, 1 in its value; count_ counts the line's
      // bytes, open_count_ those that could close the front matter.
      if (c == '\n') {
        // Three bytes, all of them '-' or '.', close the front matter. The carriage return is not
        // counted, so a CR LF end does not keep it open.
        const bool closes = count_ == 3 && open_count_ == 3;
        substate_ = 0;
        count_ = 0;
        open_count_ = 0;
        if (closes) state_ = kMdLineStart;
        return kSkip;
      }
      if (c != '\r') {
        ++count_;
        if (c == '-' || c == '.') ++open_count_;
      }
      // Of "title: My page" only "My page" is read. A line without a colon is blanked whole.
      if (substate_ == 0) {
        if (c == ':') substate_ = 1;
        return kSkip;
      }
      return kProse;
    case kMdLineStart:
      return step_markdown_line_start(c);
    case kMdFenceRun:
      if (c == quote_) {
        ++count_;
        return kSkip;
      }
      // `open_count_` keeps the length of the run, which the closing one must reach. The rest of
      // the opening line, often a language's name, is blanked.
      if (count_ >= 3) {
        state_ = kMdFence;
        open_count_ = count_;
        substate_ = 0;
        return kAgain;
      }
      // One or two backquotes at the start of a line open inline code. Fewer than three '~' mean
      // nothing, and the line is text.
      if (quote_ == '`') {
        state_ = kMdInlineCode;
        open_count_ = count_;
        count_ = 0;
        return kAgain;
      }
      state_ = kMdText;
      return kAgain;
    case kMdFence:
      // substate_: 0 the opening line, 1 a line's start (count_ its
      // indent), 2 a run of fence bytes (count_ long), 3 other bytes, 4
      // blanks after a closing run.
      if (c == '\n') {
        // The block closes at the end of a line that holds nothing but a long enough run, an
        // indent of up to three spaces and trailing blanks. A block opened by four backquotes is
        // not closed by three.
        if (substate_ == 2 ? count_ >= open_count_ : substate_ == 4) {
          // The block is closed; indented code may follow it at once.
          state_ = kMdLineStart;
          count_ = 0;
          substate_ = 2;
          return kSkip;
        }
        substate_ = 1;
        count_ = 0;
        return kSkip;
      }
      switch (substate_) {
        case 1:
          if (c == ' ' && count_ < 3) {
            ++count_;
          } else if (c == quote_) {
            substate_ = 2;
            count_ = 1;
          } else {
            substate_ = 3;
          }
          break;
        case 2:
          if (c == quote_) {
            ++count_;
          } else {
            substate_ = is_blank(c) && count_ >= open_count_ ? 4 : 3;
          }
          break;
        case 4:
          if (!is_blank(c)) substate_ = 3;
          break;
        default:
          break;
      }
      return kSkip;
    case kMdIndented:
    case kMdSkipLine:
      if (c == '\n') {
        // After indented code the next line may be code without a blank line between them.
        substate_ = state_ == kMdIndented ? 2 : 0;
        state_ = kMdLineStart;
        count_ = 0;
      }
      return kSkip;
    case kMdTickRun:
      if (c == '`') {
        ++count_;
        return kSkip;
      }
      state_ = kMdInlineCode;
      open_count_ = count_;
      count_ = 0;
      return kAgain;
    case kMdInlineCode:
      if (c == '`') {
        ++count_;
        return kSkip;
      }
      // `count_` is the length of the run of backquotes just passed. Only a run as long as the
      // opening one closes: in ``a`b`` the single one is content, and the byte after the last two
      // is decided anew as text.
      if (count_ == open_count_) {
        state_ = kMdText;
        return kAgain;
      }
      count_ = 0;
      // A blank line ends inline code that was not closed, so that one stray backquote costs no
      // more than its paragraph.
      if (c == '\n' && line_blank_) {
        state_ = kMdLineStart;
        substate_ = 0;
      }
      return kSkip;
    case kMdLinkDestination:
      if (c == '(') ++count_;
      // Parentheses inside the destination are counted: for ](a_(b)) the count goes 1, 2, 1, 0,
      // and text goes on after the last.
      if (c == ')' && --count_ == 0) state_ = kMdText;
      if (c == '\n' && line_blank_) {
        state_ = kMdLineStart;
        count_ = 0;
        substate_ = 0;
      }
      return kSkip;
    case kMdAngle:
      if (is_letter(c) || c == '/') {
        state_ = kMdTag;
        return kSkip;
      }
      if (c == '!') {
        state_ = kMdBang;
        count_ = 0;
        return kSkip;
      }
      state_ = kMdText;
      return kAgain;
    case kMdTag:
      if (c == '>') state_ = kMdText;
      if (c == '\n' && line_blank_) {
        state_ = kMdLineStart;
        count_ = 0;
        substate_ = 0;
      }
      return kSkip;
    case kMdBang:
      if (c == '-') {
        if (++count_ == 2) {
          state_ = kMdComment;
          count_ = 0;
        }
        return kSkip;
      }
      state_ = kMdTag;
      return kAgain;
    case kMdComment:
      // `count_` is the number of bytes inside, so the two dashes of the opening do not serve for
      // the closing: <!--> leaves the comment open, <!----> closes it.
      if (c == '>' && prev_ == '-' && prev2_ == '-' && count_ >= 2) {
        state_ = kMdText;
        return kSkip;
      }
      ++count_;
      return kProse;
    default:
      break;
  }
  // kMdText.
  switch (c) {
    case '\n':
      state_ = kMdLineStart;
      count_ = 0;
      substate_ = 0;
      return kSkip;
    case '`':
      state_ = kMdTickRun;
      count_ = 1;
      return kSkip;
    case '(':
      if (prev_ == ']') {
        state_ = kMdLinkDestination;
        count_ = 1;
        return kSkip;
      }
      return kProse;
    case ':':
      // `substate_` 1 says that the line began with '[', so this is a "[label]: destination" line
      // and its rest is blanked. In other lines a ':' after ']' is text.
      if (prev_ == ']' && substate_ == 1) {
        state_ = kMdSkipLine;
        return kSkip;
      }
      return kProse;
    case '<':
      state_ = kMdAngle;
      return kSkip;
    default:
      return kProse;
  }
}

// TeX.

void RegionFilter::tex_begin_environment() {
  // Called at the '}' of \begin{name}, with the name in `name_`. A math or verbatim environment is
  // skipped as raw bytes until its own \end, so that a '%' or '$' in it opens nothing.
  const std::string_view name(name_, static_cast<std::size_t>(name_size_));
  const bool math = in_list(name, kTexMathEnvironments);
  if (math || in_list(name, kTexVerbatimEnvironments)) {
    // The text has 6 bytes besides the name: for align, \end{align} is 11 long. `name_size_` stays
    // below `kNameRoom`, so the text fits.
    char end[kNameRoom + 8];
    std::memcpy(end, "\\end{", 5);
    std::memcpy(end + 5, name_, static_cast<std::size_t>(name_size_));
    end[5 + name_size_] = '}';
    expect_end(end, static_cast<std::size_t>(name_size_) + 6);
    state_ = kTexEnd;
    return;
  }
  // The environment's own arguments (\begin{tabular}{ll}) are skipped.
  state_ = kTexNameArgs;
  substate_ = kAllGroups;
}

// Called with the first byte after a command's letters. That byte is no part of the name, so the
// branches other than \verb have it decided anew in the state they choose.
RegionFilter::Kind RegionFilter::step_tex_command_end(unsigned char c) {
  const std::string_view name(name_, static_cast<std::size_t>(name_size_));
  if (name == "verb") {
    // \verb*|...| as \verb|...|: the star is passed over.
    if (c == '*') return kSkip;
    state_ = kTexVerb;
    quote_ = c;
    return kSkip;
  }
  if (name == "begin") {
    state_ = kTexNameArgs;
    substate_ = kBeginName;
    return kAgain;
  }
  if (in_list(name, kTexNameCommands)) {
    state_ = kTexNameArgs;
    substate_ = kAllGroups;
    return kAgain;
  }
  if (in_list(name, kTexFirstNameCommands)) {
    state_ = kTexNameArgs;
    substate_ = kFirstGroup;
    return kAgain;
  }
  // For a command in none of the tables, options are blanked but groups are read: \emph{word}
  // gives word.
  state_ = kTexAfterCommand;
  return kAgain;
}

RegionFilter::Kind RegionFilter::step_tex(unsigned char c) {
  switch (state_) {
    case kTexText:
      if (c == '\\') {
        state_ = kTexCommand;
        name_size_ = 0;
        return kSkip;
      }
      if (c == '%') {
        state_ = kTexComment;
        return kSkip;
      }
      if (c == '$') {
        state_ = kTexMath;
        substate_ = 1;
        count_ = 0;
        return kSkip;
      }
      return kProse;
    case kTexCommand:
      // An '@' counts as a letter inside a name, so \foo@bar is one command. Bytes past the room
      // of `name_` are blanked without being kept.
      if (is_letter(c) || (c == '@' && name_size_ > 0)) {
        if (name_size_ < kNameRoom - 1)
          name_[name_size_++] = static_cast<char>(c);
        return kSkip;
      }
      // A backslash before a byte that is no letter: \( and \[ open math, and others end here, so
      // that \% starts no comment and \$ no math.
      if (name_size_ == 0) {
        if (c == '(' || c == '[') {
          state_ = kTexMath;
          substate_ = c == '(' ? 3 : 4;
          count_ = 0;
        } else {
          state_ = kTexText;  // \% \$ \\ \{: the escaped byte
        }
        return kSkip;
      }
      return step_tex_command_end(c);
    case kTexAfterCommand:
      if (c == '*') return kSkip;
      if (c == '[') {
        state_ = kTexOption;
        count_ = 1;
        // While an option is skipped, `open_count_` holds the state to go back to after its last
        // ']'.
        open_count_ = kTexAfterCommand;
        return kSkip;
      }
      state_ = kTexText;
      return kAgain;
    case kTexOption:
      if (c == '[') ++count_;
      if (c == ']' && --count_ == 0) state_ = open_count_;
      // A blank line ends an option that was not closed, so that a stray '[' does not blank the
      // rest of the text.
      if (c == '\n' && line_blank_) state_ = kTexText;
      return kSkip;
    // Goes round until a byte opens no argument: in \includegraphics[width=3cm]{fig} first the
    // option and then the group come back here, and the byte after them is text.
    case kTexNameArgs:
      if (c == '*') return kSkip;
      if (c == '[') {
        state_ = kTexOption;
        count_ = 1;
        open_count_ = kTexNameArgs;
        return kSkip;
      }
      if (c == '{') {
        state_ = kTexGroup;
        count_ = 1;
        // From here `name_` takes the name of the environment, when the command was \begin.
        name_size_ = 0;
        return kSkip;
      }
      state_ = kTexText;
      return kAgain;
    case kTexGroup:
      if (c == '{') ++count_;
      if (c == '}' && --count_ == 0) {
        if (substate_ == kBeginName) {
          tex_begin_environment();
        } else if (substate_ == kFirstGroup) {
          state_ = kTexText;
        } else {
          state_ = kTexNameArgs;
        }
        return kSkip;
      }
      if (substate_ == kBeginName && name_size_ < kNameRoom - 1) {
        name_[name_size_++] = static_cast<char>(c);
      }
      if (c == '\n' && line_blank_) state_ = kTexText;
      return kSkip;
    case kTexEnd:
      if (matches_end(c)) state_ = kTexText;
      return kSkip;
    case kTexMath:
      // substate_: 1 in $, 2 in $$, 5 after one $ that may close $$, 3 in
      // \( and 4 in \[.
      ++count_;
      // No math runs past a blank line (TeX ends the paragraph there), so
      // that a \( or \[ written as a byte (\do\[ in a package) ends too.
      if (c == '\n' && line_blank_) {
        state_ = kTexText;
        return kSkip;
      }
      switch (substate_) {
        case 1:
          if (c == '$' && prev_ != '\\') {
            // A '$' directly after the first one makes it $$; later ones close. In $x$ the second
            // '$' comes at count 2 and ends the math.
            if (count_ == 1) {
              substate_ = 2;
            } else {
              state_ = kTexText;
            }
          }
          break;
        case 2:
          // A single '$' does not close $$: state 5 waits one byte for the second and otherwise
          // goes back to 2.
          if (c == '$' && prev_ != '\\') substate_ = 5;
          break;
        case 5:
          if (c == '$') {
            state_ = kTexText;
          } else {
            substate_ = 2;
          }
          break;
        case 3:
          if (c == ')' && prev_ == '\\') state_ = kTexText;
          break;
        default:
          if (c == ']' && prev_ == '\\') state_ = kTexText;
          break;
      }
      return kSkip;
    case kTexComment:
      if (c == '\n') {
        state_ = kTexText;
        return kSkip;
      }
      return kProse;
    case kTexVerb:
      if (c == quote_ || c == '\n') state_ = kTexText;
      return kSkip;
    default:
      state_ = kTexText;
      return kAgain;
  }
}

// HTML, XML and SVG.

RegionFilter::Kind RegionFilter::step_html(unsigned char c) {
  // Text, comments, CDATA and the attribute values that people read are prose. Tags, entities and
  // the bodies of script and style are blanked.
  switch (state_) {
    case kHtmlText:
      if (c == '<') {
        state_ = kHtmlLess;
        return kSkip;
      }
      if (c == '&') {
        state_ = kHtmlEntity;
        return kSkip;
      }
      return kProse;
    case kHtmlLess:
      if (is_letter(c)) {
        state_ = kHtmlTagName;
        name_size_ = 0;
        substate_ = 0;
        return kAgain;
      }
      // Closing tags and <? ... > run to the next '>' without their name being taken, so they do
      // not open a raw body.
      if (c == '/' || c == '?') {
        state_ = kHtmlDeclaration;
        return kSkip;
      }
      if (c == '!') {
        state_ = kHtmlBang;
        count_ = 0;
        return kSkip;
      }
      state_ = kHtmlText;
      return kAgain;
    case kHtmlTagName:
      if (is_letter(c) || is_digit(c) || c == '-' || c == ':') {
        if (name_size_ < kNameRoom - 1) {
          name_[name_size_++] = static_cast<char>(lower(c));
        }
        return kSkip;
      }
      {
        const std::string_view tag(name_, static_cast<std::size_t>(name_size_));
        // Remembers until the tag's '>' whether a raw body follows: 1 for script, 2 for style.
        substate_ = tag == "script" ? 1 : tag == "style" ? 2 : 0;
      }
      state_ = kHtmlInTag;
      return kAgain;
    case kHtmlInTag:
      if (c == '>') {
        // The body of script or style is skipped up to its closing tag, because a '<' in it opens
        // no tag. With <script/> there is no body, and text goes on.
        if (substate_ != 0 && prev_ != '/') {
          state_ = kHtmlRaw;
          if (substate_ == 1) {
            expect_end("</script", 8);
          } else {
            expect_end("</style", 7);
          }
        } else {
          state_ = kHtmlText;
        }
        return kSkip;
      }
      if (!is_blank(c) && c != '\n' && c != '/' && c != '=') {
        state_ = kHtmlAttrName;
        name_size_ = 0;
        return kAgain;
      }
      return kSkip;
    case kHtmlAttrName:
      if (!is_blank(c) && c != '\n' && c != '=' && c != '>' && c != '/') {
        if (name_size_ < kNameRoom - 1) {
          name_[name_size_++] = static_cast<char>(lower(c));
        }
        return kSkip;
      }
      state_ = kHtmlAfterAttrName;
      return kAgain;
    case kHtmlAfterAttrName:
      if (c == '=') {
        state_ = kHtmlValueStart;
        return kSkip;
      }
      if (is_blank(c) || c == '\n') return kSkip;
      state_ = kHtmlInTag;
      return kAgain;
    case kHtmlValueStart:
      if (is_blank(c) || c == '\n') return kSkip;
      // `name_` still holds the attribute's name. `count_` keeps the answer for the whole value: 1
      // when it is to be read.
      count_ =
          in_list(std::string_view(name_, static_cast<std::size_t>(name_size_)),
                  kHtmlReadableAttributes)
              ? 1
              : 0;
      state_ = kHtmlValue;
      if (c == '"' || c == '\'') {
        quote_ = c;
        return kSkip;
      }
      quote_ = 0;
      return kAgain;
    case kHtmlValue:
      // A quoted value ends at its own kind of quote, so it may hold '>' and the other quote, as
      // in title="it's > 3". An unquoted one ends at a blank, a line end or '>', which is decided
      // anew because the '>' must also close the tag.
      if (quote_ != 0 ? c == quote_ : (is_blank(c) || c == '\n' || c == '>')) {
        state_ = kHtmlInTag;
        return quote_ != 0 ? kSkip : kAgain;
      }
      return count_ == 1 ? kProse : kSkip;
    case kHtmlBang:
      if (c == '-') {
        if (++count_ == 2) {
          state_ = kHtmlComment;
          count_ = 0;
        }
        return kSkip;
      }
      if (c == '[') {
        state_ = kHtmlCdataHead;
        return kSkip;
      }
      state_ = kHtmlDeclaration;
      return kAgain;
    case kHtmlComment:
      // As in Markdown, two bytes must have passed inside, so that the dashes of the opening are
      // not taken for those of the end.
      if (c == '>' && prev_ == '-' && prev2_ == '-' && count_ >= 2) {
        state_ = kHtmlText;
        return kSkip;
      }
      ++count_;
      return kProse;
    case kHtmlCdataHead:
      if (c == '[') state_ = kHtmlCdata;
      return kSkip;
    case kHtmlCdata:
      if (c == '>' && prev_ == ']' && prev2_ == ']') {
        state_ = kHtmlText;
        return kSkip;
      }
      return kProse;
    case kHtmlDeclaration:
      if (c == '>') state_ = kHtmlText;
      return kSkip;
    case kHtmlRaw:
      if (matches_end(c)) {
        // The rest of the closing tag is read as a tag. `substate_` must be 0 by then, or its '>'
        // would open a raw body again.
        state_ = kHtmlInTag;
        substate_ = 0;
      }
      return kSkip;
    case kHtmlEntity:
      // An entity may lack its ';': the byte that ends it is then decided anew, so in "&lt<b>" the
      // second '<' still opens a tag.
      if (is_letter(c) || is_digit(c) || c == '#') return kSkip;
      state_ = kHtmlText;
      return c == ';' ? kSkip : kAgain;
    default:
      state_ = kHtmlText;
      return kAgain;
  }
}

// Roff.

RegionFilter::Kind RegionFilter::step_roff_escape(unsigned char c) {
  // Steps the states inside an escape, each of which leads back to `kRoffText`. A line end in an
  // unfinished escape goes through `end_line`, so that a request on the next line is recognized.
  const auto end_line = [&] {
    state_ = kRoffLineStart;
    return kSkip;
  };
  switch (state_) {
    case kRoffEscape:
      switch (c) {
        case '"':
        case '#':
          state_ = kRoffComment;
          return kSkip;
        // These take a name of one byte, of two after '(' or of any length in brackets: \fB,
        // \f(CW, \f[CB]. Blanking it makes \fBbold\fP read as bold.
        case 'f':
        case '*':
        case 'n':
        case 'F':
        case 'g':
        case 'k':
        case 'V':
        case 'm':
        case 'M':
        case 'Y':
        case 'z':
        case '$':
          state_ = kRoffEscapeName;
          return kSkip;
        case 's':
          state_ = kRoffEscapeSize;
          substate_ = 0;
          return kSkip;
        case '(':
          state_ = kRoffEscapeName2;
          count_ = 2;
          return kSkip;
        case '[':
          state_ = kRoffEscapeBracket;
          return kSkip;
        // These take an argument between two like delimiters, as \h'2m' does. The byte after the
        // letter is the delimiter, whatever it is.
        case 'w':
        case 'h':
        case 'v':
        case 'l':
        case 'L':
        case 'o':
        case 'D':
        case 'X':
        case 'N':
        case 'b':
        case 'x':
        case 'Z':
        case 'A':
        case 'B':
        case 'R':
        case 'S':
        case 'H':
        case 'C':
          state_ = kRoffEscapeQuoteStart;
          return kSkip;
        case '\n':
          // An escaped line end joins the next line to this one.
          state_ = kRoffText;
          return kSkip;
        // Escapes of a single byte, such as \- and \&, are over with this one.
        default:
          state_ = kRoffText;
          return kSkip;
      }
    case kRoffEscapeName:
      if (c == '\n') return end_line();
      if (c == '(') {
        state_ = kRoffEscapeName2;
        count_ = 2;
      } else if (c == '[') {
        state_ = kRoffEscapeBracket;
      } else {
        state_ = kRoffText;
      }
      return kSkip;
    case kRoffEscapeName2:
      if (c == '\n') return end_line();
      if (--count_ <= 0) state_ = kRoffText;
      return kSkip;
    case kRoffEscapeBracket:
      if (c == '\n') return end_line();
      if (c == ']') state_ = kRoffText;
      return kSkip;
    case kRoffEscapeSize:
      if (c == '\n') return end_line();
      // `substate_` is 0 before the size, 1 after a sign and 2 after a first digit from 1 to 3,
      // which may have a second behind it.
      if ((c == '+' || c == '-') && substate_ == 0) {
        substate_ = 1;
        return kSkip;
      }
      if (c == '(') {
        state_ = kRoffEscapeName2;
        count_ = 2;
        return kSkip;
      }
      if (c == '[') {
        state_ = kRoffEscapeBracket;
        return kSkip;
      }
      if (is_digit(c) && substate_ < 2) {
        // \s0 to \s9, or \s10 to \s39 in two digits.
        if (c >= '1' && c <= '3') {
          substate_ = 2;
        } else {
          state_ = kRoffText;
        }
        return kSkip;
      }
      // After \s1 a digit completes the size and is blanked, while in \s1Word the W is decided
      // anew as text.
      state_ = kRoffText;
      return is_digit(c) ? kSkip : kAgain;
    case kRoffEscapeQuoteStart:
      if (c == '\n') return end_line();
      quote_ = c;
      state_ = kRoffEscapeQuoted;
      return kSkip;
    case kRoffEscapeQuoted:
      if (c == '\n') return end_line();
      if (c == quote_) state_ = kRoffText;
      return kSkip;
    default:
      state_ = kRoffText;
      return kAgain;
  }
}

// A line that begins with '.' or an apostrophe is a request, and its name decides the rest: a
// block or the whole line is skipped, or the arguments are read. SH is in neither table, so of
// ".SH NAME" the word NAME is read.
RegionFilter::Kind RegionFilter::step_roff(unsigned char c) {
  switch (state_) {
    case kRoffLineStart:
      if (c == '.' || c == '\'') {
        state_ = kRoffRequest;
        name_size_ = 0;
        return kSkip;
      }
      state_ = kRoffText;
      return kAgain;
    case kRoffRequest: {
      if (name_size_ == 0 && is_blank(c)) return kSkip;
      // The comment line .\" comes through here: the escape state turns to `kRoffComment` at the
      // quote, and the comment is read as prose.
      if (name_size_ == 0 && c == '\\') {
        state_ = kRoffEscape;
        return kSkip;
      }
      if (!is_blank(c) && c != '\n') {
        if (name_size_ < kNameRoom - 1)
          name_[name_size_++] = static_cast<char>(c);
        return kSkip;
      }
      const std::string_view name(name_, static_cast<std::size_t>(name_size_));
      if (in_list(name, kRoffBlockRequests)) {
        state_ = kRoffBlock;
        substate_ = 0;
      } else if (in_list(name, kRoffNameRequests)) {
        state_ = kRoffSkipLine;
      } else {
        state_ = kRoffText;
      }
      // The byte that ended the name is decided anew, since it may be the line end: after .nf it
      // must end the skipped line, or the next line would be lost too, and after .ig it begins the
      // block's first line.
      return kAgain;
    }
    case kRoffSkipLine:
      if (c == '\n') state_ = kRoffLineStart;
      return kSkip;
    case kRoffBlock:
      // substate_: 1 at a line's start, 2 after ".", 3 after "..", 0
      // elsewhere in a line.
      if (c == '\n') {
        // The block ends at a line of two dots with nothing but blanks after them, so a CR LF end
        // is accepted while "..." or "..x" stays part of the block.
        if (substate_ == 3) {
          state_ = kRoffLineStart;
        } else {
          substate_ = 1;
        }
        return kSkip;
      }
      if (c == '.' && (substate_ == 1 || substate_ == 2)) {
        ++substate_;
      } else if (!(substate_ == 3 && is_blank(c))) {
        substate_ = 0;
      }
      return kSkip;
    case kRoffText:
      if (c == '\n') {
        state_ = kRoffLineStart;
        return kSkip;
      }
      if (c == '\\') {
        state_ = kRoffEscape;
        return kSkip;
      }
      return kProse;
    case kRoffComment:
      if (c == '\n') {
        state_ = kRoffLineStart;
        return kSkip;
      }
      return kProse;
    default:
      return step_roff_escape(c);
  }
}
