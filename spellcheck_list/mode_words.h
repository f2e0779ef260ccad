// ModeWords: the sink between spellcheck-list's default scanner and the
// Lister. It reads the words of a file as its mode says:
//   - a word made of parts (getElementById; in code also HTTPServer) is a
//     name: each part is looked up alone, at its own column, and a part
//     of three letters or fewer is not listed; so is every word that the
//     filter of the mode took from a name of code; a part that is two
//     known words run together (getmalloc) is known;
//   - in any mode but text, no word of three letters or fewer is listed,
//     and the words of code are known in the prose too;
//   - a run of letters that looks random (looks_random) is no word, but
//     in text a word with no capital after a small letter;
//   - in code and in names the words of code are known too;
//   - the directives spellcheck:ignore WORD..., spellcheck:disable ...
//     spellcheck:enable and spellcheck:disable-next-line, written anywhere
//     in the checked text, accept words in the file from there on, skip
//     lines, and are never listed themselves;
//   - a first pass over a file (collect_file) gathers the words that it
//     gives itself, the words of its spellcheck:ignore and in code the
//     parts of names that it uses twice, so that they apply to the whole
//     file.
#ifndef SPELLCHECK_LIST_MODE_WORDS_H_
#define SPELLCHECK_LIST_MODE_WORDS_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "base/byte_buffer.h"
#include "checker/checker_limits.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/file_mode.h"
#include "spellcheck_list/list_scanner.h"
#include "spellcheck_list/lister.h"
#include "spellcheck_list/region_filter.h"
#include "spellcheck_list/word_parts.h"

class ModeWords {
 public:
  explicit ModeWords(Lister& lister) : lister_(lister) {}
  ~ModeWords() {
    drop_ignored();
    drop_seen();
    delete_words(near_);
    delete_words(far_);
  }
  ModeWords(const ModeWords&) = delete;
  ModeWords& operator=(const ModeWords&) = delete;

  // Begins a file read in `mode`, whose names of code `names` records
  // (nullptr: none). With `keep_file_words`, the words that a first
  // pass over the file collected (collect_file) stay accepted.
  void start_file(ReadingMode mode, NameSpans* names,
                  bool keep_file_words = false) {
    mode_ = mode;
    names_ = names;
    if (!keep_file_words) drop_ignored();
    lister_.set_file_words(ignored_);
    collecting_ = false;
    drop_seen();
    directive_ = kNone;
    disabled_ = false;
    skipped_line_ = 0;
    update_plain_text();
  }
  // Begins a first pass over a file read in `mode`: the words handed over
  // are not listed; the words of its spellcheck:ignore directives, and
  // the parts of names of code (of four letters or more) that come at
  // least twice in it, are collected as the file's words, which
  // start_file(..., true) then keeps for the file's listing.
  void collect_file(ReadingMode mode, NameSpans* names) {
    start_file(mode, names);
    collecting_ = true;
    plain_text_ = false;
  }
  // The scanner's sink (see WordScanner); taken in line into the
  // scanner's loop, as the Lister's word is.
  [[gnu::always_inline]] void word(const char* data, std::size_t size,
                                   std::size_t readable, WordPlace place) {
    // Text with no directive at work and no word of its own: a word
    // without a capital after a small letter, which is not "spellcheck",
    // is handed on as it is, at the cost of a few instructions; most are
    // of eight letters or fewer, tested in one step.
    if (plain_text_) {
      if (size <= 8 && readable > 8) {
        if (!capital_after_small8(data, size)) {
          lister_.word_of(data, size, readable, place, 0);
          return;
        }
      } else if ((size != 10 || data[0] != 's') &&
                 size <= static_cast<std::size_t>(kMaxWord) &&
                 !capital_after_small(data, size)) {
        lister_.word_of(data, size, readable, place, 0);
        return;
      }
    }
    word_slowly(data, size, readable, place);
  }
  // A word longer than kMaxWord: its first kHeldLong bytes are held, so
  // that a word up to that long is cut into its parts as any other, and
  // a longer one is judged random or not by them.
  void long_word_begin(WordPlace place) {
    long_place_ = place;
    long_name_ = names_ != nullptr && names_->holds(place);
    long_size_ = 0;
    long_state_ = collecting_ || disabled_ || place.line == skipped_line_
                      ? kDropped
                      : kHeld;
  }
  void long_word_bytes(const char* data, std::size_t size) {
    if (long_state_ == kDropped) return;
    if (long_state_ == kStreamed) {
      lister_.long_word_bytes(data, size);
      return;
    }
    const std::size_t take =
        size < kHeldLong - long_size_ ? size : kHeldLong - long_size_;
    for (std::size_t i = 0; i < take; ++i) long_[long_size_++] = data[i];
    if (take == size) return;
    // Longer than can be held: one word, unless its start looks random.
    if (looks_random(std::string_view(long_, long_size_))) {
      long_state_ = kDropped;
      return;
    }
    long_state_ = kStreamed;
    lister_.long_word_begin(long_place_);
    lister_.long_word_bytes(long_, long_size_);
    lister_.long_word_bytes(data + take, size - take);
  }
  void long_word_end() {
    if (long_state_ == kStreamed) lister_.long_word_end();
    if (long_state_ == kHeld) {
      long_[long_size_] = '\0';
      judge(long_, long_size_, long_size_, long_place_, long_name_);
    }
    long_state_ = kDropped;
  }

 private:
  // The bytes of a long word held before it is judged.
  static constexpr std::size_t kHeldLong = 256;

  // The word, when the short way of word() is not taken; kept out of the
  // scanner's loop.
  [[gnu::noinline]] void word_slowly(const char* data, std::size_t size,
                                     std::size_t readable, WordPlace place) {
    const bool name = names_ != nullptr && names_->holds(place);
    if (skipped_line_ != 0 && place.line > skipped_line_) {
      skipped_line_ = 0;
      update_plain_text();
    }
    // Only the word "spellcheck" begins a directive.
    if (directive_ != kNone || (size == 10 && data[0] == 's')) {
      const char after = size < readable ? data[size] : '\0';
      const bool taken =
          take_directive(std::string_view(data, size), after, place);
      update_plain_text();
      if (taken) return;
    }
    if (collecting_) {
      if (name) collect_name(std::string_view(data, size));
      return;
    }
    if (disabled_ || place.line == skipped_line_) return;
    judge(data, size, readable, place, name);
  }

  // Counts the parts of the name `word` that may be listed (of four
  // letters or more): a part seen twice becomes a word of the file,
  // unless it is one edit from a word of the dictionary (a typo made
  // again: valeu, sorce).
  void collect_name(std::string_view word) {
    for_each_part(word, mode_.mode == FileMode::kCode,
                  [&](std::size_t offset, std::size_t length) {
                    if (length <= 3) return;
                    const std::string_view part(word.data() + offset, length);
                    if (ignored_ != nullptr && ignored_->contains(part)) return;
                    if (seen_ == nullptr) seen_ = new_words();
                    if (seen_ == nullptr) return;
                    if (seen_->add(part) != AcceptedWords::kPresent) return;
                    if (!near_known(part)) ignore(part);
                  });
  }

  // Whether word() may take its short way: text, no names, no words of
  // the file, no directive at work.
  void update_plain_text() {
    plain_text_ = !collecting_ && mode_.mode == FileMode::kText &&
                  names_ == nullptr && ignored_ == nullptr &&
                  directive_ == kNone && !disabled_ && skipped_line_ == 0;
  }

  enum Directive {
    kNone,
    kName,         // after "spellcheck:"
    kIgnoreWords,  // the words after "spellcheck:ignore" on its line
    kDisableDash,  // after "spellcheck:disable-"
    kDisableNext,  // after "spellcheck:disable-next-"
  };

  // Takes `word` (followed by the byte `after`) as part of a directive,
  // returning true, or returns false.
  bool take_directive(std::string_view word, char after, WordPlace place) {
    if (directive_ != kNone && place.line != directive_line_) {
      directive_ = kNone;
    }
    switch (directive_) {
      case kName:
        directive_ = kNone;
        if (word == "ignore") {
          directive_ = kIgnoreWords;
        } else if (word == "enable") {
          disabled_ = false;
        } else if (word == "disable") {
          if (after == '-') {
            directive_ = kDisableDash;
          } else {
            disabled_ = true;
          }
        } else {
          return false;
        }
        return true;
      case kIgnoreWords:
        ignore(word);
        return true;
      case kDisableDash:
        directive_ = word == "next" && after == '-' ? kDisableNext : kNone;
        if (directive_ == kNone) disabled_ = true;
        return true;
      case kDisableNext:
        directive_ = kNone;
        if (word == "line") {
          skipped_line_ = place.line + 1;
        } else {
          disabled_ = true;
        }
        return true;
      case kNone:
        break;
    }
    if (word == "spellcheck" && after == ':') {
      directive_ = kName;
      directive_line_ = place.line;
      return true;
    }
    return false;
  }

  // lister_.known_or_near(word), remembered for the rest of the run (up
  // to kJudgedRoom words each way), since the files of a project share
  // their names.
  bool near_known(std::string_view word) {
    static constexpr std::size_t kJudgedRoom = 1 << 16;
    if (near_ == nullptr) near_ = new_words();
    if (far_ == nullptr) far_ = new_words();
    // Judged as spelt: the lookup follows the case rules (objectid is one
    // edit from objected; OBJECTID is not).
    if (near_ != nullptr && near_->has_spelling(word)) return true;
    if (far_ != nullptr && far_->has_spelling(word)) return false;
    const bool near = lister_.known_or_near(word);
    AcceptedWords* judged = near ? near_ : far_;
    if (judged != nullptr && judged->size() < kJudgedRoom) judged->add(word);
    return near;
  }

  // The words of spellcheck:ignore live in memory of malloc's, as all
  // of the program's do (a failed allocation leaves them unaccepted).
  static AcceptedWords* new_words() {
    void* room = std::malloc(sizeof(AcceptedWords));
    return room == nullptr ? nullptr : ::new (room) AcceptedWords;
  }
  static void delete_words(AcceptedWords* words) {
    if (words == nullptr) return;
    words->~AcceptedWords();
    std::free(words);
  }
  void ignore(std::string_view word) {
    if (ignored_ == nullptr) {
      ignored_ = new_words();
      if (ignored_ == nullptr) return;
      lister_.set_file_words(ignored_);
      update_plain_text();
    }
    ignored_->add(word);
  }
  void drop_ignored() {
    delete_words(ignored_);
    ignored_ = nullptr;
    lister_.set_file_words(nullptr);
  }
  void drop_seen() {
    delete_words(seen_);
    seen_ = nullptr;
  }

  // Hands the parts of the word data[0..size) over to the Lister.
  [[gnu::always_inline]] void judge(const char* data, std::size_t size,
                                    std::size_t readable, WordPlace place,
                                    bool name) {
    // Most words of text have no capital after a small letter, and are in
    // no file's list: one part, handed on as it is. (Text is prose: such a
    // word is judged a word there, random or not; hashes and keys come
    // with digits, or in code.)
    if (!name && mode_.mode == FileMode::kText && ignored_ == nullptr &&
        size <= static_cast<std::size_t>(kMaxWord) &&
        !capital_after_small(data, size)) {
      lister_.word_of(data, size, readable, place, 0);
      return;
    }
    judge_parts(data, size, readable, place, name);
  }

  // Whether a capital follows a small letter in the word data[0..size)
  // (ASCII letters, where a small letter has bit 0x20 set and a capital
  // has it clear): eight pairs at a time.
  static bool capital_after_small(const char* data, std::size_t size) {
    if (size <= 8 && size != 0) {
      char bytes[9] = {};
      std::memcpy(bytes, data, size);
      return capital_after_small8(bytes, size);
    }
    std::size_t i = 1;
    for (; i + 8 <= size; i += 8) {
      std::uint64_t x;
      std::uint64_t before;
      std::memcpy(&x, data + i, 8);
      std::memcpy(&before, data + i - 1, 8);
      if ((before & ~x & 0x2020202020202020u) != 0) return true;
    }
    for (; i < size; ++i) {
      if ((data[i - 1] & 0x20) != 0 && (data[i] & 0x20) == 0) return true;
    }
    return false;
  }
  // The same for a word of at most eight letters, nine bytes from data on
  // being readable: in one step, without a branch on its letters.
  static bool capital_after_small8(const char* data, std::size_t size) {
    std::uint64_t before;
    std::uint64_t x;
    std::memcpy(&before, data, 8);
    std::memcpy(&x, data + 1, 8);
    // The pairs data[k], data[k + 1] for k < size - 1 (their bytes lie in
    // the same places of the three words whatever the byte order).
    std::uint64_t pairs;
    std::memcpy(&pairs, kPairMasks[size], 8);
    return (before & ~x & pairs) != 0;
  }
  // kPairMasks[n]: 0x20 in the first n - 1 bytes, in memory order.
  static constexpr unsigned char kPairMasks[9][8] = {
      {},
      {},
      {0x20},
      {0x20, 0x20},
      {0x20, 0x20, 0x20},
      {0x20, 0x20, 0x20, 0x20},
      {0x20, 0x20, 0x20, 0x20, 0x20},
      {0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
      {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
  };

  // Judges the word whole (random, accepted in the file) and hands its
  // parts on.
  [[gnu::noinline]] void judge_parts(const char* data, std::size_t size,
                                     std::size_t readable, WordPlace place,
                                     bool name) {
    const std::string_view word(data, size);
    const bool prose = !name && mode_.mode == FileMode::kText &&
                       !capital_after_small(data, size);
    if (!prose && looks_random(word)) return;
    if (ignored_ != nullptr && ignored_->contains(word)) return;
    // Code, and the markup of documents about code, know the words of
    // code and list no word of three letters or fewer (an abbreviation
    // more often than a typo there); text is read as prose alone.
    const bool code = mode_.mode != FileMode::kText;
    const bool capital_runs = mode_.mode == FileMode::kCode;
    struct Part {
      std::size_t offset;
      std::size_t size;
    };
    Part parts[kHeldLong];
    int count = 0;
    for_each_part(word, capital_runs,
                  [&](std::size_t offset, std::size_t length) {
                    parts[count++] = Part{offset, length};
                  });
    if (count > 1) name = true;
    const unsigned flags = (name || code ? unsigned{Lister::kCodeWords} : 0u) |
                           (name ? unsigned{Lister::kNamePart} : 0u);
    for (int i = 0; i < count; ++i) {
      const Part& p = parts[i];
      if ((name || code) && p.size <= 3) continue;
      const WordPlace at{place.line, place.column + p.offset};
      if (p.size <= static_cast<std::size_t>(kMaxWord)) {
        lister_.word_of(data + p.offset, p.size, readable - p.offset, at,
                        flags);
      } else {
        lister_.long_word_begin(at);
        lister_.long_word_bytes(data + p.offset, p.size);
        lister_.long_word_end();
      }
    }
  }

  Lister& lister_;
  ReadingMode mode_{};
  NameSpans* names_ = nullptr;
  AcceptedWords* ignored_ = nullptr;  // by spellcheck:ignore
  AcceptedWords* seen_ = nullptr;     // the parts of names seen
  AcceptedWords* near_ = nullptr;     // parts known_or_near, in the run
  AcceptedWords* far_ = nullptr;      // ... and those that are not
  bool collecting_ = false;           // see collect_file
  Directive directive_ = kNone;
  std::uint64_t directive_line_ = 0;
  bool disabled_ = false;
  std::uint64_t skipped_line_ = 0;  // by disable-next-line; 0 for none
  bool plain_text_ = false;         // see update_plain_text
  enum LongState { kDropped, kHeld, kStreamed };
  LongState long_state_ = kDropped;
  WordPlace long_place_{};
  bool long_name_ = false;
  char long_[kHeldLong + 1] = {};
  std::size_t long_size_ = 0;
};

#endif  // SPELLCHECK_LIST_MODE_WORDS_H_
