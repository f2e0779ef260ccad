/*
 * Encodes the suffix rules and pair scores into byte tables at compile time, then finds the
 * hyphens of a token by walking those tables one byte at a time. find_hyphens runs the two stages
 * in a fixed order over one shared WordSpan and HyphenList: strip_suffixes takes endings off the
 * right, moving stem_end leftwards, and split_stem cuts what remains between its vowels. Both
 * append from right to left, so the list is closed and sorted before it is read. Whole texts enter
 * through hyphenate_text, which cuts them into tokens and has hyphenate_token write a line for
 * each.
 */
#include "hyphenator/testing/literal_hyphenator.h"

#include <algorithm>
#include <initializer_list>

#include "hyphenator/pair_grids.h"
#include "hyphenator/suffix_notation.h"

namespace literal {
namespace {

constexpr int kLetters = 26;
// A suffix_index entry for a letter with which no ending ends.
constexpr std::int16_t kNoList = -1;
// The fewest letters of a word that is hyphenated, less one.
constexpr Position kMinWordSpan = 4;
// The best cut of a vowel pair is recorded only when it scores more.
constexpr int kCutThreshold = 160;

// The rule lists encoded from their readable notation.
// Bytes of all lists: a header and the stored letters per rule (as many
// bytes as the ending has letters) and a zero byte per list.
constexpr std::size_t encoded_size() {
  std::size_t size = 0;
  for (std::string_view list : suffix_notation::kRuleNotation) {
    // A letter without endings takes no bytes, not even a closing zero. encode_table skips the
    // same lists, and the two must agree, because this size is the length of the array filled
    // there.
    if (list.empty()) continue;
    suffix_notation::for_each_rule(list, [&](std::string_view text) {
      size += static_cast<std::size_t>(suffix_notation::parse_rule(text).count);
    });
    ++size;
  }
  return size;
}

struct SuffixTable {
  // The rule lists, back to back.
  std::array<std::uint8_t, encoded_size()> rules = {};
  // suffix_index: for each letter a-z, the offset of its list in `rules`,
  // or kNoList.
  std::array<std::int16_t, kLetters> suffix_index = {};
};

constexpr SuffixTable encode_table() {
  SuffixTable table;
  std::size_t at = 0;
  for (int i = 0; i < kLetters; ++i) {
    if (suffix_notation::kRuleNotation[static_cast<std::size_t>(i)].empty()) {
      table.suffix_index[i] = kNoList;
      continue;
    }
    table.suffix_index[i] = static_cast<std::int16_t>(at);
    suffix_notation::for_each_rule(
        suffix_notation::kRuleNotation[static_cast<std::size_t>(i)],
        [&](std::string_view text) {
          suffix_notation::ParsedRule rule = suffix_notation::parse_rule(text);
          int header = rule.count;
          if (rule.stop) header |= kRuleStopFlag;
          if (rule.no_hyphen) header |= kRuleNoHyphenFlag;
          // The ending's last letter is not stored, so its mark has no letter byte to sit in and
          // goes into the header.
          if (rule.marks[rule.count - 1]) header |= kRuleEndMark;
          table.rules[at++] = static_cast<std::uint8_t>(header);
          for (int k = 0; k < rule.count - 1; ++k) {
            // A lower-case letter leaves bit 7 free for its mark: a marked t, 0x74, becomes 0xF4.
            table.rules[at++] = static_cast<std::uint8_t>(
                rule.letters[k] | (rule.marks[k] ? kLetterMark : 0));
          }
        });
    table.rules[at++] = 0;
  }
  return table;
}

static_assert(encoded_size() <= 0x7FFF, "offsets must fit suffix_index");

constexpr SuffixTable kSuffixTable = encode_table();

// Checks on the encoded bytes themselves.

constexpr int list_count() {
  int count = 0;
  for (std::int16_t offset : kSuffixTable.suffix_index) {
    if (offset != kNoList) ++count;
  }
  return count;
}

// Number of rules in the list of `letter`; -1 when it has no list.
constexpr int rule_count(char letter) {
  std::int16_t offset = kSuffixTable.suffix_index[letter - 'a'];
  if (offset == kNoList) return -1;
  int count = 0;
  for (std::size_t at = static_cast<std::size_t>(offset);
       kSuffixTable.rules[at] != 0;
       at += kSuffixTable.rules[at] & kRuleLengthMask) {
    ++count;
  }
  return count;
}

constexpr int total_rule_count() {
  int total = 0;
  for (char c = 'a'; c <= 'z'; ++c) {
    if (rule_count(c) > 0) total += rule_count(c);
  }
  return total;
}

// Whether some rule in the list of `letter` is encoded as exactly `bytes`.
// With `last_only`, only the list's last rule is looked at.
constexpr bool list_holds(char letter, std::initializer_list<int> bytes,
                          bool last_only = false) {
  std::int16_t offset = kSuffixTable.suffix_index[letter - 'a'];
  if (offset == kNoList) return false;
  bool found = false;
  for (std::size_t at = static_cast<std::size_t>(offset);
       kSuffixTable.rules[at] != 0;) {
    std::size_t length = kSuffixTable.rules[at] & kRuleLengthMask;
    bool same = length == bytes.size();
    std::size_t k = at;
    for (int byte : bytes) {
      // Bytes are read only while `same` holds, so a rule of another length is passed over without
      // reading past its end.
      if (same && kSuffixTable.rules[k++] != byte) same = false;
    }
    at += length;
    bool last = kSuffixTable.rules[at] == 0;
    if (same && (!last_only || last)) found = true;
  }
  return found;
}

constexpr bool every_rule_has_a_mark() {
  for (std::int16_t offset : kSuffixTable.suffix_index) {
    if (offset == kNoList) continue;
    std::size_t at = static_cast<std::size_t>(offset);
    while (kSuffixTable.rules[at] != 0) {
      std::size_t length = kSuffixTable.rules[at] & kRuleLengthMask;
      bool marked = (kSuffixTable.rules[at] & kRuleEndMark) != 0;
      for (std::size_t k = 1; k < length; ++k) {
        marked = marked || (kSuffixTable.rules[at + k] & kLetterMark) != 0;
      }
      // The bit 4 test also rejects an ending of 16 letters: its length bits would be 0, which the
      // rule walk takes for the end of the list.
      if (!marked || (kSuffixTable.rules[at] & kRuleZeroBit) != 0) return false;
      at += length;
    }
  }
  return true;
}

static_assert(total_rule_count() == 500);
static_assert(list_count() == 18);
static_assert(rule_count('e') == 99 && rule_count('b') == -1);
static_assert(every_rule_has_a_mark());
static_assert(list_holds('n', {0x04, 0xF4, 0x69, 0x6F}));  // -tion
static_assert(list_holds('s', {0x04, 0xEE, 0x65, 0x73}));  // -ness
static_assert(list_holds('n', {0x09, 0x61, 0x6C, 0xE9, 0xFA, 0x61, 0xF4, 0x69,
                               0x6F}));                      // al-i-za-tion
// A rule of one byte has no stored letters and so matches every stem that ends with its letter. It
// has to come last, or the rules after it could never be reached.
static_assert(list_holds('e', {0xE1}, /*last_only=*/true));  // -e/NS
static_assert(list_holds('s', {0xC1}, /*last_only=*/true));  // -s/N

// The packed PairTables, from the readable grids.
template <int Rows>
constexpr std::array<std::uint8_t, Rows * kPairRowBytes> pack_grid(
    std::string_view grid) {
  std::array<std::uint8_t, Rows* kPairRowBytes> table = {};
  pair_grids::for_each_score(grid, [&](int row, int column, int score) {
    // Two neighbouring columns share a byte, so the score is OR-ed in to keep the other half.
    // Scores must fit in four bits.
    const auto byte =
        static_cast<std::size_t>(row * kPairRowBytes + column / 2);
    table[byte] = static_cast<std::uint8_t>(
        table[byte] | (column % 2 == 0 ? score << 4 : score));
  });
  return table;
}

char folded(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

}  // namespace

// The extern declarations in the header give these constants external linkage; constexpr alone
// would keep them local to this file.
constexpr PairRow word_start_row = pack_grid<1>(pair_grids::kWordStartGrid);
constexpr PairTable second_letter_pairs =
    pack_grid<26>(pair_grids::kSecondLetterGrid);
constexpr PairTable before_split_pairs =
    pack_grid<26>(pair_grids::kBeforeSplitGrid);
constexpr PairTable across_split_pairs =
    pack_grid<26>(pair_grids::kAcrossSplitGrid);
constexpr PairTable after_split_pairs =
    pack_grid<26>(pair_grids::kAfterSplitGrid);

static_assert(word_start_row.size() + 4 * second_letter_pairs.size() ==
              13 + 4 * 338);
// Packing: the first bytes of the a row of across_split_pairs (1 A 6 6 2 2)
// and its last byte (y = 2, z = 9).
static_assert(across_split_pairs[0] == 0x1A && across_split_pairs[1] == 0x66 &&
              across_split_pairs[2] == 0x22 && across_split_pairs[12] == 0x29);
static_assert(word_start_row[0] == 0x30 && word_start_row[12] == 0x20);

bool is_letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool is_white_space(unsigned char c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

bool is_vowel(unsigned char c) {
  const char f = folded(static_cast<char>(c));
  return f == 'a' || f == 'e' || f == 'i' || f == 'o' || f == 'u' || f == 'y';
}

void HyphenList::reset() {
  // The single 0 makes an empty list already terminated, which the early returns of find_hyphens
  // rely on.
  entries.assign(1, 0);
  cursor = 0;
}

void HyphenList::append(std::size_t position) {
  // The first append after reset overwrites the terminator, so the list has none again until
  // close() is called.
  if (cursor < entries.size()) {
    entries[cursor] = position;
  } else {
    entries.push_back(position);
  }
  ++cursor;
}

void HyphenList::close() { append(0); }

void HyphenList::sort() {
  // REQUIRES close() first, so that the last used entry is the terminator. Sorting it along with
  // the positions would bring the 0 to the front and make the list look empty.
  const std::size_t end = cursor - 1;  // the terminator
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (std::size_t i = 1; i < end; ++i) {
      if (entries[i] < entries[i - 1]) {
        std::swap(entries[i], entries[i - 1]);
        swapped = true;
      }
    }
  }
}

std::span<const std::size_t> HyphenList::positions() const {
  // A 0 can serve as the end because it is never a position: each recorded hyphen has a vowel
  // somewhere before it.
  auto terminator = std::find(entries.begin(), entries.end(), 0);
  return {entries.data(),
          static_cast<std::size_t>(terminator - entries.begin())};
}

std::vector<std::size_t> HyphenList::appended() const {
  return {entries.begin(),
          entries.begin() + static_cast<std::ptrdiff_t>(cursor)};
}

std::optional<Position> previous_vowel(std::string_view token,
                                       const WordSpan& span, Position p) {
  // The search excludes p itself, and q drops to span.first - 1 when nothing is found, so Position
  // has to be signed.
  for (Position q = p - 1; q >= span.first; --q) {
    if (is_vowel(
            static_cast<unsigned char>(token[static_cast<std::size_t>(q)]))) {
      return q;
    }
  }
  return std::nullopt;
}

SuffixRule rule_list(char letter) {
  const char c = folded(letter);
  if (c < 'a' || c > 'z') return {nullptr};
  const std::int16_t offset =
      kSuffixTable.suffix_index[static_cast<std::size_t>(c - 'a')];
  if (offset == kNoList) return {nullptr};
  return {kSuffixTable.rules.data() + offset};
}

void strip_suffixes(std::string_view token, WordSpan& span, HyphenList& list) {
  for (;;) {
    const Position e = span.stem_end;
    if (e < span.first) return;
    SuffixRule rule = rule_list(token[static_cast<std::size_t>(e)]);
    if (rule.bytes == nullptr) return;
    // The first match wins, so the stored order matters: permitted meets t-ted, which records 6,
    // before t-ed, which would record 7.
    for (; rule.length() != 0; rule = rule.next()) {
      const int n = rule.stored_count();
      // The ending needs n + 1 letters between span.first and e. With table, e is 4, so an ending
      // of six letters is skipped.
      if (n > e - span.first) continue;
      bool match = true;
      for (int i = 1; i <= n && match; ++i) {
        match = folded(token[static_cast<std::size_t>(e - i)]) ==
                rule.stored_letter(n - i);
      }
      if (match) break;
    }
    if (rule.length() == 0) return;
    // Marks from right to left: the end mark belongs to e itself, the mark
    // of the stored letter compared with e - i to e - i.
    const int n = rule.stored_count();
    // For nationalization, e is 14 and al-i-za-tion has n = 8. Its marks lie at i = 3, 5 and 6,
    // which records 11, 9 and 8 and leaves stem_end at 7. Letters left of the leftmost mark are
    // only context and stay in the stem.
    for (int i = 0; i <= n; ++i) {
      const bool marked = i == 0 ? rule.end_mark() : rule.stored_mark(n - i);
      if (!marked) continue;
      const Position p = e - i;
      // The stem end moves before the vowel check, so a failed mark still shortens the stem:
      // computer fails at 0 and leaves stem_end at -1.
      span.stem_end = p - 1;
      if (rule.no_hyphen()) continue;
      if (!previous_vowel(token, span, p)) return;
      list.append(static_cast<std::size_t>(p));
    }
    if (rule.stop()) return;
  }
}

int pair_score(char first, char second, std::span<const std::uint8_t> table) {
  const int row = folded(first) - 'a';
  const int column = folded(second) - 'a';
  // In across_split_pairs the first byte is 0x1A, so the pair (a, a) scores 1 and (a, b) scores
  // 10. Both characters must be letters, or the index leaves the table.
  const std::uint8_t byte =
      table[static_cast<std::size_t>(row * kPairRowBytes + column / 2)];
  return column % 2 == 0 ? byte >> 4 : byte & 0x0F;
}

void split_stem(std::string_view token, WordSpan& span, HyphenList& list) {
  const Position first = span.first;
  const Position last = span.last;
  auto letter = [&](Position k) { return token[static_cast<std::size_t>(k)]; };
  for (;;) {
    // previous_vowel excludes its bound, hence the + 1: a vowel at stem_end itself counts.
    const std::optional<Position> q =
        previous_vowel(token, span, span.stem_end + 1);
    if (!q) return;
    span.stem_end = *q;
    const std::optional<Position> p = previous_vowel(token, span, *q);
    if (!p) return;
    int best = 0;
    Position chosen = 0;
    // k is the last letter before a possible hyphen. Stopping below last - 1 keeps letter(k + 2)
    // inside the word and leaves at least two letters after the hyphen. That letter may belong to
    // an ending already stripped.
    for (Position k = *p; k < *q && k < last - 1; ++k) {
      int left;
      if (k == first) {
        // word_start_row has a single row, and 'a' selects row 0.
        left = pair_score('a', letter(k), word_start_row);
      } else if (k == first + 1) {
        left = pair_score(letter(k - 1), letter(k), second_letter_pairs);
      } else {
        left = pair_score(letter(k - 1), letter(k), before_split_pairs);
      }
      const int across =
          pair_score(letter(k), letter(k + 1), across_split_pairs);
      const int right =
          pair_score(letter(k + 1), letter(k + 2), after_split_pairs);
      // A zero in any of the three scores rules the cut out, since only a product above best,
      // which starts at 0, is taken. On a tie the leftmost cut stays.
      const int score = left * across * right;
      if (score > best) {
        best = score;
        chosen = k + 1;
      }
    }
    // The left vowel of this pair becomes the right vowel of the next, so no gap between vowels is
    // skipped. This happens whether or not a hyphen is recorded.
    span.stem_end = *p;
    // Scores of 4, 5 and 8 give 160 and record nothing; 3, 6 and 9 give 162 and do.
    if (best > kCutThreshold) list.append(static_cast<std::size_t>(chosen));
  }
}

void find_hyphens(std::string_view token, WordSpan& span, HyphenList& list) {
  list.reset();
  if (token.empty() || !is_letter(static_cast<unsigned char>(token[0]))) {
    return;
  }
  std::size_t run = 1;
  while (run < token.size() &&
         is_letter(static_cast<unsigned char>(token[run]))) {
    ++run;
  }
  span.first = 0;
  span.last = static_cast<Position>(run) - 1;
  span.stem_end = span.last;
  if (run < token.size()) return;  // a non-letter follows the letters
  // The difference is 4 for a word of five letters, the shortest that goes on to the stages.
  if (span.last - span.first < kMinWordSpan) return;
  strip_suffixes(token, span, list);
  split_stem(token, span, list);
  list.close();
  if (list.entries[0] == 0) return;
  // The stages append in descending order, while hyphenate_token needs ascending: hopelessness
  // arrives as 8, 4 and leaves as 4, 8.
  list.sort();
}

bool next_token(std::string_view line, std::size_t& scan,
                std::string_view& token) {
  while (scan < line.size() &&
         is_white_space(static_cast<unsigned char>(line[scan]))) {
    ++scan;
  }
  if (scan >= line.size()) return false;
  const std::size_t start = scan;
  while (scan < line.size() &&
         !is_white_space(static_cast<unsigned char>(line[scan]))) {
    ++scan;
  }
  token = line.substr(start, scan - start);
  return true;
}

std::string hyphenate_token(std::string_view token) {
  WordSpan span;
  HyphenList list;
  find_hyphens(token, span, list);
  const std::span<const std::size_t> hyphens = list.positions();
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    out += folded(token[i]);
    // A position is the index of the letter after the hyphen, so the '-' follows byte i when the
    // position is i + 1. With 4 and 8, hopelessness becomes hope-less-ness. `next` only moves
    // forward, which is why the list must be sorted.
    if (next < hyphens.size() && hyphens[next] == i + 1) {
      out += '-';
      ++next;
    }
  }
  out += '\n';
  return out;
}

// The tokens are views into `input`, whose bytes must outlive them.
std::vector<std::string_view> tokens_of(std::string_view input) {
  std::vector<std::string_view> tokens;
  while (!input.empty()) {
    const std::size_t feed = input.find('\n');
    std::string_view line = input.substr(0, feed);
    input = feed == std::string_view::npos ? std::string_view()
                                           : input.substr(feed + 1);
    // A zero byte drops only the rest of its own line; reading resumes after the line feed,
    // because `input` has already been advanced.
    line = line.substr(0, line.find('\0'));
    std::size_t scan = 0;
    std::string_view token;
    while (next_token(line, scan, token)) tokens.push_back(token);
  }
  return tokens;
}

std::string hyphenate_text(std::string_view input) {
  std::string out;
  for (std::string_view token : tokens_of(input)) out += hyphenate_token(token);
  return out;
}

}  // namespace literal
