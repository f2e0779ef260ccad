/*
 * Answers two questions about a field: where its first address begins, and how long a non-ASCII
 * unit is and whether it separates words. SkippingScanner::judge_field asks the first to cut the
 * field there, then the second at bytes of 0x80 and above in what is left. The answers depend on
 * the arguments alone.
 */
#include "spellcheck_list/skipping_scanner.h"

#include "base/utf8.h"
#include "spellcheck_list/separating_code_points.h"

namespace skipping_scanner_internal {

namespace {

bool is_scheme_byte(char c) {
  return is_word_byte(static_cast<unsigned char>(c)) || c == '+' || c == '-' ||
         c == '.';
}

bool is_name_byte(char c) {
  return is_word_byte(static_cast<unsigned char>(c)) || c == '.' || c == '_' ||
         c == '%' || c == '+' || c == '-';
}

// The start of the run of bytes that `in_run` takes which ends at `end`.
template <typename InRun>
std::size_t run_before(std::string_view field, std::size_t end, InRun in_run) {
  std::size_t start = end;
  while (start > 0 && in_run(field[start - 1])) --start;
  return start;
}

bool holds_word_byte(const char* bytes, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (is_word_byte(static_cast<unsigned char>(bytes[i]))) return true;
  }
  return false;
}

bool separates_words(char32_t code_point) {
  for (const CodePointRange& range : kSeparatingCodePoints) {
    // This relies on the ascending order: U+00D0 lies past the first range and below U+00D7, so it
    // is in no range and counts as a letter.
    if (code_point < range.first) return false;
    if (code_point <= range.last) return true;
  }
  return false;
}

}  // namespace

std::size_t address_start(std::string_view field) {
  const std::size_t n = field.size();
  std::size_t start = n;
  for (std::size_t i = 0; i < n; ++i) {
    const char c = field[i];
    std::size_t begins = n;
    if (c == ':') {
      if (i + 2 < n && field[i + 1] == '/' && field[i + 2] == '/') {
        begins = run_before(field, i, is_scheme_byte);
        if (begins == i) begins = n;
      }
    } else if (c == '@') {
      if (i + 1 < n && is_word_byte(static_cast<unsigned char>(field[i + 1]))) {
        begins = run_before(field, i, is_name_byte);
        if (!holds_word_byte(field.data() + begins, i - begins)) begins = n;
      }
    } else if (c == '.') {
      // Testing i == 3 first keeps field[i - 4] from being read with an index that wraps.
      if (i >= 3 && (field[i - 3] | 0x20) == 'w' &&
          (field[i - 2] | 0x20) == 'w' && (field[i - 1] | 0x20) == 'w' &&
          (i == 3 || !is_word_byte(static_cast<unsigned char>(field[i - 4])))) {
        begins = i - 3;
      }
    }
    if (begins < start) start = begins;
  }
  return start;
}

std::size_t utf8_unit(std::string_view field, std::size_t at, bool* separates) {
  char32_t code_point = 0;
  const std::size_t length = utf8_sequence(field, at, &code_point);
  *separates = length != 0 && separates_words(code_point);
  // Never 0, so that judge_field moves past an invalid byte.
  return length != 0 ? length : 1;
}

}  // namespace skipping_scanner_internal
