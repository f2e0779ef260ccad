#include "suffix_rules.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace {

constexpr int kLetters = 26;
// The longest ending that a header byte can describe.
constexpr int kMaxEnding = kRuleLengthMask;
// A suffix_index entry for a letter with which no ending ends.
constexpr std::int16_t kNoList = -1;

// The rule lists, one string for each selecting letter from a to z ("" for a
// letter with no list), each holding its rules in their stored order, which
// is the order in which they are tried. A rule is written as the whole
// ending that it matches, selecting letter included; a '-' stands before
// each letter that carries a hyphen mark (so "-e" marks the selecting letter
// itself), and "/N", "/S" or "/NS" after the ending set the no-hyphen flag,
// the stop flag or both. encode_table() turns these into the byte encoding.
constexpr std::array<std::string_view, kLetters> kRuleNotation = {
    /* a */
    "-ta -sa -tra -dra -bra -pa -na -ma -pla -la -ka -tha -sha -ga "
    "-da -ca -ba",
    /* b */ "",
    /* c */
    "et-ic al-is-tic s-tic p-tic -lyt-ic ot-ic an-tic n-tic c-tic "
    "at-ic h-nic n-ic m-ic l-lic b-lic -clic l-ic h-ic f-ic d-ic "
    "-bic a-ic -mac i-ac",
    /* d */
    "-word -lord -ford -yard -ward -guard -tard -board -nard -liard "
    "-iard -gard -bard -rod -wood -hood -mond -tend -stand -land "
    "-hand -hold -fold -field -vid -cid -said -maid t-ted t-ed "
    "-dred -cred -bred v-eled al-ed/N -eed/NS ed-ded/S d-ded "
    "ed-ed/S d-ed -duced e-d/N -stead -head",
    /* e */
    "ar-ize an-ize al-ize -ard-ize -selve -knive -lieve -que/N "
    "on-tin-ue -nue -due u-e/N quat-e/N u-ate -state -tate -tor-ate "
    "en-ate -mate -house -close i-ose -wise as-ure -sure/S -fig-ure "
    "-tre/S -store -fore -where -sphere -dre -cre -bre -scope y-one "
    "-stone -phone -gone e-one -enne/S a-rine/S -cline -line "
    "-rou-tine -some -come -time -zle -tle -sle -ple -ville ck-le "
    "-kle -gle -fle -dle -cle -pa-ble fa-ble -ca-ble -stable -able "
    "-ble -dale -male -sale -like g-uag-e/NS -riage er-age m-age "
    "k-age d-age -wife -knife -see -free e-e/NS -wide -tide -side "
    "-quence -flu-ence es-ence/S er-ence i-ence -sance/S er-ance "
    "ar-ance -nance -bal-ance i-ance -jus-tice -stice -piece -place "
    "-e/NS",
    /* f */ "-off -proof -self -rif -lief/S",
    /* g */
    "-log -long t-ting -string r-ring p-ping n-ning m-ming l-ling "
    "-zling -tling s-ling/S r-ling -pling n-kling k-ling -gling "
    "-fling -dling -cling -bling y-thing eeth-ing e-thing g-ging "
    "d-ding b-bing -ing",
    /* h */
    "-mouth -worth -with t-tish e-tish p-pish r-nish n-nish -plish "
    "-guish -glish b-lish g-gish d-dish -ish -graph -bor-ough "
    "-burgh -vich -nah -lah -mi-ah",
    /* i */ "-tri -chi if-i ed-i -ascii -semi",
    /* j */ "",
    /* k */ "-work -mark -book -walk -crack -back",
    /* l */
    "-ful s-well -tell -shell -stall -stal -ball -call v-el u-el "
    "k-el th-el tch-el a-el -qual/NS u-al/S -tal ur-al g-o-nal/S "
    "on-al -nal -tial -sial -tri-al/S ri-al -ni-al -di-al -cial "
    "-gal -meal -real/S c-ti-cal -si-cal -i-cal -cal -bal -no-mi-al",
    /* m */
    "-num o-ri-um i-um/S e-um/S iv-ism -tism i-mism al-ism e-ism/S "
    "a-ism/S -room -dom -ham -a-rithm -rithm",
    /* n */
    "-town -down -turn -spoon -noon -moon al-i-za-tion -i-za-tion "
    "l-i-a-tion -tion s-sion/S -sion n-ion -gion -cion -con -colon "
    "-ton is-on -son -rin -pin -nin -min -lin -kin -stein -tain "
    "ght-en -wom-en -men o-ken k-en -teen -seen -san/S -wom-an -man "
    "-tian -sian e-ian/S -cian ia-n/N -clean -mean e-an/S",
    /* o */ "-mac-ro",
    /* p */ "-group -up -ship -keep",
    /* q */ "",
    /* r */
    "-zarr r-r/N -tor -sor/S -ri-or/S iz-er -cov-er -over -ev-er "
    "-com-put-er us-ter/S ost-er -ac-ter/S -writ-er is-ter/S "
    "es-ter/S as-ter/S -ster ar-ter rt-er m-e-ter/S -wa-ter r-er "
    "op-er -pa-per wn-er s-ner/S on-er rm-er -mer ll-er d-dler "
    "-bler k-er n-ther -fa-ther ei-ther th-er sh-er -pher ch-er "
    "dg-er rd-er ound-er ld-er id-er -duc-er nc-er -er/N -sar "
    "ac-u-lar/S ec-u-lar/S ic-u-lar/S eg-u-lar/S",
    /* s */
    "u-ous/S -tious -gious -cious i-ous/S -geous -ceous e-ous "
    "-us/NS -ness -less -ss/NS p-o-lis/S -is/NS -xes/N -ses/N "
    "sh-es/N ch-es/N -s/N",
    /* t */
    "ion-ist in-ist al-ist l-o-gist ht-est i-est g-gest g-est "
    "d-dest d-est -cast -heart -foot i-ot -front -print -ment "
    "-cient i-ant -wright -bright -flight -weight -shift -craft "
    "dg-et/S -goat -coat -boat -what -cuit",
    /* u */ "",
    /* v */ "",
    /* w */ "",
    /* x */ "",
    /* y */
    "es-ty/S qui-ty/S -ti-ty os-i-ty/S -si-ty in-i-ty ni-ty "
    "fa-bil-i-ty/S -ca-bil-i-ty -pa-bil-i-ty -bil-i-ty i-ty -bury "
    "-to-ry -quary u-ary/S -men-ta-ry ion-ary i-ary n-o-my -ply "
    "g-gly -pa-bly fa-bly -ca-bly -ably -bly -ly -sky g-ra-phy/S "
    "l-o-gy -fy -ney -ley ck-ey -key -body -study eed-y/NS -by -way "
    "-day",
    /* z */ "",
};

// Calls visit(rule) for each blank-separated rule of a list's notation.
template <typename Visit>
constexpr void for_each_rule(std::string_view list, Visit visit) {
  std::size_t start = 0;
  while (start < list.size()) {
    std::size_t end = list.find(' ', start);
    if (end == std::string_view::npos) end = list.size();
    visit(list.substr(start, end - start));
    start = end + 1;
  }
}

// One rule of kRuleNotation, taken apart.
struct ParsedRule {
  char letters[kMaxEnding] = {};  // the whole ending, selecting letter last
  bool marks[kMaxEnding] = {};    // a hyphen before the letter
  int count = 0;                  // letters in the ending
  bool no_hyphen = false;
  bool stop = false;
  bool well_formed = true;
};

constexpr ParsedRule parse_rule(std::string_view text) {
  ParsedRule rule;
  std::size_t slash = text.find('/');
  std::string_view ending = text.substr(0, slash);
  std::string_view flags =
      slash == std::string_view::npos ? "" : text.substr(slash + 1);
  if (flags == "N" || flags == "NS") rule.no_hyphen = true;
  if (flags == "S" || flags == "NS") rule.stop = true;
  if (slash != std::string_view::npos && !rule.no_hyphen && !rule.stop) {
    rule.well_formed = false;
  }
  bool mark = false;
  for (char c : ending) {
    if (c == '-' && !mark) {
      mark = true;
    } else if (c >= 'a' && c <= 'z' && rule.count < kMaxEnding) {
      rule.letters[rule.count] = c;
      rule.marks[rule.count] = mark;
      ++rule.count;
      mark = false;
    } else {
      rule.well_formed = false;
    }
  }
  if (mark || rule.count == 0) rule.well_formed = false;
  return rule;
}

// Every rule parses, ends with its list's letter and carries a mark.
constexpr bool notation_is_well_formed() {
  bool ok = true;
  for (int i = 0; i < kLetters; ++i) {
    for_each_rule(kRuleNotation[i], [&](std::string_view text) {
      ParsedRule rule = parse_rule(text);
      bool marked = false;
      for (int k = 0; k < rule.count; ++k) marked = marked || rule.marks[k];
      if (!rule.well_formed || !marked ||
          rule.letters[rule.count - 1] != 'a' + i) {
        ok = false;
      }
    });
  }
  return ok;
}

constexpr bool ends_with(const ParsedRule& longer, const ParsedRule& shorter) {
  if (shorter.count > longer.count) return false;
  for (int k = 1; k <= shorter.count; ++k) {
    if (longer.letters[longer.count - k] != shorter.letters[shorter.count - k])
      return false;
  }
  return true;
}

// No rule can be hidden by an earlier one of its list: the first rule that
// matches is taken, so an ending that ends with an earlier rule's ending
// would never be reached.
constexpr bool no_rule_is_hidden() {
  constexpr int kMaxRules = 128;
  for (std::string_view list : kRuleNotation) {
    std::array<ParsedRule, kMaxRules> rules = {};
    int count = 0;
    bool room = true;
    for_each_rule(list, [&](std::string_view text) {
      if (count == kMaxRules) {
        room = false;
      } else {
        rules[count++] = parse_rule(text);
      }
    });
    if (!room) return false;
    for (int earlier = 0; earlier < count; ++earlier) {
      for (int later = earlier + 1; later < count; ++later) {
        if (ends_with(rules[later], rules[earlier])) return false;
      }
    }
  }
  return true;
}

// Bytes of all lists: a header and the stored letters per rule (as many
// bytes as the ending has letters) and a zero byte per list.
constexpr std::size_t encoded_size() {
  std::size_t size = 0;
  for (std::string_view list : kRuleNotation) {
    if (list.empty()) continue;
    for_each_rule(list, [&](std::string_view text) {
      size += static_cast<std::size_t>(parse_rule(text).count);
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
    if (kRuleNotation[i].empty()) {
      table.suffix_index[i] = kNoList;
      continue;
    }
    table.suffix_index[i] = static_cast<std::int16_t>(at);
    for_each_rule(kRuleNotation[i], [&](std::string_view text) {
      ParsedRule rule = parse_rule(text);
      int header = rule.count;
      if (rule.stop) header |= kRuleStopFlag;
      if (rule.no_hyphen) header |= kRuleNoHyphenFlag;
      if (rule.marks[rule.count - 1]) header |= kRuleEndMark;
      table.rules[at++] = static_cast<std::uint8_t>(header);
      for (int k = 0; k < rule.count - 1; ++k) {
        table.rules[at++] = static_cast<std::uint8_t>(
            rule.letters[k] | (rule.marks[k] ? kLetterMark : 0));
      }
    });
    table.rules[at++] = 0;
  }
  return table;
}

static_assert(notation_is_well_formed());
static_assert(no_rule_is_hidden());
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
      if (!marked || (kSuffixTable.rules[at] & 0x10) != 0) return false;
      at += length;
    }
  }
  return true;
}

static_assert(total_rule_count() == 500);
static_assert(list_count() == 18);
static_assert(rule_count('a') == 17 && rule_count('c') == 24 &&
              rule_count('d') == 44 && rule_count('e') == 99 &&
              rule_count('f') == 5 && rule_count('g') == 28 &&
              rule_count('h') == 22 && rule_count('i') == 6 &&
              rule_count('k') == 6 && rule_count('l') == 37 &&
              rule_count('m') == 15 && rule_count('n') == 46 &&
              rule_count('o') == 1 && rule_count('p') == 4 &&
              rule_count('r') == 54 && rule_count('s') == 19 &&
              rule_count('t') == 31 && rule_count('y') == 42);
static_assert(rule_count('b') == -1 && rule_count('j') == -1 &&
              rule_count('q') == -1 && rule_count('u') == -1 &&
              rule_count('v') == -1 && rule_count('w') == -1 &&
              rule_count('x') == -1 && rule_count('z') == -1);
static_assert(every_rule_has_a_mark());
static_assert(list_holds('n', {0x04, 0xF4, 0x69, 0x6F}));  // -tion
static_assert(list_holds('s', {0x04, 0xEE, 0x65, 0x73}));  // -ness
static_assert(list_holds('n', {0x09, 0x61, 0x6C, 0xE9, 0xFA, 0x61, 0xF4, 0x69,
                               0x6F}));                      // al-i-za-tion
static_assert(list_holds('e', {0xE1}, /*last_only=*/true));  // -e/NS
static_assert(list_holds('s', {0xC1}, /*last_only=*/true));  // -s/N

// The rules that can match a word, by its last two letters: for each
// selecting letter and each letter before it (or none, index 26), the
// offsets of the rules of that letter's list whose stored letters are none
// or end with that letter, in the list's order. A rule left out cannot
// match, so the first rule of a candidate list that matches is the first
// rule of the whole list that matches, and stripping only tries fewer.
constexpr int kNoLetter = kLetters;

struct CandidateTable {
  // For pair (selecting letter s, letter before p): offsets
  // start[s * 27 + p] to start[s * 27 + p + 1] - 1 of `rules`.
  std::array<std::int16_t, kLetters*(kLetters + 1) + 1> start = {};
  std::array<std::int16_t, 1024> rules = {};
};

constexpr CandidateTable make_candidates() {
  CandidateTable table;
  int at = 0;
  for (int s = 0; s < kLetters; ++s) {
    for (int p = 0; p <= kLetters; ++p) {
      table.start[static_cast<std::size_t>(s * (kLetters + 1) + p)] =
          static_cast<std::int16_t>(at);
      const std::int16_t offset = kSuffixTable.suffix_index[s];
      if (offset == kNoList) continue;
      for (std::size_t r = static_cast<std::size_t>(offset);
           kSuffixTable.rules[r] != 0;
           r += kSuffixTable.rules[r] & kRuleLengthMask) {
        const int n = (kSuffixTable.rules[r] & kRuleLengthMask) - 1;
        const bool fits =
            n == 0 || (p != kNoLetter &&
                       (kSuffixTable.rules[r + static_cast<std::size_t>(n)] &
                        ~kLetterMark) == 'a' + p);
        if (fits) {
          table.rules[static_cast<std::size_t>(at++)] =
              static_cast<std::int16_t>(r);
        }
      }
    }
  }
  table.start[static_cast<std::size_t>(kLetters * (kLetters + 1))] =
      static_cast<std::int16_t>(at);
  return table;
}

constexpr CandidateTable kCandidates = make_candidates();

// The rules as strip_short_suffixes matches them. The eight bytes before
// the stem end e (positions e - 8 to e - 1) are read as one 64-bit number;
// a rule matches when those bytes, under the rule's mask, equal its stored
// letters placed where they must lie.
//
// Only the rules that can match the word's last letters are tried. Letters
// are taken by the low five bits of their bytes (1 to 26 for a lowered
// letter, 0 for the zero byte before the word), so they need no decoding.
// Since no rule is hidden by an earlier one (checked above), the matching
// rules of a list at e all end one another, and the first of them in
// stored order is the longest. So the rules are tried by length: first
// those with two or more stored letters, kept by the last three letters of
// the word (in stored order), then the one fallback of the last two
// letters: the first rule with one stored letter equal to the letter at
// e - 1 or with none, which then matches at once.
constexpr int kShortKeys = 32 * 32;
// The most stored letters that the eight bytes before e hold.
constexpr int kShortStored = 8;

struct ShortRule {
  std::uint64_t letters;  // the stored letters, where they must lie
  std::uint64_t mask;     // 0xFF in each byte that holds one
};

struct ShortAction {
  std::uint16_t marks;  // bit i: a mark on position e - i (bit 0: end mark);
                        // 0 for no rule, since every rule has a mark
  std::uint8_t reach;   // the largest i with a mark
  std::uint8_t flags;   // kRuleStopFlag and kRuleNoHyphenFlag of the header
};

// The shift that brings byte j (from 0, the lowest address) of an 8-byte
// load to the low end of the number.
constexpr int byte_shift(int j) {
  return std::endian::native == std::endian::little ? 8 * j : 8 * (7 - j);
}

constexpr int stored_count_at(std::size_t r) {
  return (kSuffixTable.rules[r] & kRuleLengthMask) - 1;
}

// The stored letter i of the rule at r as a letter's low five bits.
constexpr int stored_code(std::size_t r, int i) {
  return (kSuffixTable.rules[r + 1 + static_cast<std::size_t>(i)] &
          ~kLetterMark) -
         'a' + 1;
}

// Calls visit(offset) for each rule of the list of the letter with the low
// five bits s, in stored order.
template <typename Visit>
constexpr void for_each_list_rule(int s, Visit visit) {
  if (s < 1 || s > kLetters) return;
  const std::int16_t offset = kSuffixTable.suffix_index[s - 1];
  if (offset == kNoList) return;
  for (std::size_t r = static_cast<std::size_t>(offset);
       kSuffixTable.rules[r] != 0;
       r += kSuffixTable.rules[r] & kRuleLengthMask) {
    visit(r);
  }
}

// Whether the rule at r has two or more stored letters, the last equal to
// p and the one before it to pp.
constexpr bool is_long_candidate(std::size_t r, int p, int pp) {
  const int n = stored_count_at(r);
  return n >= 2 && stored_code(r, n - 1) == p && stored_code(r, n - 2) == pp;
}

// Whether the rule at r may be the fallback of the letter p before e.
constexpr bool is_fallback_candidate(std::size_t r, int p) {
  const int n = stored_count_at(r);
  return n == 0 || (n == 1 && stored_code(r, 0) == p);
}

// Pairs (s, p) with at least one rule of two or more stored letters.
constexpr std::size_t long_key_count() {
  std::size_t count = 0;
  for (int s = 1; s <= kLetters; ++s) {
    std::array<bool, 32> seen = {};
    for_each_list_rule(s, [&](std::size_t r) {
      const int n = stored_count_at(r);
      if (n >= 2 && !seen[static_cast<std::size_t>(stored_code(r, n - 1))]) {
        seen[static_cast<std::size_t>(stored_code(r, n - 1))] = true;
        ++count;
      }
    });
  }
  return count;
}

constexpr std::size_t long_rule_count() {
  std::size_t count = 0;
  for (int s = 1; s <= kLetters; ++s) {
    for_each_list_rule(
        s, [&](std::size_t r) { count += stored_count_at(r) >= 2; });
  }
  return count;
}

constexpr bool rules_fit_short_form() {
  for (int s = 1; s <= kLetters; ++s) {
    bool fits = true;
    for_each_list_rule(s, [&](std::size_t r) {
      fits = fits && stored_count_at(r) <= kShortStored;
    });
    if (!fits) return false;
  }
  return true;
}

static_assert(rules_fit_short_form(),
              "every ending must fit the eight bytes before the stem end");

struct ShortRuleTable {
  // For the pair key (s << 5) | p: the block of its rules with two or more
  // stored letters, or -1. Block b holds, for the letter pp at e - 2, the
  // rules long_start[33 * b + pp] to long_start[33 * b + pp + 1] - 1.
  std::array<std::int16_t, kShortKeys> long_block = {};
  std::array<std::uint16_t, 33 * long_key_count()> long_start = {};
  std::array<ShortRule, long_rule_count()> rules = {};
  std::array<ShortAction, long_rule_count()> actions = {};
  // For the pair key: the fallback rule, or marks 0 for none.
  std::array<ShortAction, kShortKeys> fallback = {};
};

constexpr ShortAction action_of(std::size_t r) {
  const std::uint8_t header = kSuffixTable.rules[r];
  const int n = stored_count_at(r);
  ShortAction action = {0, 0, 0};
  if (header & kRuleEndMark) action.marks = 1;
  for (int k = 0; k < n; ++k) {
    // Stored letter k is compared with position e - (n - k).
    if (kSuffixTable.rules[r + 1 + static_cast<std::size_t>(k)] & kLetterMark) {
      action.marks = static_cast<std::uint16_t>(action.marks | (1u << (n - k)));
    }
  }
  for (int i = 0; i <= n; ++i) {
    if (action.marks & (1u << i)) action.reach = static_cast<std::uint8_t>(i);
  }
  action.flags =
      static_cast<std::uint8_t>(header & (kRuleStopFlag | kRuleNoHyphenFlag));
  return action;
}

constexpr ShortRule rule_of(std::size_t r) {
  const int n = stored_count_at(r);
  ShortRule rule = {0, 0};
  for (int k = 0; k < n; ++k) {
    // Stored letter k lies at e - (n - k): byte 8 - (n - k) of the load.
    const int shift = byte_shift(kShortStored - (n - k));
    rule.letters |=
        std::uint64_t{static_cast<std::uint8_t>(
            kSuffixTable.rules[r + 1 + static_cast<std::size_t>(k)] &
            ~kLetterMark)}
        << shift;
    rule.mask |= std::uint64_t{0xFF} << shift;
  }
  return rule;
}

constexpr ShortRuleTable make_short_rules() {
  ShortRuleTable table;
  for (std::int16_t& block : table.long_block) block = -1;
  std::size_t block = 0;
  std::size_t at = 0;
  for (int s = 1; s <= kLetters; ++s) {
    // One pass over the list: the fallbacks, and the rules with two or more
    // stored letters, by their last stored letter p, in stored order.
    std::array<std::array<std::size_t, 128>, 32> by_p = {};
    std::array<std::size_t, 32> count = {};
    std::array<bool, 32> fallback_found = {};
    for_each_list_rule(s, [&](std::size_t r) {
      for (int p = 0; p < 32; ++p) {
        if (!fallback_found[static_cast<std::size_t>(p)] &&
            is_fallback_candidate(r, p)) {
          table.fallback[static_cast<std::size_t>(s << 5 | p)] = action_of(r);
          fallback_found[static_cast<std::size_t>(p)] = true;
        }
      }
      const int n = stored_count_at(r);
      if (n >= 2) {
        const std::size_t p = static_cast<std::size_t>(stored_code(r, n - 1));
        by_p[p][count[p]++] = r;
      }
    });
    for (int p = 0; p < 32; ++p) {
      const std::size_t up = static_cast<std::size_t>(p);
      if (count[up] == 0) continue;
      table.long_block[static_cast<std::size_t>(s << 5 | p)] =
          static_cast<std::int16_t>(block);
      for (int pp = 0; pp < 32; ++pp) {
        table.long_start[33 * block + static_cast<std::size_t>(pp)] =
            static_cast<std::uint16_t>(at);
        for (std::size_t c = 0; c < count[up]; ++c) {
          if (is_long_candidate(by_p[up][c], p, pp)) {
            table.rules[at] = rule_of(by_p[up][c]);
            table.actions[at] = action_of(by_p[up][c]);
            ++at;
          }
        }
      }
      table.long_start[33 * block + 32] = static_cast<std::uint16_t>(at);
      ++block;
    }
  }
  return table;
}

constexpr ShortRuleTable kShortRules = make_short_rules();

char folded(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Whether the stored letters of `rule` fit the word's letters just before
// position e. An ending that would reach before `first` does not fit.
bool rule_matches(SuffixRule rule, std::string_view word, Position first,
                  Position e) {
  const int n = rule.stored_count();
  if (n > e - first) return false;
  for (int i = 1; i <= n; ++i) {
    if (folded(word[e - i]) != rule.stored_letter(n - i)) return false;
  }
  return true;
}

// The first vowel of the word, or nothing when it has none.
std::optional<Position> first_vowel(std::string_view word,
                                    const WordSpan& span) {
  for (Position q = span.first; q <= span.last; ++q) {
    if (is_vowel(static_cast<unsigned char>(word[q]))) return q;
  }
  return std::nullopt;
}

}  // namespace

SuffixRule rule_list(char letter) {
  char c = folded(letter);
  if (c < 'a' || c > 'z') return {nullptr};
  std::int16_t offset = kSuffixTable.suffix_index[c - 'a'];
  if (offset == kNoList) return {nullptr};
  return {kSuffixTable.rules.data() + offset};
}

Position strip_short_suffixes(const ShortWord& word, std::uint64_t& hyphens) {
  const char* w = word.letters();
  // The vowel test asks whether any vowel stands before a mark: whether the
  // first vowel does. Without a vowel it is 64, after every position.
  const Position first_vowel =
      word.vowels != 0 ? std::countr_zero(word.vowels) : 64;
  Position e = word.last;
  while (e >= 0) {
    // Before the first letter stand the pad's zero bytes: key p = 0 has no
    // rules with stored letters, pp = 0 none with two or more.
    const unsigned key = (static_cast<unsigned char>(w[e]) & 31u) << 5 |
                         (static_cast<unsigned char>(w[e - 1]) & 31u);
    const ShortAction* taken = &kShortRules.fallback[key];
    const int block = kShortRules.long_block[key];
    if (block >= 0) {
      const std::size_t at = static_cast<std::size_t>(block) * 33 +
                             (static_cast<unsigned char>(w[e - 2]) & 31u);
      std::size_t k = kShortRules.long_start[at];
      const std::size_t end = kShortRules.long_start[at + 1];
      if (k < end) {
        std::uint64_t before;
        std::memcpy(&before, w + e - kShortStored, sizeof before);
        while (k < end && ((before ^ kShortRules.rules[k].letters) &
                           kShortRules.rules[k].mask) != 0) {
          ++k;
        }
        if (k < end) taken = &kShortRules.actions[k];
      }
    }
    if (taken->marks == 0) return e;
    const ShortAction action = *taken;
    if ((action.flags & kRuleNoHyphenFlag) == 0) {
      for (unsigned marks = action.marks; marks != 0; marks &= marks - 1) {
        const Position p = e - std::countr_zero(marks);
        if (p <= first_vowel) return p - 1;
        hyphens |= std::uint64_t{1} << p;
      }
    }
    e -= action.reach + 1;
    if (action.flags & kRuleStopFlag) return e;
  }
  return e;
}

void strip_suffixes(std::string_view word, WordSpan& span, HyphenList& list) {
  // The vowel test only asks whether any vowel stands before a mark, which
  // is what previous_vowel answers; the word's first vowel answers it for
  // every mark at once, so a long run of consonants is scanned only once.
  // It is looked for when the first mark needs it.
  bool vowel_known = false;
  std::optional<Position> vowel;
  for (;;) {
    const Position e = span.stem_end;
    if (e < span.first) return;
    const int s = folded(word[e]) - 'a';
    if (s < 0 || s >= kLetters) return;
    const int p = e > span.first ? folded(word[e - 1]) - 'a' : kNoLetter;
    const std::size_t pair = static_cast<std::size_t>(
        s * (kLetters + 1) + (p >= 0 && p < kLetters ? p : kNoLetter));
    SuffixRule rule = {nullptr};
    for (int k = kCandidates.start[pair]; k < kCandidates.start[pair + 1];
         ++k) {
      const SuffixRule candidate = {
          kSuffixTable.rules.data() +
          kCandidates.rules[static_cast<std::size_t>(k)]};
      if (rule_matches(candidate, word, span.first, e)) {
        rule = candidate;
        break;
      }
    }
    if (rule.bytes == nullptr) return;
    // Marks from right to left: the end mark belongs to e itself, the mark
    // of the stored letter compared with e - i to e - i.
    const int n = rule.stored_count();
    for (int i = 0; i <= n; ++i) {
      const bool marked = i == 0 ? rule.end_mark() : rule.stored_mark(n - i);
      if (!marked) continue;
      const Position p = e - i;
      span.stem_end = p - 1;
      if (rule.no_hyphen()) continue;
      if (!vowel_known) {
        vowel = first_vowel(word, span);
        vowel_known = true;
      }
      if (!vowel || *vowel >= p) return;
      list.append(static_cast<std::size_t>(p));
    }
    if (rule.stop()) return;
  }
}
