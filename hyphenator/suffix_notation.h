// The suffix rules in their readable notation, the one source of the rule
// table, and the constexpr code that reads it. The engine derives its
// matching tables from it (suffix_rules.cc); the literal model beside the
// tests derives the rules' byte encoding from it.
#ifndef HYPHENATOR_SUFFIX_NOTATION_H_
#define HYPHENATOR_SUFFIX_NOTATION_H_

#include <array>
#include <cstddef>
#include <string_view>

namespace suffix_notation {

constexpr int kLetters = 26;
// The most letters an ending may have.
constexpr int kMaxEndingLetters = 15;
// The most rules a list may have.
constexpr int kMaxListRules = 128;

inline constexpr std::array<std::string_view, kLetters> kRuleNotation = {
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
  char letters[kMaxEndingLetters] =
      {};  // the whole ending, selecting letter last
  bool marks[kMaxEndingLetters] = {};  // a hyphen before the letter
  int count = 0;                       // letters in the ending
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
    } else if (c >= 'a' && c <= 'z' && rule.count < kMaxEndingLetters) {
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
  for (std::string_view list : kRuleNotation) {
    std::array<ParsedRule, kMaxListRules> rules = {};
    int count = 0;
    bool room = true;
    for_each_rule(list, [&](std::string_view text) {
      if (count == kMaxListRules) {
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

// Number of rules in the list of `letter` (a-z); 0 when it has none.
constexpr int rule_count(char letter) {
  int count = 0;
  for_each_rule(kRuleNotation[static_cast<std::size_t>(letter - 'a')],
                [&](std::string_view) { ++count; });
  return count;
}

constexpr int total_rule_count() {
  int total = 0;
  for (char c = 'a'; c <= 'z'; ++c) total += rule_count(c);
  return total;
}

constexpr int list_count() {
  int count = 0;
  for (char c = 'a'; c <= 'z'; ++c) count += rule_count(c) > 0;
  return count;
}

// The rules of the list of `letter`, parsed, in stored order.
struct ParsedList {
  std::array<ParsedRule, kMaxListRules> rules = {};
  int count = 0;
};

constexpr ParsedList parsed_list(char letter) {
  ParsedList list;
  for_each_rule(kRuleNotation[static_cast<std::size_t>(letter - 'a')],
                [&](std::string_view text) {
                  if (list.count < kMaxListRules) {
                    list.rules[static_cast<std::size_t>(list.count)] =
                        parse_rule(text);
                  }
                  ++list.count;
                });
  return list;
}

static_assert(notation_is_well_formed());
static_assert(no_rule_is_hidden());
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
static_assert(rule_count('b') == 0 && rule_count('j') == 0 &&
              rule_count('q') == 0 && rule_count('u') == 0 &&
              rule_count('v') == 0 && rule_count('w') == 0 &&
              rule_count('x') == 0 && rule_count('z') == 0);

}  // namespace suffix_notation

#endif  // HYPHENATOR_SUFFIX_NOTATION_H_
