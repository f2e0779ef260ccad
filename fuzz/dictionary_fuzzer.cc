// Fuzz target for the checker's two files, `dict` and `dictdx`: any bytes
// in either. The input is the contents of `dict`, optionally followed by
// the separator line below and the contents of `dictdx`; without the
// separator there is no `dictdx`, and the first run builds it.
//
// Each input makes two runs in a scratch directory, through the real
// load_index: one with a table of 12 slots and every third word sampled,
// then one with the spellcheck table, which loads the index file that the
// first run left (built or given). Each run looks up the words it finds in
// `dict` and a few fixed ones, every one twice. Checked on the way:
// - the driver's fast lookup gives the same answers as the plain
//   check_word and leaves the same words in the table;
// - a run answers a repeated word as it did the first time;
// - a built index file has exactly one line "word offset" for every
//   sampled word, and the build message once for every one the table
//   refused; a given one is left as it was;
// - when `dict` is sorted in the checker's order and the index was built
//   from it, both runs answer exactly whether the word is in `dict` (the
//   second run only when the index file reads back as it was written).
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "checker_state.h"
#include "dict_stream.h"
#include "dictionary_files.h"
#include "fast_lookup.h"
#include "fuzz_io.h"
#include "word_table.h"

namespace {

constexpr std::string_view kSeparator = "\n==dictdx==\n";
constexpr CheckerConfig kSmallConfig{12, 3};
constexpr CheckerConfig kLargeConfig{10000, 5};
constexpr char kBuildRefused[] =
    "dictionary index too large or run out of memeory !!\n";
constexpr char kLoadRefused[] =
    "dictinary index too long or run out of memory !!\n";

bool is_space(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z');
}

unsigned char fold(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

// The checker's word order, written out plainly.
int order(std::string_view a, std::string_view b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

struct DictWord {
  std::string word;      // up to a zero byte, as stored and compared
  std::uint64_t offset;  // in front of the white space before the token
};

std::vector<DictWord> dict_words(std::string_view dict) {
  std::vector<DictWord> words;
  std::size_t pos = 0;
  for (;;) {
    const std::size_t offset = pos;
    while (pos < dict.size() && is_space(dict[pos])) ++pos;
    if (pos == dict.size()) return words;
    const std::size_t start = pos;
    while (pos < dict.size() && !is_space(dict[pos])) ++pos;
    std::string word(dict.substr(start, pos - start));
    word.resize(word.find('\0') == std::string::npos ? word.size()
                                                     : word.find('\0'));
    words.push_back({word, offset});
  }
}

std::string hex(std::uint64_t value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%llx",
                static_cast<unsigned long long>(value));
  return buf;
}

// The words to look up: 1 to 29 letters and digits each.
std::vector<std::string> lookups(const std::vector<DictWord>& words) {
  std::vector<std::string> result = {"a", "zzzz", "0", "Z9", "and"};
  for (const DictWord& w : words) {
    for (std::size_t i = 0; i < w.word.size() && result.size() < 40;) {
      std::size_t end = i;
      while (end < w.word.size() && is_alnum(w.word[end])) ++end;
      if (end > i && end - i <= 29) {
        std::string word = w.word.substr(i, end - i);
        result.push_back(word);
        // The same word in other capitals is the same word.
        for (char& c : word) {
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        }
        result.push_back(word);
      }
      i = end > i ? end : i + 1;
    }
  }
  return result;
}

// Looks every word up twice, through the driver's fast lookup and through
// the plain check_word. The fast one works on a run's table as load_index
// fills it, the plain one on a table of its own with the same index
// entries; both must give the same answers and leave the same slots.
// Returns the first answers.
std::vector<int> answers(const CheckerConfig& config,
                         const std::vector<std::string>& words,
                         std::string* messages) {
  MemoryStream out;
  Checker fast(config, out.file());
  {
    InDirectory in(scratch_directory());
    load_index(fast);
  }
  *messages = out.contents();
  WordTable plain_table(config.capacity);
  DictStream plain_dict;
  plain_dict.assign(std::string(fast.dict_stream.bytes()));
  for (int slot = 0; slot < fast.table.index_count; ++slot) {
    const WordEntry& e = fast.table.entries[static_cast<std::size_t>(slot)];
    if (add_index_entry(plain_table, e.word, e.offset) != 1) {
      fuzz_fail("copying the index");
    }
  }
  std::vector<int> result;
  for (int round = 0; round < 2; ++round) {
    for (std::size_t i = 0; i < words.size(); ++i) {
      const int a =
          check_word(fast.table, fast.dict_stream, fast.fast, words[i]);
      const int b = check_word(plain_table, plain_dict, words[i]);
      if (a != b) {
        std::fprintf(stderr, "word \"%s\": fast %d, plain %d\n",
                     words[i].c_str(), a, b);
        fuzz_fail("the fast lookup answered otherwise than the plain one");
      }
      if (a != 1 && a != -1) fuzz_fail("an answer other than 1 or -1");
      if (round == 0) {
        result.push_back(a);
      } else if (a != result[i]) {
        fuzz_fail("a repeated lookup answered otherwise");
      }
    }
  }
  if (fast.table.entry_count != plain_table.entry_count ||
      fast.table.index_count != plain_table.index_count) {
    fuzz_fail("the fast lookup changed the table otherwise");
  }
  for (int slot = 0; slot < fast.table.entry_count; ++slot) {
    const std::size_t i = static_cast<std::size_t>(slot);
    if (std::string_view(fast.table.entries[i].word) !=
        std::string_view(plain_table.entries[i].word)) {
      fuzz_fail("the fast lookup recorded another word");
    }
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t cut = input.find(kSeparator);
  const bool given = cut != std::string_view::npos;
  const std::string_view dict = input.substr(0, cut);
  const std::string_view dictdx =
      given ? input.substr(cut + kSeparator.size()) : std::string_view();

  const std::string& dir = scratch_directory();
  write_file(dir + "/dict", dict);
  if (given) {
    write_file(dir + "/dictdx", dictdx);
  } else {
    unlink((dir + "/dictdx").c_str());
  }

  const std::vector<DictWord> words = dict_words(dict);
  const std::vector<std::string> queries = lookups(words);
  bool sorted = true;
  for (std::size_t i = 1; i < words.size(); ++i) {
    sorted &= order(words[i - 1].word, words[i].word) <= 0;
  }

  std::string messages;
  const std::vector<int> small_answers =
      answers(kSmallConfig, queries, &messages);
  const std::string index = read_file(dir + "/dictdx");
  if (given) {
    if (index != dictdx) fuzz_fail("a given index file was changed");
    if (!messages.empty() && messages != kLoadRefused) {
      fuzz_fail("messages of a load");
    }
  } else {
    std::string expected_index;
    std::string expected_messages;
    int sampled = 0;
    for (std::size_t i = 0; i < words.size(); i += 3) {
      expected_index += words[i].word + " " + hex(words[i].offset) + "\n";
      if (++sampled > kSmallConfig.capacity) expected_messages += kBuildRefused;
    }
    if (index != expected_index) fuzz_fail("the built index file");
    if (messages != expected_messages) fuzz_fail("messages of a build");
  }
  // The second run loads the index file that the first one left.
  const std::vector<int> large_answers =
      answers(kLargeConfig, queries, &messages);
  if (read_file(dir + "/dictdx") != index) fuzz_fail("an index was changed");

  // A token that begins with a zero byte is an empty word; its index line
  // holds no word, so the next run reads that line otherwise. Only an index
  // without such a line reads back as it was written.
  bool reads_back = true;
  for (std::size_t i = 0; i < words.size(); i += 3) {
    reads_back &= !words[i].word.empty();
  }
  if (!given && sorted) {
    for (std::size_t i = 0; i < queries.size(); ++i) {
      bool in_dict = false;
      for (const DictWord& w : words) in_dict |= order(w.word, queries[i]) == 0;
      const int expected = in_dict ? 1 : -1;
      if (small_answers[i] != expected ||
          (reads_back && large_answers[i] != expected)) {
        std::fprintf(stderr, "word \"%s\": expected %d, answers %d and %d\n",
                     queries[i].c_str(), expected, small_answers[i],
                     large_answers[i]);
        fuzz_fail("a lookup in a sorted dictionary");
      }
    }
  }
  return 0;
}
