/*
 * Runs the word listing over a text held in memory and turns each unknown word it reports, given
 * as a line and a column, into a byte offset and a size in a growable array. find_unknown_words
 * passes a static callback along with an UnknownWordPlaces, which carries the line position
 * reached from one word to the next. A shortage of memory is flagged in the array, apart from the
 * returned result.
 */
#include "spellcheck_list/document_check.h"

#include <cstdlib>
#include <cstring>

#include "spellcheck_list/list_files.h"
#include "spellcheck_list/list_options.h"

UnknownWords::~UnknownWords() { std::free(words_); }

void UnknownWords::add(UnknownWord word) {
  if (size_ == capacity_) {
    const std::size_t capacity = capacity_ == 0 ? 64 : capacity_ * 2;
    auto* grown = static_cast<UnknownWord*>(
        std::realloc(words_, capacity * sizeof(UnknownWord)));
    // A failed realloc leaves the old block as it was, so the words already held stay readable and
    // this one alone is lost.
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

// Takes the place of each unknown word in turn and keeps its byte range.
class UnknownWordPlaces {
 public:
  UnknownWordPlaces(std::string_view text, std::size_t most, UnknownWords* out)
      : text_(text), most_(most), out_(out) {}

  // Lister::PlaceFunction.
  static void take(void* context, WordPlace place, std::size_t size) {
    auto* places = static_cast<UnknownWordPlaces*>(context);
    // Words past the limit are dropped without setting the memory flag; a limit of 0 keeps none.
    if (places->out_->size() >= places->most_) return;
    places->out_->add({places->offset_of(place), size});
  }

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
  std::size_t most_;
  UnknownWords* out_;
  std::uint64_t line_ = 1;  // scanner line of line_start_
  std::size_t line_start_ = 0;
};

}  // namespace

bool find_unknown_words(std::string_view text, const CheckSettings& settings,
                        const KnownWords& known, UnknownWords* out,
                        std::FILE* err) {
  out->clear();
  ListOptions options;
  options.strict = settings.strict;
  options.mode = settings.forced_mode;
  UnknownWordPlaces places(text, settings.most_words, out);
  bool field_cut = false;
  const bool read =
      find_listed_words(options, known.dictionary, known.accepted,
                        known.code_words, known.folders, settings.name, text,
                        UnknownWordPlaces::take, &places, err, &field_cut);
  if (field_cut) out->note_memory_short();
  return read;
}
