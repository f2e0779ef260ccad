/*
 * Reads a folded word from left to right, looking a few letters ahead and one back, and hands each
 * sound symbol to a callback as soon as it is known. The same walk writes the sound string,
 * compares it with a given one, and measures its common subsequence with a masked one, so the
 * three cannot disagree on spelling rules. Each callback drops repeated symbols itself, and the
 * two tests stop the walk once the answer is settled. Letters past kMaxWord are ignored.
 */
#include "suggest/sound_string.h"

#include <algorithm>

#include "checker/checker_limits.h"

namespace {

// Passes the sound symbols of `folded` in order to `sink(symbol)` (a
// doubled sound twice), which returns false to end the walk.
template <typename Sink>
void walk_sounds(std::string_view folded, Sink sink) {
  // Stays false once the sink has refused a symbol, so a letter that emits two cannot call it
  // again.
  bool going = true;
  const auto emit = [&](char s) {
    if (going) going = sink(s);
  };
  const std::size_t size =
      std::min(folded.size(), static_cast<std::size_t>(kMaxWord));
  // Past the end this gives NUL, which matches no letter, so the rules can look ahead without
  // checking the size.
  const auto at = [&](std::size_t k) -> char {
    return k < size ? folded[k] : '\0';
  };
  const auto vowel = [](char c) {
    return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
  };
  const auto front = [](char c) { return c == 'e' || c == 'i' || c == 'y'; };
  std::size_t k = 0;
  // Silent first letters.
  if (size >= 2) {
    const char a = folded[0];
    const char b = folded[1];
    if ((a == 'k' && b == 'n') || (a == 'g' && b == 'n') ||
        (a == 'p' && b == 'n') || (a == 'w' && b == 'r') ||
        (a == 'p' && b == 's')) {
      k = 1;
    } else if (a == 'w' && b == 'h') {
      emit('w');
      k = 2;
    }
  }
  if (k == 0 && at(0) == 'x') {
    emit('s');
    k = 1;
  }
  for (; k < size && going; ++k) {
    const char c = folded[k];
    const char next = at(k + 1);
    switch (c) {
      case 'a':
      case 'e':
      case 'i':
      case 'o':
      case 'u':
        // A final e after a consonant is silent.
        if (c == 'e' && k + 1 == size && k >= 2 && !vowel(at(k - 1))) break;
        emit('A');
        break;
      case 'y':
        // Before a vowel y is a consonant, as in yes (yAs); elsewhere it sounds as a vowel.
        emit(vowel(next) ? 'y' : 'A');
        break;
      case 'b':
        if (!(k + 1 == size && k > 0 && at(k - 1) == 'm')) emit('b');
        break;
      case 'c':
        if (next == 'h') {
          emit('X');
          ++k;
        } else if (front(next)) {
          // After s the soft c adds nothing, as in scene, where the s has already been emitted.
          if (!(k > 0 && at(k - 1) == 's')) emit('s');
        } else {
          emit('k');
          if (next == 'k' || next == 'q') ++k;
        }
        break;
      case 'd':
        // The g is skipped with the d: knowledge gives nAlAj, the same as nollij.
        if (next == 'g' && front(at(k + 2))) {
          emit('j');
          ++k;
        } else {
          emit('t');
        }
        break;
      case 'g':
        if (next == 'h') {
          if (k == 0) {
            emit('k');
          } else if (!vowel(at(k + 2))) {
            // Silent, as in night and though.
          } else {
            emit('k');
          }
          // The h is consumed whether or not the gh sounded, so it never reaches the rule for h.
          ++k;
        } else if (next == 'n' &&
                   (k + 2 == size || (at(k + 2) == 'e' && at(k + 3) == 'd'))) {
          // Silent, as in sign and signed.
        } else if (front(next)) {
          emit('j');
        } else {
          emit('k');
        }
        break;
      case 'h':
        if ((k == 0 || vowel(at(k - 1))) && vowel(next)) emit('h');
        break;
      case 'k':
      case 'q':
        emit('k');
        if (c == 'q' && next == 'u') ++k;
        break;
      case 'p':
        if (next == 'h') {
          emit('f');
          ++k;
        } else {
          emit('p');
        }
        break;
      case 's':
        if (next == 'h') {
          emit('X');
          ++k;
        } else if (next == 'i' && (at(k + 2) == 'o' || at(k + 2) == 'a')) {
          // Only the consonant changes; the i is left to be read as a vowel, as it is for t below:
          // nation gives nAXAn.
          emit('X');
        } else {
          emit('s');
        }
        break;
      case 't':
        if (next == 'h') {
          emit('0');
          ++k;
        } else if (next == 'i' && (at(k + 2) == 'o' || at(k + 2) == 'a')) {
          // Nothing is emitted, as the c that comes next reads the ch as X.
          emit('X');
        } else if (next == 'c' && at(k + 2) == 'h') {
          // The t of tch.
        } else {
          emit('t');
        }
        break;
      case 'v':
        emit('f');
        break;
      case 'w':
        if (vowel(next)) emit('w');
        break;
      case 'x':
        emit('k');
        emit('s');
        break;
      case 'z':
        emit('s');
        break;
      default:
        emit(c);
        break;
    }
  }
}

}  // namespace

bool has_sound_string(std::string_view folded, std::string_view sound) {
  std::size_t n = 0;
  bool same = true;
  walk_sounds(folded, [&](char s) {
    // sound[n - 1] equals the last symbol matched, so no copy of the walk's output is needed.
    if (n > 0 && sound[n - 1] == s) return true;  // doubled sounds are one
    if (n == sound.size() || sound[n] != s) return same = false;
    ++n;
    return true;
  });
  return same && n == sound.size();
}

bool sounds_near(const PatternMasks& p, std::string_view folded) {
  const std::uint64_t all =
      p.size == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << p.size) - 1;
  std::uint64_t v = all;
  int n = 0;
  char last = 0;
  bool near = true;
  walk_sounds(folded, [&](char s) {
    if (n > 0 && last == s) return true;  // doubled sounds are one
    last = s;
    ++n;
    const std::uint64_t u = v & p.masks[static_cast<unsigned char>(s)];
    v = ((v + u) | (v - u)) & all;
    // A symbol lengthens the common subsequence by at most one, so the number left outside it
    // never falls and the walk can end here.
    if (n - (p.size - count_bits(v)) > 1) near = false;
    return near;
  });
  return near && p.size - count_bits(v) >= p.size - 2;
}

int sound_string(std::string_view folded, char* out) {
  int n = 0;
  walk_sounds(folded, [&](char s) {
    if (n == 0 || out[n - 1] != s) out[n++] = s;  // doubled sounds are one
    return true;
  });
  return n;
}
