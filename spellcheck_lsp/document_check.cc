#include "spellcheck_lsp/document_check.h"

#include <cstdlib>
#include <cstring>

#include "base/heap_object.h"
#include "base/io_block.h"
#include "checker/folded_word.h"
#include "spellcheck_list/known_word.h"
#include "spellcheck_list/list_scanner.h"
#include "spellcheck_list/mode_words.h"
#include "spellcheck_list/region_filter.h"
#include "spellcheck_list/skipping_scanner.h"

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

// The scanners' sink, and that of ModeWords: turns each word's line and
// column into its offset in the text, judges it and keeps the unknown
// ones.
class UnknownWordSink {
 public:
  UnknownWordSink(std::string_view text, const KnownWords& known,
                  std::size_t most, UnknownWords* out)
      : text_(text), known_(known), most_(most), out_(out) {}

  void word(const char* data, std::size_t size, std::size_t readable,
            WordPlace place) {
    word_of(data, size, readable, place, 0);
  }
  // A word judged as `flags` (WordFlags) say.
  void word_of(const char* data, std::size_t size, std::size_t readable,
               WordPlace place, unsigned flags) {
    if (out_->size() >= most_) return;
    const FoldedWord folded(std::string_view(data, size), readable);
    const WordLists lists{known_.accepted, known_.folders, known_.code_words,
                          file_words_};
    if (is_known_in_text(known_.dictionary, folded, lists, flags)) return;
    out_->add({offset_of(place), size});
  }
  void long_word_begin(WordPlace place) {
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
  // The words that the text accepts itself (spellcheck:ignore), or none.
  void set_file_words(const AcceptedWords* words) { file_words_ = words; }

 private:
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
  const AcceptedWords* file_words_ = nullptr;
  std::uint64_t line_ = 1;  // scanner line of line_start_
  std::size_t line_start_ = 0;
  std::size_t long_offset_ = 0;
  std::size_t long_size_ = 0;
};

// What the modes read a text with: the filter that blanks what the mode
// skips, the sink that cuts names into parts and takes the directives,
// and a block for the filter's copy (the document's text stays as it is).
struct ModeReading {
  explicit ModeReading(UnknownWordSink& sink) : words(sink) {}
  RegionFilter filter;
  ModeWords<UnknownWordSink> words;
  char block[kIoBlockSize];
};

// The words of `text` in `mode`, through the filter block by block, to
// the sink of `reading`. False when memory ran short for a run of text
// without white space, which was then judged in parts.
bool scan_in_mode(std::string_view text, ReadingMode mode,
                  ModeReading& reading) {
  const bool filtered = mode.mode != FileMode::kText;
  reading.filter.start(mode);
  reading.words.start_file(mode, filtered ? &reading.filter.names() : nullptr);
  SkippingScanner scanner;
  if (!filtered) scanner.scan(text.data(), text.size(), reading.words);
  for (std::size_t at = 0; filtered && at < text.size();) {
    const std::size_t left = text.size() - at;
    const std::size_t size =
        left < sizeof reading.block ? left : sizeof reading.block;
    reading.filter.filter(text.data() + at, size, reading.block);
    scanner.scan(reading.block, size, reading.words);
    at += size;
  }
  scanner.finish(reading.words);
  return !scanner.memory_short();
}

}  // namespace

bool find_unknown_words(std::string_view text, const CheckSettings& settings,
                        const KnownWords& known, UnknownWords* out) {
  out->clear();
  UnknownWordSink sink(text, known, settings.most_words, out);
  if (settings.strict) {
    return known.dictionary.guard([&] {
      WordScanner scanner;
      scanner.scan(text.data(), text.size(), sink);
      scanner.finish(sink);
    });
  }
  // Made outside the guard, so that a jump out of it leaves nothing held.
  auto* reading = new_on_heap<ModeReading>(sink);
  if (reading == nullptr) {
    out->note_memory_short();
    return true;
  }
  bool whole = true;
  const bool read_through = known.dictionary.guard(
      [&] { whole = scan_in_mode(text, settings.mode, *reading); });
  delete_on_heap(reading);
  if (!whole) out->note_memory_short();
  return read_through;
}
