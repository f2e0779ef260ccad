// Where the suggester reads its words from: bytes held whole, read as the
// dictionary's white-space-delimited tokens (next_token, the checker's
// token read), or a function
// that gives each token in turn, for words kept elsewhere. The suggester
// keeps the tokens that are words and leaves the others out.
#ifndef SUGGEST_WORD_SOURCE_H_
#define SUGGEST_WORD_SOURCE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "checker/dict_bytes.h"
#include "checker/dict_tokens.h"

class WordSource {
 public:
  // Receives one token, valid for the call only. A token that cannot be a
  // word may be given empty.
  using Visit = void (*)(std::string_view token, void* context);
  // Calls visit(token, context) for each token of `source`, in order.
  using Each = void (*)(void* source, Visit visit, void* context);

  // The tokens of `bytes`, each up to its first NUL byte when
  // `may_hold_nul`. The bytes outlive the source.
  static WordSource of_bytes(std::string_view bytes, bool may_hold_nul) {
    WordSource s;
    s.bytes_ = bytes;
    s.may_hold_nul_ = may_hold_nul;
    return s;
  }
  // The tokens that each(source, ...) gives. It may be called more than
  // once, and gives the same tokens each time.
  static WordSource of_function(Each each, void* source) {
    WordSource s;
    s.each_ = each;
    s.source_ = source;
    return s;
  }

  // Whether the tokens are read from bytes held whole, and how many: a
  // word and the byte after it take two at least, which bounds how many
  // words there are without reading them.
  bool held() const { return each_ == nullptr; }
  std::size_t held_size() const { return bytes_.size(); }

  // Calls f(token) for each token, in order.
  template <typename F>
  void for_each(F&& f) const {
    if (each_ == nullptr) {
      DictBytes bytes;
      bytes.view(bytes_, may_hold_nul_);
      DictToken token;
      std::uint64_t pos = 0;
      while (next_token(bytes, &pos, &token)) f(token.word);
      return;
    }
    using Call = std::remove_reference_t<F>;
    each_(
        source_,
        [](std::string_view token, void* call) {
          (*static_cast<Call*>(call))(token);
        },
        const_cast<void*>(static_cast<const void*>(&f)));
  }

 private:
  WordSource() = default;

  std::string_view bytes_;
  bool may_hold_nul_ = false;
  Each each_ = nullptr;
  void* source_ = nullptr;
};

#endif  // SUGGEST_WORD_SOURCE_H_
