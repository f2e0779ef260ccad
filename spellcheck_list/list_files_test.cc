#include "spellcheck_list/list_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "checker/word_table.h"
#include "tests/support/test_files.h"

using testing_support::MemoryStream;
using testing_support::TempDir;

namespace {

// Knows the words of a small set, in any capitals, and counts the calls.
class SetLookup : public WordLookup {
 public:
  explicit SetLookup(std::vector<std::string> known) : known_(known) {}
  int check_word(const FoldedWord& folded) override {
    const std::string_view word = folded.original;
    // Counted before the search, so misses count as well as hits.
    ++calls;
    for (const std::string& k : known_) {
      if (compare_words(k, word) == 0) return 1;
    }
    return -1;
  }
  int calls = 0;

 private:
  std::vector<std::string> known_;
};

struct Listed {
  std::string out;
  std::string err;
  int status;
};

Listed list(const std::vector<std::string>& files, bool words, bool unique,
            WordLookup& lookup, const AcceptedWords* accepted = nullptr) {
  std::vector<const char*> names;
  // The pointers borrow from the strings in `files`, which the caller keeps alive throughout the
  // run.
  for (const std::string& f : files) names.push_back(f.c_str());
  ListOptions options;
  options.words = words;
  options.unique = unique;
  options.files = names.data();
  options.file_count = static_cast<int>(names.size());
  MemoryStream out;
  MemoryStream err;
  Listed result;
  result.status = list_unknown_words(options, lookup, fileno(out.file()),
                                     err.file(), accepted);
  result.out = out.contents();
  result.err = err.contents();
  return result;
}

TEST(ListDriverTest, FormatsAndStatuses) {
  const TempDir files;
  const std::string a = files.add("a", "The cat sat\nteh Teh dog teh\n");
  const std::string b = files.add("b", "cat\n\tbird Teh\n");
  const std::string clean = files.add("clean", "the cat, THE CAT.\n");
  const std::string empty = files.add("empty", "");
  struct Case {
    std::vector<std::string> files;
    bool words;
    bool unique;
    std::string out;
    int status;
  };
  const Case cases[] = {
      {{a},
       false,
       false,
       a + ":1:9: sat\n" + a + ":2:1: teh\n" + a + ":2:5: Teh\n" + a +
           ":2:13: teh\n",
       1},
      {{a}, true, false, "sat\nteh\nTeh\nteh\n", 1},
      {{a}, false, true, a + ":1:9: sat\n" + a + ":2:1: teh\n", 1},
      {{a}, true, true, "sat\nteh\n", 1},
      // The unique words are those of the whole run, not of each file; a
      // tab takes the column to 9.
      {{a, b},
       false,
       true,
       a + ":1:9: sat\n" + a + ":2:1: teh\n" + b + ":2:9: bird\n",
       1},
      {{a, b}, true, false, "sat\nteh\nTeh\nteh\nbird\nTeh\n", 1},
      {{clean}, false, false, "", 0},
      {{clean, empty}, true, true, "", 0},
  };
  for (const Case& c : cases) {
    SetLookup lookup({"the", "cat", "dog"});
    const Listed r = list(c.files, c.words, c.unique, lookup);
    EXPECT_EQ(c.out, r.out) << c.files[0] << " " << c.words << c.unique;
    EXPECT_EQ("", r.err);
    EXPECT_EQ(c.status, r.status);
  }
}

TEST(ListDriverTest, AcceptedWordsAreKnownAfterTheDictionary) {
  const TempDir files;
  const std::string a = files.add("a", "The cat sat\nteh Teh dog TEH\n");
  AcceptedWords accepted;
  struct Step {
    const char* add;  // accepted before the run; nullptr: nothing more
    std::string out;
    int status;
  };
  const Step steps[] = {
      {nullptr, "sat\nteh\nTeh\nTEH\n", 1},
      // A spelling with a capital accepts itself and the capitals.
      {"Teh", "sat\nteh\n", 1},
      // A word added while the program runs counts for the next lookups;
      // in lower case it accepts every case but a mix.
      {"teh", "sat\n", 1},
      {"sat", "", 0},
  };
  for (const Step& s : steps) {
    if (s.add != nullptr) {
      ASSERT_EQ(AcceptedWords::kAdded, accepted.add(s.add));
    }
    SetLookup lookup({"the", "cat", "dog"});
    const Listed r = list({a}, true, false, lookup, &accepted);
    EXPECT_EQ(s.out, r.out) << (s.add != nullptr ? s.add : "");
    EXPECT_EQ(s.status, r.status);
    // The dictionary is asked first, for every word.
    EXPECT_EQ(7, lookup.calls);
  }
}

TEST(ListDriverTest, LongWordsAreUnknownWholeWithoutALookup) {
  const TempDir files;
  const std::string w29(29, 'k');
  const std::string w30(30, 'k');
  const std::string huge(300000, 'q');
  const std::string path = files.add(
      "long", w29 + " " + w30 + "\n" + huge + " " + huge + "\n" + w30 + "\n");
  SetLookup lookup({w29});
  Listed r = list({path}, false, false, lookup);
  EXPECT_EQ(path + ":1:31: " + w30 + "\n" + path + ":2:1: " + huge + "\n" +
                path + ":2:300002: " + huge + "\n" + path + ":3:1: " + w30 +
                "\n",
            r.out);
  EXPECT_EQ(1, lookup.calls);
  EXPECT_EQ(1, r.status);
  // With --unique each once, compared whole, capitals folded.
  const std::string other =
      files.add("other", std::string(300000, 'Q') + "\n" + huge + "q\n");
  r = list({path, other}, true, true, lookup);
  EXPECT_EQ(w30 + "\n" + huge + "\n" + huge + "q\n", r.out);
}

// Hands a text over in reads of the sizes given, cycling through them.
struct PiecedInput {
  std::string text;
  std::vector<std::size_t> sizes;
  std::size_t pos = 0;
  std::size_t next = 0;
  // Gives the least of the planned size, the room in the buffer and the bytes left, so it returns
  // 0 once the text is used up. `sizes` must not be empty, because the index is taken modulo its
  // length, and a size of 0 would look like the end of the text.
  static long read(void* context, unsigned char* buffer, std::size_t size) {
    auto* in = static_cast<PiecedInput*>(context);
    std::size_t n = in->sizes[in->next++ % in->sizes.size()];
    n = std::min({n, size, in->text.size() - in->pos});
    std::memcpy(buffer, in->text.data() + in->pos, n);
    in->pos += n;
    return static_cast<long>(n);
  }
};

// The sizes aim at particular places: the q's end at byte 44, so a read of 44 stops right after
// them and one of 45 takes the space too, while {4, 40} makes the q's a read of their own.
TEST(ListDriverTest, WordsAcrossReadsOfAnySize) {
  // Words of every length meet the end of a read at every place: a read
  // may end inside a word, right after it, or give the word's last byte
  // alone; the list stays that of the whole text.
  const std::string text = "teh " + std::string(40, 'q') + " " +
                           std::string(29, 'k') + "\nab " +
                           std::string(31, 'Q') + "\n" + std::string(40, 'q');
  SetLookup lookup({"ab"});
  for (const bool unique : {false, true}) {
    ListOptions options;
    options.unique = unique;
    std::string whole;
    for (const std::vector<std::size_t>& sizes :
         std::vector<std::vector<std::size_t>>{
             {text.size()}, {1}, {2}, {3}, {44}, {45}, {4, 40}, {5, 1, 30}}) {
      PiecedInput input{text, sizes};
      MemoryStream out;
      MemoryStream err;
      const int status = list_text(options, lookup, PiecedInput::read, &input,
                                   "t", fileno(out.file()), err.file());
      EXPECT_EQ(1, status);
      EXPECT_EQ("", err.contents());
      if (sizes.size() == 1 && sizes[0] == text.size()) {
        // The single read of the whole text comes first in the list, since the runs after it are
        // compared with what it leaves here. With unique, the closing 40 q's repeat the second
        // word and vanish; the 31 Q's stay, being a different length.
        whole = out.contents();
        EXPECT_EQ(unique ? "t:1:1: teh\nt:1:5: " + std::string(40, 'q') +
                               "\nt:1:46: " + std::string(29, 'k') +
                               "\nt:2:4: " + std::string(31, 'Q') + "\n"
                         : "t:1:1: teh\nt:1:5: " + std::string(40, 'q') +
                               "\nt:1:46: " + std::string(29, 'k') +
                               "\nt:2:4: " + std::string(31, 'Q') +
                               "\nt:3:1: " + std::string(40, 'q') + "\n",
                  whole);
      } else {
        EXPECT_EQ(whole, out.contents()) << "reads of " << sizes[0];
      }
    }
  }
}

TEST(ListDriverTest, FilesThatCannotBeReadAreToldAndSkipped) {
  const TempDir files;
  const std::string a = files.add("a", "sat\n");
  const std::string c = files.add("c", "mat\n");
  const std::string missing = files.file("missing");
  const std::string dir = files.file("");
  SetLookup lookup({"the"});
  const Listed r = list({a, missing, dir, c}, false, false, lookup);
  EXPECT_EQ(a + ":1:1: sat\n" + c + ":1:1: mat\n", r.out);
  EXPECT_EQ("spellcheck-list: " + missing +
                ": No such file or directory\n"
                "spellcheck-list: " +
                dir + ": Is a directory\n",
            r.err);
  EXPECT_EQ(2, r.status);
  // Trouble wins also when nothing was found.
  EXPECT_EQ(2, list({missing}, false, false, lookup).status);
}

TEST(ListDriverTest, AWriteErrorIsToldAndStopsTheRun) {
  const TempDir files;
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "unknown words here\n";
  const std::string a = files.add("a", text);
  const int full = open("/dev/full", O_WRONLY);
  if (full < 0) GTEST_SKIP() << "no /dev/full";
  const char* names[] = {a.c_str(), a.c_str()};
  ListOptions options;
  options.files = names;
  options.file_count = 2;
  SetLookup lookup({});
  MemoryStream err;
  EXPECT_EQ(2, list_unknown_words(options, lookup, full, err.file()));
  close(full);
  EXPECT_EQ("spellcheck-list: write error: No space left on device\n",
            err.contents());
  // It stopped at the first block that could not be written.
  EXPECT_LT(lookup.calls, 3 * 20000);
}

}  // namespace
