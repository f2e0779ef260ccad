// The Lister: the sink of spellcheck-list's scanners. It looks up each
// word of the text, leaves out those known or accepted, and writes a line
// FILE:LINE:COLUMN: WORD (or the word alone) for the others, each
// distinct word once under --unique, with its suggestions under
// --suggest. Defined here whole, so that the scanners' loops take its
// calls in line.
#ifndef SPELLCHECK_LIST_LISTER_H_
#define SPELLCHECK_LIST_LISTER_H_

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "base/byte_buffer.h"
#include "base/fd_writer.h"
#include "checker/checker_limits.h"
#include "checker/folded_word.h"
#include "spellcheck_list/accepted_words.h"
#include "spellcheck_list/known_word.h"
#include "spellcheck_list/list_options.h"
#include "spellcheck_list/list_scanner.h"
#include "spellcheck_list/list_unique.h"
#include "spellcheck_list/word_lookup.h"
#include "spellcheck_list/word_suggestions.h"

// Receives the words of the text from the scanner, looks them up and
// writes the unknown ones.
class Lister {
 public:
  // A word that `lookup` lacks is known all the same when `accepted`
  // holds it. With `suggestions`, each word listed is followed by what it
  // may stand for (--suggest).
  Lister(const ListOptions& options, WordLookup& lookup,
         const AcceptedWords* accepted, FdWriter& out,
         WordSuggestions* suggestions)
      : options_(options),
        lookup_(lookup),
        accepted_(accepted),
        out_(out),
        suggestions_(options.suggest > 0 ? suggestions : nullptr) {}
  Lister(const Lister&) = delete;
  Lister& operator=(const Lister&) = delete;

  // Receives the place and size of each unknown word instead of its line
  // (spellcheck-list -i), when set_place_sink has named one.
  using PlaceFunction = void (*)(void* context, WordPlace place,
                                 std::size_t size);
  void set_place_sink(PlaceFunction found, void* context) {
    place_sink_ = found;
    place_context_ = context;
  }
  // The file whose words come next, and the lists of its folders
  // (.spellcheck-words), whose words it accepts too.
  void start_file(std::string_view name,
                  const AcceptedChain* folder_words = nullptr) {
    name_ = name;
    folder_words_ = folder_words;
  }
  // The words of code, known in the words handed over as code, or none.
  void set_code_words(const AcceptedWords* words) { code_words_ = words; }
  // The words that the file at hand accepts, or none.
  void set_file_words(const AcceptedWords* words) { file_words_ = words; }
  bool found() const { return found_; }
  // Whether --unique missed a word for lack of memory, so that a word may
  // have been listed twice.
  bool memory_short() const { return memory_short_; }
  // Whether the words to suggest could not be loaded for lack of memory.
  bool suggestion_indexes_short() const {
    return suggestions_ != nullptr && suggestions_->indexes_short();
  }
  bool suggestions_short() const {
    return suggestions_ != nullptr && suggestions_->memory_short();
  }
  bool strict() const { return options_.strict; }
  bool byte_columns() const { return options_.byte_columns; }
  // A run of text without white space too long for the memory left was
  // judged in parts.
  void note_field_cut() { field_cut_ = true; }
  bool field_cut() const { return field_cut_; }

  // The scanner's sink. Each word is looked up when the next one has come,
  // so that what the next lookup reads is fetched meanwhile; the word is
  // copied, so that it outlasts the block it came in.
  void word(const char* data, std::size_t size, std::size_t readable,
            WordPlace place) {
    word_of(data, size, readable, place, 0);
  }
  // How a word handed over by word_of is judged besides the dictionary.
  enum WordFlags : unsigned {
    kCodeWords = 1,  // the words of code (set_code_words) make it known
    // A part of a name: known too when it is two or three known words
    // run together (getmalloc: get, malloc; see run_together).
    kNamePart = 2,
  };
  // Whether `word` (ASCII letters) is known as a part of a name is, or
  // is one edit from a word of the dictionary (a letter left out, added
  // or changed, or two letters swapped): then a name that a file uses
  // again and again is more likely a typo than a word of its own.
  bool known_or_near(std::string_view word) {
    if (known(word, kCodeWords)) return true;
    const std::size_t n = word.size();
    if (n + 1 >= WordScanner::kCarryRoom) return false;
    char bytes[WordScanner::kCarryRoom] = {};
    const auto in_dictionary = [&](std::size_t size) {
      const FoldedWord folded(std::string_view(bytes, size), sizeof bytes);
      return lookup_.check_word(folded) == 1;
    };
    for (std::size_t i = 0; i < n; ++i) {
      // Left out: the word without word[i].
      std::memcpy(bytes, word.data(), i);
      std::memcpy(bytes + i, word.data() + i + 1, n - i - 1);
      if (n > 1 && in_dictionary(n - 1)) return true;
      // Swapped: word[i] and word[i + 1].
      if (i + 1 < n) {
        std::memcpy(bytes, word.data(), n);
        bytes[i] = word[i + 1];
        bytes[i + 1] = word[i];
        if (in_dictionary(n)) return true;
      }
      // Changed: word[i] another small letter.
      std::memcpy(bytes, word.data(), n);
      for (char c = 'a'; c <= 'z'; ++c) {
        if ((word[i] | 0x20) == c) continue;
        bytes[i] = c;
        if (in_dictionary(n)) return true;
      }
    }
    // Added: a small letter before word[i], or at the end.
    for (std::size_t i = 0; i <= n; ++i) {
      std::memcpy(bytes, word.data(), i);
      std::memcpy(bytes + i + 1, word.data() + i, n - i);
      for (char c = 'a'; c <= 'z'; ++c) {
        bytes[i] = c;
        if (in_dictionary(n + 1)) return true;
      }
    }
    return false;
  }
  // The same, judged with `flags` (WordFlags).
  void word_of(const char* data, std::size_t size, std::size_t readable,
               WordPlace place, unsigned flags) {
    Pending& next = pending_[next_slot_];
    std::memcpy(next.bytes, data, std::min(readable, sizeof next.bytes));
    next.folded.emplace(std::string_view(next.bytes, size), sizeof next.bytes);
    next.place = place;
    next.flags = flags;
    lookup_.prefetch(*next.folded);
    if (has_pending_) settle(pending_[next_slot_ ^ 1]);
    has_pending_ = true;
    next_slot_ ^= 1;
  }
  // Looks up the word held back, if any.
  void flush() {
    if (has_pending_) settle(pending_[next_slot_ ^ 1]);
    has_pending_ = false;
  }
  void long_word_begin(WordPlace place) {
    flush();
    found_ = true;
    long_place_ = place;
    long_size_ = 0;
    if (place_sink_ != nullptr) return;
    long_word_.clear();
    streaming_ = !options_.unique;
    if (streaming_) write_head(place);
  }
  void long_word_bytes(const char* data, std::size_t size) {
    if (place_sink_ != nullptr) {
      long_size_ += size;
      return;
    }
    if (streaming_) {
      out_.put(std::string_view(data, size));
      return;
    }
    if (!long_word_.append(data, size)) {
      // The word cannot be held to be compared: it is written as it comes,
      // whether or not it was listed before.
      memory_short_ = true;
      streaming_ = true;
      write_head(long_place_);
      out_.put(long_word_.view());
      out_.put(std::string_view(data, size));
    }
  }
  void long_word_end() {
    if (place_sink_ != nullptr) {
      place_sink_(place_context_, long_place_, long_size_);
      return;
    }
    if (!streaming_) {
      const std::string_view word = long_word_.view();
      if (!record(word)) return;
      write_head(long_place_);
      out_.put(word);
    }
    out_.put('\n');
  }

 private:
  // A word waiting for its lookup, with room for all that the lookup may
  // read.
  struct Pending {
    char bytes[WordScanner::kCarryRoom] = {};
    std::optional<FoldedWord> folded;
    WordPlace place{};
    unsigned flags = 0;
  };

  void settle(const Pending& p) {
    if (is_known_word(lookup_, *p.folded, accepted_, folder_words_,
                      options_.strict)) {
      return;
    }
    const std::string_view original = p.folded->original;
    if ((p.flags & kCodeWords) != 0 && is_code_word(original)) return;
    if (file_words_ != nullptr && file_words_->contains(original)) return;
    if ((p.flags & kNamePart) != 0 && run_together(original, p.flags)) {
      return;
    }
    found_ = true;
    const std::string_view word = p.folded->original;
    if (place_sink_ != nullptr) {
      place_sink_(place_context_, p.place, word.size());
      return;
    }
    if (options_.unique && !record(word)) return;
    write_line(p.place, word);
  }

  // Whether `word` is a word of code, or the plural of one made with -s
  // (enums, lookups; of a stem of three letters only in capitals, APIs,
  // so that lins stays a typo; not of a stem that takes -es or -ies), in
  // its case or in small letters.
  bool is_code_word(std::string_view word) const {
    if (code_words_ == nullptr) return false;
    if (code_words_->contains(word)) return true;
    const std::size_t n = word.size();
    if (n < 4 || n > static_cast<std::size_t>(kMaxWord) || word[n - 1] != 's') {
      return false;
    }
    // A stem whose plural takes -es or -ies is not one (classs, denys).
    const char last =
        static_cast<char>(fold_byte(static_cast<unsigned char>(word[n - 2])));
    const char before =
        static_cast<char>(fold_byte(static_cast<unsigned char>(word[n - 3])));
    if (last == 's' || last == 'x' || last == 'z' ||
        (last == 'h' && (before == 'c' || before == 's')) ||
        (last == 'y' && before != 'a' && before != 'e' && before != 'o' &&
         before != 'u')) {
      return false;
    }
    if (n < 5) {
      for (std::size_t i = 0; i + 1 < n; ++i) {
        if (word[i] < 'A' || word[i] > 'Z') return false;
      }
    }
    char stem[kMaxWord];
    for (std::size_t i = 0; i + 1 < n; ++i) stem[i] = word[i];
    const std::string_view as_written(stem, n - 1);
    if (code_words_->contains(as_written)) return true;
    for (std::size_t i = 0; i + 1 < n; ++i) {
      stem[i] =
          static_cast<char>(fold_byte(static_cast<unsigned char>(stem[i])));
    }
    return code_words_->contains(as_written);
  }

  // Whether `word` (a word of a name, unknown) is known when it is judged
  // as `flags` say (the dictionary, the accepted words, the words of code).
  bool known(std::string_view word, unsigned flags) {
    char bytes[WordScanner::kCarryRoom] = {};
    std::memcpy(bytes, word.data(), word.size());
    const FoldedWord folded(std::string_view(bytes, word.size()), sizeof bytes);
    if (lookup_.check_word(folded) == 1) return true;
    if (accepted_ != nullptr && (options_.strict ? accepted_->contains(word)
                                                 : accepted_->accepts(word))) {
      return true;
    }
    if (file_words_ != nullptr && file_words_->contains(word)) return true;
    if (folder_words_ != nullptr && folder_words_->accepts(word)) return true;
    return (flags & kCodeWords) != 0 && is_code_word(word);
  }
  // Whether `word` is two or three known words run together: each of two
  // letters or more, the last of four or more (so that an ending such as
  // -ion or -ing makes no word known: funcion).
  bool run_together(std::string_view word, unsigned flags) {
    const std::size_t n = word.size();
    const auto piece = [&](std::size_t from, std::size_t to) {
      return known(std::string_view(word.data() + from, to - from), flags);
    };
    for (std::size_t cut = 2; cut + 4 <= n; ++cut) {
      if (!piece(0, cut)) continue;
      if (piece(cut, n)) return true;
      for (std::size_t second = cut + 2; second + 4 <= n; ++second) {
        if (piece(cut, second) && piece(second, n)) return true;
      }
    }
    return false;
  }

  // Writes the line of a word of at most kMaxWord bytes, in one piece
  // where it fits the output buffer.
  void write_line(WordPlace place, std::string_view word) {
    // The name, two numbers of at most 20 digits, ": ", the word, "\n".
    const std::size_t most = name_.size() + 2 * 21 + 1 + word.size() + 1;
    char* p = options_.words ? nullptr : out_.reserve(most);
    if (p == nullptr) {
      write_head(place);
      out_.put(word);
      write_suggestions(word);
      out_.put('\n');
      return;
    }
    std::memcpy(p, name_.data(), name_.size());
    p += name_.size();
    *p++ = ':';
    p = FdWriter::write_number(p, place.line);
    *p++ = ':';
    p = FdWriter::write_number(p, place.column);
    *p++ = ':';
    *p++ = ' ';
    std::memcpy(p, word.data(), word.size());
    p += word.size();
    if (suggestions_ != nullptr) {
      out_.commit(p);
      write_suggestions(word);
      out_.put('\n');
      return;
    }
    *p++ = '\n';
    out_.commit(p);
  }

  // Writes " -> S1, S2, ..." for `word`, or nothing when there are no
  // suggestions for it.
  void write_suggestions(std::string_view word) {
    if (suggestions_ == nullptr) return;
    const int n = suggestions_->suggest(word, options_.suggest, &suggested_);
    for (int i = 0; i < n; ++i) {
      out_.put(i == 0 ? " -> " : ", ");
      out_.put(suggested_[i]);
    }
  }

  // Whether a word not listed before: records it for --unique.
  bool record(std::string_view word) {
    switch (unique_.insert(word)) {
      case UniqueWords::kAdded:
        return true;
      case UniqueWords::kSeen:
        return false;
      case UniqueWords::kNoMemory:
        memory_short_ = true;
        return true;
    }
    return true;
  }

  void write_head(WordPlace place) {
    if (options_.words) return;
    out_.put(name_);
    out_.put(':');
    out_.put_number(place.line);
    out_.put(':');
    out_.put_number(place.column);
    out_.put(": ");
  }

  const ListOptions& options_;
  WordLookup& lookup_;
  const AcceptedWords* accepted_;
  const AcceptedWords* code_words_ = nullptr;
  const AcceptedWords* file_words_ = nullptr;
  const AcceptedChain* folder_words_ = nullptr;
  Pending pending_[2];
  int next_slot_ = 0;
  bool has_pending_ = false;
  FdWriter& out_;
  WordSuggestions* suggestions_;
  SuggestionList suggested_;
  UniqueWords unique_;
  std::string_view name_;
  bool found_ = false;
  bool memory_short_ = false;
  bool field_cut_ = false;
  // The long word at hand: written as it comes (streaming_), or held whole
  // in long_word_ to be compared with those listed before.
  WordPlace long_place_{};
  std::size_t long_size_ = 0;  // of the long word, for the place sink
  bool streaming_ = false;
  PlaceFunction place_sink_ = nullptr;
  void* place_context_ = nullptr;
  ByteBuffer long_word_;
};

#endif  // SPELLCHECK_LIST_LISTER_H_
