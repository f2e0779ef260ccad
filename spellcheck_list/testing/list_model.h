// A plain model of what spellcheck-list writes for one text, for the tests
// and the fuzzer that compare the program's list with it. Not part of the
// programs.
#ifndef SPELLCHECK_LIST_TESTING_LIST_MODEL_H_
#define SPELLCHECK_LIST_TESTING_LIST_MODEL_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "checker/checker_limits.h"
#include "spellcheck_list/separating_code_points.h"
#include "spellcheck_list/text_columns.h"

inline bool list_model_is_word_byte(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

inline std::string list_model_folded(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

inline bool list_model_is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The length of the valid UTF-8 sequence at text[at], setting *code_point;
// 0 when no valid sequence begins there (a byte that is no lead byte, a
// sequence cut short or broken, an overlong form, a surrogate, a code point
// above U+10FFFF).
inline std::size_t list_model_utf8(std::string_view text, std::size_t at,
                                   char32_t* code_point) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length;
  char32_t least;
  char32_t c;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, least = 0x80, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, least = 0x800, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, least = 0x10000, c = lead & 0x07;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(text[at + k]);
    if ((b & 0xC0) != 0x80) return 0;
    c = (c << 6) | (b & 0x3F);
  }
  if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  *code_point = c;
  return length;
}

inline bool list_model_separates(char32_t code_point) {
  for (const CodePointRange& range : kSeparatingCodePoints) {
    if (code_point >= range.first && code_point <= range.last) return true;
  }
  return false;
}

// Where the first URL or e-mail address of the white-space-free `field`
// begins (field.size() when none does): at the scheme before "://" (the
// letters, digits and + - . before it, at least one byte); at the name
// before an "@" that a letter or digit follows (the letters, digits and
// . _ % + - before it, with a letter or digit among them); at a "www."
// (any case) after no letter or digit.
inline std::size_t list_model_address_start(std::string_view field) {
  const auto scheme_byte = [](char c) {
    return list_model_is_word_byte(c) || c == '+' || c == '-' || c == '.';
  };
  const auto name_byte = [](char c) {
    return list_model_is_word_byte(c) || c == '.' || c == '_' || c == '%' ||
           c == '+' || c == '-';
  };
  std::size_t first = field.size();
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field.substr(i, 3) == "://") {
      std::size_t s = i;
      while (s > 0 && scheme_byte(field[s - 1])) --s;
      if (s < i && s < first) first = s;
    }
    if (field[i] == '@' && i + 1 < field.size() &&
        list_model_is_word_byte(field[i + 1])) {
      std::size_t s = i;
      while (s > 0 && name_byte(field[s - 1])) --s;
      bool has_word_byte = false;
      for (std::size_t k = s; k < i; ++k) {
        has_word_byte |= list_model_is_word_byte(field[k]);
      }
      if (has_word_byte && s < first) first = s;
    }
    if (list_model_folded(field.substr(i, 4)) == "www." &&
        (i == 0 || !list_model_is_word_byte(field[i - 1])) && i < first) {
      first = i;
    }
  }
  return first;
}

inline std::string list_model_upper(std::string_view word) {
  std::string out(word);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - ('a' - 'A'));
  }
  return out;
}

// Whether the default mode accepts `typed` given the spellings `entries`
// of a list (the dictionary, or a list of accepted words), by the case
// rules: an entry without capitals accepts itself, itself with a first
// capital and itself in capitals; an entry with capitals accepts itself
// and itself in capitals.
template <typename Entries>
bool model_case_accepts(std::string_view typed, const Entries& entries) {
  for (const std::string& e : entries) {
    if (list_model_folded(e) != list_model_folded(typed)) continue;
    if (typed == e || typed == list_model_upper(e)) return true;
    const bool capitals = list_model_folded(e) != e;
    if (!capitals && !e.empty()) {
      std::string title = e;
      title[0] = list_model_upper(title.substr(0, 1))[0];
      if (typed == title) return true;
    }
  }
  return false;
}

// The words that spellcheck-list judges by default, as (offset, length) in
// `text`: the text is cut into fields at ASCII white space; each field is
// cut at its first address; what is left is read as units, an ASCII byte,
// a valid UTF-8 sequence or else a single byte; a separator is an ASCII
// byte other than a letter or digit or a sequence of a separating code
// point; a run of other units is a word only when it is all ASCII letters.
inline std::vector<std::pair<std::size_t, std::size_t>> model_default_words(
    std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> words;
  std::size_t i = 0;
  while (i < text.size()) {
    if (list_model_is_space(text[i])) {
      ++i;
      continue;
    }
    std::size_t field_end = i;
    while (field_end < text.size() && !list_model_is_space(text[field_end])) {
      ++field_end;
    }
    const std::string_view field =
        text.substr(i, field_end - i)
            .substr(0, list_model_address_start(text.substr(i, field_end - i)));
    std::size_t run_start = 0;
    bool in_run = false;
    bool only_letters = true;
    const auto end_run = [&](std::size_t end) {
      if (in_run && only_letters)
        words.emplace_back(i + run_start, end - run_start);
      in_run = false;
    };
    for (std::size_t k = 0; k < field.size();) {
      const char c = field[k];
      std::size_t length = 1;
      bool separator;
      bool letter = false;
      if (static_cast<unsigned char>(c) < 0x80) {
        separator = !list_model_is_word_byte(c);
        letter = !separator && !(c >= '0' && c <= '9');
      } else {
        char32_t code_point = 0;
        const std::size_t n = list_model_utf8(field, k, &code_point);
        separator = n > 0 && list_model_separates(code_point);
        if (n > 0) length = n;
      }
      if (separator) {
        end_run(k);
      } else {
        if (!in_run) {
          in_run = true;
          only_letters = true;
          run_start = k;
        }
        only_letters &= letter;
      }
      k += length;
    }
    end_run(field.size());
    i = field_end;
  }
  return words;
}

// The words that spellcheck-list --strict judges, as model_default_words
// gives them: every maximal run of ASCII letters and digits.
inline std::vector<std::pair<std::size_t, std::size_t>> model_strict_words(
    std::string_view text) {
  std::vector<std::pair<std::size_t, std::size_t>> words;
  for (std::size_t i = 0; i < text.size();) {
    if (!list_model_is_word_byte(text[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && list_model_is_word_byte(text[end])) ++end;
    words.emplace_back(i, end - i);
    i = end;
  }
  return words;
}

// The column of text[at] in its line, which begins at `line_start`, as
// the GNU standards count it: 1 plus the columns of the units before it, a
// tab to the next multiple of 8, a valid UTF-8 sequence one (two when
// is_wide_code_point), any other byte one.
inline std::uint64_t model_gnu_column(std::string_view text,
                                      std::size_t line_start, std::size_t at) {
  std::uint64_t column = 0;
  for (std::size_t i = line_start; i < at;) {
    char32_t code_point = 0;
    const std::size_t n =
        static_cast<unsigned char>(text[i]) >= 0x80
            ? list_model_utf8(text.substr(0, at), i, &code_point)
            : 0;
    if (n > 0) {
      column += is_wide_code_point(code_point) ? 2 : 1;
      i += n;
    } else {
      column = text[i] == '\t' ? (column / 8 + 1) * 8 : column + 1;
      ++i;
    }
  }
  return column + 1;
}

// Whether the run of ASCII letters `word` looks random: of seven letters
// or more, four or more of them distinct (A-Z folded); and a-f alone in any
// case from 12 letters, or a part (list_model_parts with capital runs)
// with a small letter and a run of seven letters other than a e i o u y,
// or such a part of 16 letters or more with under one vowel in five
// letters, or from 10
// letters four or more parts of under three letters on average.
inline bool list_model_looks_random(std::string_view word);

// The parts of the ASCII letters `word`: cut before a capital after a small
// letter, and with `capital_runs` before the last capital of a run of two or
// more capitals that a small letter follows; as (offset, length).
inline std::vector<std::pair<std::size_t, std::size_t>> list_model_parts(
    std::string_view word, bool capital_runs) {
  const auto upper = [&](std::size_t i) {
    return word[i] >= 'A' && word[i] <= 'Z';
  };
  std::vector<std::size_t> cuts;
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (upper(i) && !upper(i - 1)) cuts.push_back(i);
  }
  if (capital_runs) {
    for (std::size_t i = 2; i < word.size(); ++i) {
      if (!upper(i) && upper(i - 1) && upper(i - 2)) cuts.push_back(i - 1);
    }
  }
  std::sort(cuts.begin(), cuts.end());
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  std::size_t start = 0;
  for (const std::size_t cut : cuts) {
    if (cut == start) continue;
    parts.emplace_back(start, cut - start);
    start = cut;
  }
  parts.emplace_back(start, word.size() - start);
  return parts;
}

inline bool list_model_looks_random(std::string_view word) {
  const std::string vowels = "aeiouyAEIOUY";
  const std::string hex = "abcdefABCDEF";
  const std::size_t n = word.size();
  if (n < 7) return false;
  std::set<char> letters;  // distinct, folded
  for (const char c : word) letters.insert(list_model_folded({&c, 1})[0]);
  if (letters.size() < 4) return false;
  std::size_t hex_count = 0;
  for (const char c : word) hex_count += hex.find(c) != std::string::npos;
  if (n >= 12 && hex_count == n) return true;
  const auto parts = list_model_parts(word, true);
  for (const auto& [at, size] : parts) {
    std::size_t run = 0;
    std::size_t longest = 0;
    std::size_t vowel_count = 0;
    bool small = false;
    for (std::size_t i = at; i < at + size; ++i) {
      const bool vowel = vowels.find(word[i]) != std::string::npos;
      run = vowel ? 0 : run + 1;
      longest = std::max(longest, run);
      if (vowel) ++vowel_count;
      if (word[i] >= 'a' && word[i] <= 'z') small = true;
    }
    if (small && (longest >= 7 || (size >= 16 && vowel_count * 5 < size))) {
      return true;
    }
  }
  return n >= 10 && parts.size() >= 4 && n < 3 * parts.size();
}

// The list for `text` under `name`, when is_unknown(word) tells whether a
// run of 1 to kMaxWord letters and digits is unknown: every word of
// model_strict_words (`strict`) or model_default_words, with its line (a
// line ends after each line feed) and the 1-based byte column of its first
// byte (model_gnu_column with `gnu_columns`), that is longer than kMaxWord
// bytes or unknown; with `words` the
// words alone; with `unique` each distinct one (A-Z folded) once. Sets
// *found to whether any word is unknown.
//
// By default and `as_text`, read as a text file is read (without
// `as_text`, the words of the default scanner are listed as they come): the
// words "spellcheck" followed by ':' and a directive (ignore, disable, enable,
// disable-next-line: the words after "spellcheck" on its line) are no words;
// ignore accepts the words after it on its line from there on, disable skips
// the words up to an enable, disable-next-line those of the next line; a word
// of more than kMaxWord letters takes no part in a directive. A word that looks
// random (by its first 256 letters) is no word; a word of more than 256 letters
// is listed whole; any other is cut into its parts (list_model_parts
// without capital runs), and a word of two or more parts is a name whose
// parts of three letters or fewer are not listed, nor a part that is two
// or three known words run together (each of two letters or more, the last
// of four or more); each other part is listed at its own column when
// unknown, not accepted by an ignore, or longer than kMaxWord.
template <typename IsUnknown>
std::string model_list(std::string_view text, std::string_view name, bool words,
                       bool unique, IsUnknown is_unknown, bool* found,
                       bool strict = true, bool as_text = true,
                       bool gnu_columns = false) {
  std::string out;
  std::set<std::string> seen;
  std::uint64_t line = 1;
  std::size_t line_start = 0;
  std::size_t counted = 0;  // the line feeds before it are counted
  *found = false;
  const auto list = [&](std::string_view word, std::size_t column) {
    *found = true;
    if (unique && !seen.insert(list_model_folded(word)).second) return;
    if (!words) {
      out += std::string(name) + ":" + std::to_string(line) + ":" +
             std::to_string(column) + ": ";
    }
    out += std::string(word) + "\n";
  };
  const std::size_t most = static_cast<std::size_t>(kMaxWord);
  // The directives: 0 none, 1 after "spellcheck:", 2 ignoring, 3 after
  // "disable-", 4 after "disable-next-".
  int directive = 0;
  std::uint64_t directive_line = 0;
  bool disabled = false;
  std::uint64_t skipped_line = 0;
  std::set<std::string> ignored;
  for (const auto& [offset, length] :
       strict ? model_strict_words(text) : model_default_words(text)) {
    for (; counted < offset; ++counted) {
      if (text[counted] == '\n') {
        ++line;
        line_start = counted + 1;
      }
    }
    const std::string_view word = text.substr(offset, length);
    const std::size_t column = gnu_columns
                                   ? static_cast<std::size_t>(model_gnu_column(
                                         text, line_start, offset))
                                   : offset - line_start + 1;
    if (strict || !as_text) {
      if (word.size() > most || is_unknown(word)) list(word, column);
      continue;
    }
    const char after =
        offset + length < text.size() ? text[offset + length] : '\0';
    if (word.size() <= most) {
      if (directive != 0 && line != directive_line) directive = 0;
      bool taken = true;
      if (directive == 1) {
        directive = 0;
        if (word == "ignore") {
          directive = 2;
        } else if (word == "enable") {
          disabled = false;
        } else if (word == "disable") {
          if (after == '-') {
            directive = 3;
          } else {
            disabled = true;
          }
        } else {
          taken = false;
        }
      } else if (directive == 2) {
        ignored.insert(list_model_folded(word));
      } else if (directive == 3) {
        directive = word == "next" && after == '-' ? 4 : 0;
        if (directive == 0) disabled = true;
      } else if (directive == 4) {
        directive = 0;
        if (word == "line") {
          skipped_line = line + 1;
        } else {
          disabled = true;
        }
      } else if (word == "spellcheck" && after == ':') {
        directive = 1;
        directive_line = line;
      } else {
        taken = false;
      }
      if (taken) continue;
    }
    if (disabled || line == skipped_line) continue;
    // In text, only a word cut into parts (a capital after a small letter)
    // may be random.
    if (list_model_parts(word, false).size() > 1 &&
        list_model_looks_random(word.substr(0, 256))) {
      continue;
    }
    if (word.size() > 256) {
      list(word, column);
      continue;
    }
    if (ignored.count(list_model_folded(word)) != 0) continue;
    const auto parts = list_model_parts(word, false);
    for (const auto& [at, size] : parts) {
      const std::string_view part = word.substr(at, size);
      if (parts.size() > 1 && size <= 3) continue;
      const auto known = [&](std::string_view piece) {
        return !is_unknown(piece) ||
               ignored.count(list_model_folded(piece)) != 0;
      };
      // A part of a name made of two or three known words, each of two
      // letters or more and the last of four or more, is known.
      const auto run_together = [&] {
        const std::size_t n = part.size();
        for (std::size_t a = 2; a + 4 <= n; ++a) {
          if (!known(part.substr(0, a))) continue;
          if (known(part.substr(a))) return true;
          for (std::size_t b = a + 2; b + 4 <= n; ++b) {
            if (known(part.substr(a, b - a)) && known(part.substr(b))) {
              return true;
            }
          }
        }
        return false;
      };
      if (size > most) {
        list(part, column + at);
      } else if (!known(part) && !(parts.size() > 1 && run_together())) {
        list(part, column + at);
      }
    }
  }
  return out;
}

#endif  // SPELLCHECK_LIST_TESTING_LIST_MODEL_H_
