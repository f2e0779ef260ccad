// The walk of `spellcheck-list -i` through the unknown words of one file:
// which word is at hand, what was decided for each word shown (kept,
// replaced, or replaced everywhere), going back, and the file's text with
// the replacements made. It knows no terminal and no dictionary: the
// caller shows the word at hand, reads the key and says what it means.
#ifndef SPELLCHECK_LIST_FIX_SESSION_H_
#define SPELLCHECK_LIST_FIX_SESSION_H_

#include <cstddef>
#include <string_view>

#include "base/byte_buffer.h"
#include "base/view_parts.h"
#include "spellcheck_list/document_check.h"

class FixSession {
 public:
  FixSession() = default;
  ~FixSession();
  FixSession(const FixSession&) = delete;
  FixSession& operator=(const FixSession&) = delete;

  // Starts the walk over `text` (which outlives the session) and its
  // unknown words, in text order, not overlapping. Returns false when
  // memory for them runs short.
  bool start(std::string_view text, const UnknownWord* words,
             std::size_t count);

  std::string_view text() const { return text_; }
  std::size_t word_count() const { return count_; }
  // Whether every word has been walked.
  bool done() const { return at_ >= count_; }
  // The index of the word at hand (REQUIRES: !done()).
  std::size_t at() const { return at_; }
  const UnknownWord& word(std::size_t i) const { return words_[i].place; }
  // The bytes of word i as the text holds them.
  std::string_view original(std::size_t i) const {
    return view_part(text_, words_[i].place.offset, words_[i].place.size);
  }
  // Whether word i has been replaced, and by what.
  bool replaced(std::size_t i) const { return words_[i].replaced; }
  std::string_view replacement(std::size_t i) const;

  // Leaves the word at hand as it is and moves to the next word.
  void skip();
  // Passes over the word at hand without showing it (it was accepted
  // earlier in the run); going back does not stop at it.
  void pass();
  // Replaces the word at hand by `with` and moves on. False when memory
  // runs short (nothing changed).
  bool replace(std::string_view with);
  // Replaces the word at hand and every other word of the file with the
  // same bytes, before it and after, by `with`, and moves on. False when
  // memory runs short (nothing changed).
  bool replace_all(std::string_view with);
  // Goes back to the word shown before the one at hand, undoing what was
  // done to it (a replacement everywhere is undone everywhere). False when
  // there is no word before.
  bool back();

  // Whether any word has been replaced by other bytes.
  bool changed() const;
  // Appends the text with its replacements to *out; false when memory
  // runs short.
  bool write_text(ByteBuffer* out) const;

 private:
  struct Word {
    UnknownWord place;
    bool replaced = false;
    std::size_t with = 0;  // the replacement's offset in texts_
    std::size_t with_size = 0;
  };
  // A word shown and what was done to it, newest last, so that back() can
  // undo it: the words it changed (one, or for a replacement everywhere
  // all of them) are saved in saved_ from `first` on, as they were.
  struct Step {
    std::size_t word;
    std::size_t first;
    std::size_t count;
  };
  struct Saved {
    std::size_t word;
    Word before;
  };

  // Saves word i as it is, for the step being recorded.
  bool save(std::size_t i);
  bool push_step(std::size_t word, std::size_t first);
  // Moves past the word at hand.
  void advance() { ++at_; }

  std::string_view text_;
  Word* words_ = nullptr;
  std::size_t count_ = 0;
  std::size_t at_ = 0;
  // The replacements' bytes, back to back.
  ByteBuffer texts_;
  Step* steps_ = nullptr;
  std::size_t step_count_ = 0;
  std::size_t step_capacity_ = 0;
  Saved* saved_ = nullptr;
  std::size_t saved_count_ = 0;
  std::size_t saved_capacity_ = 0;
};

#endif  // SPELLCHECK_LIST_FIX_SESSION_H_
