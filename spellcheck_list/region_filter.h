// The regions of a file that its mode checks. RegionFilter reads the
// text, handed over in blocks of any size, and writes a copy of the same
// length in which every byte that the mode skips (markup, code, commands,
// math) is a blank and every line feed stays, so that the words left keep
// the lines and columns of the file and the scanner reads them as it reads
// text. Names of code (identifiers, the keys of JSON, the placeholders of
// a format string) are kept with their letters alone, and their places
// are recorded in NameSpans, so that their words can be told from prose.
// The filter holds a fixed amount of state: every byte is decided when it
// comes, whatever the bytes around it.
#ifndef SPELLCHECK_LIST_REGION_FILTER_H_
#define SPELLCHECK_LIST_REGION_FILTER_H_

#include <cstddef>
#include <cstdint>

#include "spellcheck_list/file_mode.h"
#include "spellcheck_list/list_scanner.h"

// The places of the names of code, in text order: each a run of columns of
// one line. Held in memory that grows as needed; when it cannot, the names
// that do not fit are taken for prose.
class NameSpans {
 public:
  NameSpans() = default;
  ~NameSpans();
  NameSpans(const NameSpans&) = delete;
  NameSpans& operator=(const NameSpans&) = delete;

  // Records that column `column` of `line` belongs to a name; the columns
  // of one name come in order.
  void add(std::uint64_t line, std::uint64_t column);
  // Records the columns first..last of `line` as a name that begins
  // there. REQUIRES: no column after them has been added.
  void add_run(std::uint64_t line, std::uint64_t first, std::uint64_t last);
  // Whether the word at `place` lies in a name. The places asked come in
  // text order: the spans before `place` are forgotten.
  bool holds(WordPlace place);
  void clear() { begin_ = end_ = 0; }
  // Makes this hold the spans that `other` holds (not yet passed).
  // Returns false, holding none, when memory runs short.
  bool copy_from(const NameSpans& other);

 private:
  struct Span {
    std::uint64_t line;
    std::uint64_t first;  // columns first..last
    std::uint64_t last;
  };
  bool push(const Span& span);

  Span* spans_ = nullptr;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;  // the spans not yet passed: spans_[begin_..end_)
  std::size_t end_ = 0;
};

class RegionFilter {
 public:
  RegionFilter() = default;
  RegionFilter(const RegionFilter&) = delete;
  RegionFilter& operator=(const RegionFilter&) = delete;

  // Begins a text read in `mode`.
  void start(ReadingMode mode);
  // Writes out[0..size): in[0..size) with the bytes that the mode skips
  // blanked, and records the names among them in names(). `out` may be
  // `in`: each byte is written after it is read.
  void filter(const char* in, std::size_t size, char* out);
  NameSpans& names() { return names_; }

  // What a byte is in the copy.
  enum Kind : unsigned char {
    kSkip,   // blanked
    kProse,  // kept, and checked as text
    kName,   // kept, a byte of a name of code
    kAgain,  // the state changed on it: the byte is decided anew
  };

 private:
  Kind step_code(unsigned char c);
  Kind step_json(unsigned char c);
  Kind step_markdown(unsigned char c);
  Kind step_tex(unsigned char c);
  Kind step_html(unsigned char c);
  Kind step_roff(unsigned char c);
  // The states shared by the modes: a string's escapes and placeholders.
  Kind step_string_byte(unsigned char c);
  Kind step_roff_escape(unsigned char c);
  Kind step_markdown_line_start(unsigned char c);
  Kind step_tex_command_end(unsigned char c);
  void tex_begin_environment();
  // Sets the text whose end, matched byte by byte (`\end{NAME}`,
  // `</script`), ends the current region.
  void expect_end(const char* text, std::size_t size);
  // Takes `c` towards that text; true once it has all come.
  bool matches_end(unsigned char c);

  ReadingMode mode_{};
  NameSpans names_;
  std::uint64_t line_ = 1;
  std::uint64_t column_ = 1;

  // The state of the mode at hand; what each field means depends on it.
  int state_ = 0;
  int substate_ = 0;
  int count_ = 0;       // a run of bytes, a nesting depth
  int open_count_ = 0;  // the run that opened the region
  unsigned char quote_ = 0;
  unsigned char prev_ = '\n';   // the byte before, in the current region
  unsigned char prev2_ = '\n';  // the one before it
  bool line_blank_ = true;      // the line holds no other byte than blanks
  bool prev_line_blank_ = true;
  bool in_list_ = false;
  bool placeholder_ = false;  // inside {name} in a string
  std::uint64_t placeholder_column_ = 0;
  int placeholder_size_ = 0;
  // A name collected as it comes (a command, a tag, an attribute, an
  // environment), cut at its first kNameRoom bytes.
  static constexpr int kNameRoom = 24;
  char name_[kNameRoom] = {};
  int name_size_ = 0;
  char end_[kNameRoom + 8] = {};
  std::size_t end_size_ = 0;
  std::size_t end_matched_ = 0;
  // JSON: the containers open, one bit each (1: an object), and whether
  // a key comes next.
  std::uint64_t json_objects_[4] = {};
  int json_depth_ = 0;
  bool json_key_next_ = false;
  bool json_in_key_ = false;
};

#endif  // SPELLCHECK_LIST_REGION_FILTER_H_
