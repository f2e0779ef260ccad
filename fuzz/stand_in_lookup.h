// The stand-in dictionary of the spellcheck-list fuzzers: it knows a word
// when a hash of its folded bytes says so (about two words in three), so
// that any text has known and unknown words in every capitalisation, and it
// fails the run when a word the lookup may not be asked is asked. The
// engine's own answers are fuzzed by the checker targets.
#ifndef FUZZ_STAND_IN_LOOKUP_H_
#define FUZZ_STAND_IN_LOOKUP_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/hash.h"
#include "checker/checker_limits.h"
#include "fuzz/fuzz_io.h"
#include "spellcheck_list/testing/list_model.h"
#include "spellcheck_list/word_lookup.h"

inline bool stand_in_knows(std::string_view word) {
  return hash_bytes(list_model_folded(word)) % 3 != 0;
}

class StandInLookup : public WordLookup {
 public:
  int check_word(const FoldedWord& word) override {
    if (word.original.empty() ||
        word.original.size() > static_cast<std::size_t>(kMaxWord)) {
      fuzz_fail("a word outside 1..kMaxWord bytes was looked up");
    }
    for (const char c : word.original) {
      if (!list_model_is_word_byte(c))
        fuzz_fail("a word with a separator was looked up");
    }
    return stand_in_knows(word.original) ? 1 : -1;
  }
};

#endif  // FUZZ_STAND_IN_LOOKUP_H_
