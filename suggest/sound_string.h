// The sound-alike string of a word, and its tests against a word's letters.
#ifndef SUGGEST_SOUND_STRING_H_
#define SUGGEST_SOUND_STRING_H_

#include <cstdint>
#include <string_view>

#include "base/hash.h"
#include "checker/checker_limits.h"
#include "suggest/letter_masks.h"

// The sound-alike string of a folded word: its letters as English spelling
// sounds them, one symbol a sound (ph as f, soft c as s and soft g as j, sh
// and ch as X, th as 0, silent letters dropped, each run of vowels one
// 'A', a doubled sound once). Writes at most kMaxSoundString bytes to
// `out` and returns how many.
inline constexpr int kMaxSoundString = 2 * kMaxWord;
int sound_string(std::string_view folded, char* out);

// Whether the sound string of `folded` is `sound`: its symbols are compared
// as they come, so that most words are told apart by their first sounds.
bool has_sound_string(std::string_view folded, std::string_view sound);

// Whether the string of `p` and the sound string of `folded` have a common
// subsequence at most two symbols shorter than the first and one shorter
// than the second. The sound string is compared as it comes, and left once
// two of its symbols are outside the longest common subsequence so far.
bool sounds_near(const PatternMasks& p, std::string_view folded);

// The sound key of a folded word: a hash of its sound string, and the
// string itself in `sound`.
inline std::uint64_t sound_hash(std::string_view folded, char* sound,
                                int* size) {
  *size = sound_string(folded, sound);
  return mix(
      hash_bytes(std::string_view(sound, static_cast<std::size_t>(*size))));
}

#endif  // SUGGEST_SOUND_STRING_H_
