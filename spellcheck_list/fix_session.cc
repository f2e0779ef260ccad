/*
 * Keeps an undoable walk over the unknown words of a text. A replacement first saves the words it
 * will change in saved_, then records a Step naming that run of saved entries, and only then
 * alters words_ and moves on, so running out of memory leaves the words as they were. back() pops
 * the newest step and puts its run back. The text itself is not edited: replacements lie in
 * texts_, and write_text() splices them in.
 */
#include "spellcheck_list/fix_session.h"

#include <cstdlib>
#include <cstring>

namespace {

// Makes room for one more element in the array *items of *capacity
// elements of `size` bytes that holds `count`; false when memory runs
// short (the array stays as it was).
bool reserve_one(void** items, std::size_t count, std::size_t* capacity,
                 std::size_t size) {
  if (count < *capacity) return true;
  const std::size_t want = *capacity == 0 ? 16 : 2 * *capacity;
  // Without this check want * size could wrap, and realloc would return a block too small for the
  // capacity recorded.
  if (want > SIZE_MAX / size) return false;
  void* grown = std::realloc(*items, want * size);
  if (grown == nullptr) return false;
  *items = grown;
  *capacity = want;
  return true;
}

}  // namespace

FixSession::~FixSession() {
  std::free(words_);
  std::free(steps_);
  std::free(saved_);
}

bool FixSession::start(std::string_view text, const UnknownWord* words,
                       std::size_t count) {
  std::free(words_);
  words_ = nullptr;
  text_ = text;
  // The counts are cleared before the allocation, so a failed start leaves an empty session that
  // is done() at once.
  count_ = 0;
  at_ = 0;
  step_count_ = 0;
  saved_count_ = 0;
  texts_.clear();
  if (count > 0) {
    if (count > SIZE_MAX / sizeof(Word)) return false;
    words_ = static_cast<Word*>(std::malloc(count * sizeof(Word)));
    if (words_ == nullptr) return false;
    for (std::size_t i = 0; i < count; ++i) words_[i] = Word{words[i]};
  }
  count_ = count;
  return true;
}

std::string_view FixSession::replacement(std::size_t i) const {
  const Word& w = words_[i];
  return w.replaced ? view_part(texts_.view(), w.with, w.with_size)
                    : original(i);
}

bool FixSession::save(std::size_t i) {
  // A Saved** does not convert to the void** that reserve_one takes, so the pointer goes through a
  // local and is stored back.
  void* items = saved_;
  if (!reserve_one(&items, saved_count_, &saved_capacity_, sizeof(Saved))) {
    return false;
  }
  saved_ = static_cast<Saved*>(items);
  saved_[saved_count_++] = Saved{i, words_[i]};
  return true;
}

bool FixSession::push_step(std::size_t word, std::size_t first) {
  void* items = steps_;
  if (!reserve_one(&items, step_count_, &step_capacity_, sizeof(Step))) {
    return false;
  }
  steps_ = static_cast<Step*>(items);
  steps_[step_count_++] = Step{word, first, saved_count_ - first};
  return true;
}

void FixSession::skip() {
  // Nothing changes, so nothing is saved; a step is still recorded so that
  // back() returns here. Without the memory for it, back() skips it.
  push_step(at_, saved_count_);
  advance();
}

void FixSession::pass() { advance(); }

bool FixSession::replace(std::string_view with) {
  const std::size_t first = saved_count_;
  // The offset at which the new bytes will land. If push_step fails later, they stay in texts_
  // with no word pointing at them.
  const std::size_t bytes = texts_.size();
  if (!save(at_) || !texts_.append(with.data(), with.size())) {
    saved_count_ = first;
    return false;
  }
  if (!push_step(at_, first)) {
    saved_count_ = first;
    return false;
  }
  Word& w = words_[at_];
  w.replaced = true;
  w.with = bytes;
  w.with_size = with.size();
  advance();
  return true;
}

bool FixSession::replace_all(std::string_view with) {
  const std::size_t first = saved_count_;
  const std::size_t bytes = texts_.size();
  const std::string_view same = original(at_);
  if (!texts_.append(with.data(), with.size())) return false;
  for (std::size_t i = 0; i < count_; ++i) {
    if (original(i) != same) continue;
    if (!save(i)) {
      saved_count_ = first;
      return false;
    }
  }
  if (!push_step(at_, first)) {
    saved_count_ = first;
    return false;
  }
  // The entries just saved double as the list of matches, which all share one copy of the bytes.
  // For "teh Xa teh" at word 0, words 0 and 2 are saved and the step's count is 2.
  for (std::size_t s = first; s < saved_count_; ++s) {
    Word& w = words_[saved_[s].word];
    w.replaced = true;
    w.with = bytes;
    w.with_size = with.size();
  }
  advance();
  return true;
}

bool FixSession::back() {
  if (step_count_ == 0) return false;
  const Step step = steps_[--step_count_];
  // Runs from the newest saved entry down to step.first; a skipped word has count 0 and restores
  // nothing.
  for (std::size_t s = step.first + step.count; s-- > step.first;) {
    words_[saved_[s].word] = saved_[s].before;
  }
  saved_count_ = step.first;
  at_ = step.word;
  return true;
}

bool FixSession::changed() const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (words_[i].replaced && replacement(i) != original(i)) return true;
  }
  return false;
}

bool FixSession::write_text(ByteBuffer* out) const {
  std::size_t from = 0;
  for (std::size_t i = 0; i < count_; ++i) {
    const UnknownWord& place = words_[i].place;
    const std::string_view with = replacement(i);
    // Offsets must rise without overlap, or place.offset - from would wrap. With "teh Xa" and word
    // 0 replaced by "fix", this appends "" and "fix", then " " and "Xa", and the tail is empty.
    if (!out->append(text_.data() + from, place.offset - from) ||
        !out->append(with.data(), with.size())) {
      return false;
    }
    from = place.offset + place.size;
  }
  return out->append(text_.data() + from, text_.size() - from);
}
