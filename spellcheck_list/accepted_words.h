// The words that spellcheck-list accepts besides its dictionary: the lists
// named by --accept and the personal list ~/.spellcheck-words, and words
// added while a run goes on. A list holds one word a line, in any order:
// blanks around a word are ignored, and blank lines and lines whose first
// byte that is not blank is `#` are skipped. Each spelling is kept as
// given: the case rules (case_rules.h) judge a word against them, and
// --strict compares as the checker compares (A-Z folded). No index is
// needed.
#ifndef SPELLCHECK_LIST_ACCEPTED_WORDS_H_
#define SPELLCHECK_LIST_ACCEPTED_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/byte_reader.h"
#include "base/status.h"
#include "checker/checker_limits.h"
#include "spellcheck_list/list_unique.h"

class AcceptedWords {
 public:
  AcceptedWords() = default;
  ~AcceptedWords();
  AcceptedWords(const AcceptedWords&) = delete;
  AcceptedWords& operator=(const AcceptedWords&) = delete;

  // Why a line of a list was skipped.
  enum class LineProblem {
    kNotAWord,  // it holds other bytes than ASCII letters and digits
    kTooLong,   // a word longer than kMaxWord, which is never looked up
  };
  // The bytes of a skipped line's text handed to a LineFunction at most.
  static constexpr std::size_t kMaxShownLine = 80;
  static_assert(kMaxShownLine > static_cast<std::size_t>(kMaxWord));
  // Receives a line that was skipped: its number (from 1) and its text
  // without the blanks around it, cut to its first kMaxShownLine bytes.
  using LineFunction = void (*)(void* context, std::uint64_t line,
                                std::string_view text, LineProblem problem);

  // Adds the words of the list in the file `path`, handing every line
  // that is not a word to `bad_line` (given `context`). Fails with the
  // errno when the file cannot be opened or read (EISDIR for a directory),
  // or with ENOMEM when its words cannot all be held, or with EFBIG for a
  // device or a pipe that gives more than 64 MiB; the words taken before
  // stay. A FIFO is opened as open_stream_file opens it.
  Status load(const char* path, LineFunction bad_line, void* context);
  // The same for the list that `read` delivers (given `read_context`).
  Status load(ByteReader::ReadFunction read, void* read_context,
              LineFunction bad_line, void* context);
  // Takes the list in the file `path` as load() does, but only when a word
  // is first asked for, not before: for a list that most runs never
  // consult (the words of code, on a text that names nothing). Its lines
  // that are not words are skipped without a word; a failure of that load
  // is kept (deferred_status()). Fails with ENOMEM when the name cannot be
  // kept. REQUIRES: nothing loaded or added before.
  Status load_when_asked(const char* path);
  // The file of load_when_asked, and how its load went: ok before it ran
  // and when there was none.
  const char* deferred_path() const { return deferred_path_; }
  Status deferred_status() const { return deferred_status_; }

  enum AddResult {
    kAdded,     // the word is accepted now
    kPresent,   // the same spelling was accepted before
    kNotAWord,  // not 1 to kMaxWord ASCII letters and digits: not added
    kNoMemory,  // not added, for lack of memory
  };
  // Accepts `word` for the rest of the run.
  AddResult add(std::string_view word);

  // Whether a word equal to `word` as the checker compares (A-Z folded)
  // is accepted: the lookup of --strict.
  bool contains(std::string_view word) const {
    if (load_pending_) load_deferred();
    return words_.size() != 0 && words_.contains_folded(word);
  }
  // Whether `word` is accepted by the case rules: a spelling of it in
  // lower case accepts it in lower case, with a first capital and in
  // capitals; one with capitals accepts it as spelt and in capitals.
  bool accepts(std::string_view word) const;
  // Whether `word` is accepted spelt exactly so.
  bool has_spelling(std::string_view word) const {
    if (load_pending_) load_deferred();
    return words_.size() != 0 && words_.contains(word);
  }

  // The spellings accepted.
  std::size_t size() const {
    if (load_pending_) load_deferred();
    return words_.size();
  }

  // Calls f(word) with each accepted spelling, as it was given, in the
  // order in which the words were accepted.
  template <typename F>
  void for_each(F f) const {
    if (load_pending_) load_deferred();
    words_.for_each(f);
  }

 private:
  class ListLine;
  // Takes line number `number` of a list. Returns false when out of
  // memory.
  bool take_line(std::uint64_t number, const ListLine& line,
                 LineFunction bad_line, void* context);
  // Adds a word of letters and digits, of 1 to kMaxWord bytes.
  AddResult insert(std::string_view word);
  // The load that load_when_asked put off, made on the first question.
  void load_deferred() const;

  // Every spelling (looked into folded as well).
  UniqueWords words_{UniqueWords::Compare::kExact};
  char* deferred_path_ = nullptr;
  mutable bool load_pending_ = false;
  mutable Status deferred_status_;
};

// The lists of words of a folder and of the folders above it
// (.spellcheck-words), nearest first: each link holds a list.
struct AcceptedChain {
  const AcceptedWords* words;
  const AcceptedChain* above;  // the next folder up with a list, or nullptr

  // Whether a list of the chain accepts `word` by the case rules (the
  // folders' lists are read only in the default mode).
  bool accepts(std::string_view word) const {
    for (const AcceptedChain* link = this; link != nullptr;
         link = link->above) {
      if (link->words->accepts(word)) return true;
    }
    return false;
  }
};

#endif  // SPELLCHECK_LIST_ACCEPTED_WORDS_H_
