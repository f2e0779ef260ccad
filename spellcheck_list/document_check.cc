#include "spellcheck_list/document_check.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "spellcheck_list/known_word.h"
#include "spellcheck_list/list_scanner.h"
#include "spellcheck_list/skipping_scanner.h"

DocumentMode document_mode(std::string_view language_id, std::string_view uri) {
  (void)language_id;
  (void)uri;
  return DocumentMode::kText;
}

UnknownWords::~UnknownWords() { std::free(words_); }

void UnknownWords::add(UnknownWord word) {
  if (size_ == capacity_) {
    const std::size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    auto* grown = static_cast<UnknownWord*>(
        std::realloc(words_, capacity * sizeof(UnknownWord)));
    if (grown == nullptr) {
      memory_short_ = true;
      return;
    }
    words_ = grown;
    capacity_ = capacity;
  }
  words_[size_++] = word;
}

namespace {

// The scanners' sink: turns each word's line and column into its offset
// in the text, looks it up and keeps the unknown ones. As the Lister does,
// each word is looked up when the next one has come, so that what the
// next lookup reads is fetched meanwhile; the word is copied, so that it
// outlasts the block it came in.
class UnknownWordSink {
 public:
  UnknownWordSink(std::string_view text, const KnownWords& known,
                  std::size_t most, UnknownWords* out)
      : text_(text), known_(known), most_(most), out_(out) {}

  void word(const char* data, std::size_t size, std::size_t readable,
            WordPlace place) {
    if (out_->size() >= most_) return;
    Pending& next = pending_[next_slot_];
    std::memcpy(next.bytes, data, std::min(readable, sizeof next.bytes));
    next.folded.emplace(std::string_view(next.bytes, size), sizeof next.bytes);
    next.offset = offset_of(place);
    known_.dictionary.prefetch(*next.folded);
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
    long_offset_ = offset_of(place);
    long_size_ = 0;
  }
  void long_word_bytes(const char* /*data*/, std::size_t size) {
    long_size_ += size;
  }
  void long_word_end() {
    // Longer than any word of a dictionary: unknown as a whole.
    if (out_->size() < most_) out_->add({long_offset_, long_size_});
  }

 private:
  // A word waiting for its lookup, with room for all that the lookup may
  // read.
  struct Pending {
    char bytes[WordScanner::kCarryRoom] = {};
    std::optional<FoldedWord> folded;
    std::size_t offset = 0;
  };

  void settle(const Pending& p) {
    if (out_->size() >= most_) return;
    if (is_known_word(known_.dictionary, *p.folded, known_.accepted,
                      known_.folders)) {
      return;
    }
    out_->add({p.offset, p.folded->original.size()});
  }

  // The offset of `place`; the places come in text order, so the lines are
  // counted in one pass over the text.
  std::size_t offset_of(WordPlace place) {
    while (line_ < place.line) {
      const void* eol = std::memchr(text_.data() + line_start_, '\n',
                                    text_.size() - line_start_);
      if (eol == nullptr) break;
      line_start_ = static_cast<std::size_t>(static_cast<const char*>(eol) -
                                             text_.data()) +
                    1;
      ++line_;
    }
    return line_start_ + static_cast<std::size_t>(place.column) - 1;
  }

  std::string_view text_;
  const KnownWords& known_;
  std::size_t most_;
  UnknownWords* out_;
  Pending pending_[2];
  int next_slot_ = 0;
  bool has_pending_ = false;
  std::uint64_t line_ = 1;  // scanner line of line_start_
  std::size_t line_start_ = 0;
  std::size_t long_offset_ = 0;
  std::size_t long_size_ = 0;
};

template <typename Scanner>
void scan_text(std::string_view text, Scanner& scanner, UnknownWordSink& sink) {
  scanner.scan(text.data(), text.size(), sink);
  scanner.finish(sink);
  sink.flush();
}

}  // namespace

bool find_unknown_words(std::string_view text, const CheckSettings& settings,
                        const KnownWords& known, UnknownWords* out) {
  out->clear();
  UnknownWordSink sink(text, known, settings.most_words, out);
  return known.dictionary.guard([&] {
    if (settings.strict) {
      WordScanner scanner;
      scan_text(text, scanner, sink);
    } else {
      SkippingScanner scanner;
      scan_text(text, scanner, sink);
    }
  });
}
