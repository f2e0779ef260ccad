// spellcheck-list --suggest through the built program: the suggestions
// after each word listed, in every format, from the dictionary, its levels
// and the accepted words, byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::under_address_sanitizer;

const std::string kList = SPELLCHECK_LIST_PATH;
// The default dictionary as built, with its index and levels.
const std::string kBuiltDict = BUILT_DEFAULT_DICT;

// The dictionary, and its levels: `cat` the most common of the three
// words one letter from `cxt`.
constexpr char kDict[] = "a\ncat\ncot\ncut\ndog\nfox\nlazy\nquick\nthe\n";
constexpr char kLevels[] = "cat 10\ncot 40\ncut 70\n";

// A text with a typo of each kind, in each case, twice over, with a word
// that has no suggestion and one too long to have any.
const std::string kText =
    "Teh qiuck fox\n"
    "TEH CXT, teh cxt zzzqqqxxx\n"
    "teh " +
    std::string(31, 'x') + "\n";

class SuggestTest : public ::testing::Test {
 protected:
  SuggestTest() {
    dir_.write("dict", kDict);
    dir_.write("dict.levels", kLevels);
    dir_.write("text", kText);
  }
  RunResult run(const std::vector<std::string>& args,
                const std::string& input = "") {
    RunOptions options;
    options.cwd = dir_.path();
    options.input = input;
    options.environment = {"HOME=" + dir_.path(), "SPELLCHECK_DICT",
                           "XDG_CACHE_HOME"};
    return run_program(kList, args, options);
  }

  TempDir dir_;
};

TEST_F(SuggestTest, Formats) {
  const std::string x31(31, 'x');
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {{"--suggest", "text"},
       "text:1:1: Teh -> The\n"
       "text:1:5: qiuck -> quick\n"
       "text:2:1: TEH -> THE\n"
       "text:2:5: CXT -> CAT, COT, CUT, FOX\n"
       "text:2:10: teh -> the\n"
       "text:2:14: cxt -> cat, cot, cut, fox\n"
       "text:2:18: zzzqqqxxx\n"
       "text:3:1: teh -> the\n"
       "text:3:5: " +
           x31 + "\n"},
      {{"-s", "-w", "text"},
       "Teh -> The\nqiuck -> quick\nTEH -> THE\nCXT -> CAT, COT, CUT, FOX\n"
       "teh -> the\ncxt -> cat, cot, cut, fox\nzzzqqqxxx\nteh -> the\n" +
           x31 + "\n"},
      // Each distinct word once, with the suggestions in its case where it
      // is first met.
      {{"-su", "text"},
       "text:1:1: Teh -> The\n"
       "text:1:5: qiuck -> quick\n"
       "text:2:5: CXT -> CAT, COT, CUT, FOX\n"
       "text:2:18: zzzqqqxxx\n"
       "text:3:5: " +
           x31 + "\n"},
      {{"-uw", "--suggest=2", "text"},
       "Teh -> The\nqiuck -> quick\nCXT -> CAT, COT\nzzzqqqxxx\n" + x31 + "\n"},
      {{"--suggest=1", "-w", "text"},
       "Teh -> The\nqiuck -> quick\nTEH -> THE\nCXT -> CAT\nteh -> the\n"
       "cxt -> cat\nzzzqqqxxx\nteh -> the\n" +
           x31 + "\n"},
      {{"--suggest=20", "-uw", "text"},
       "Teh -> The\nqiuck -> quick\nCXT -> CAT, COT, CUT, FOX\nzzzqqqxxx\n" +
           x31 + "\n"},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += " " + a;
    const RunResult r = run(c.args);
    EXPECT_EQ(c.out, r.out) << line;
    EXPECT_EQ("", r.err) << line;
    EXPECT_EQ(1, r.status) << line;
  }
  // Without --suggest, the list is as it always was.
  EXPECT_EQ("Teh\nqiuck\nCXT\nzzzqqqxxx\n" + x31 + "\n",
            run({"-uw", "text"}).out);
}

TEST_F(SuggestTest, CommonnessFromTheLevelsBesideTheDictionary) {
  // Without levels the words one letter away rank by the edits alone;
  // with them `cat`, the most common, comes first. Another dictionary
  // named by --dict finds its own levels.
  unlink(dir_.file("dict.levels").c_str());
  const RunResult plain = run({"-sw"}, "cxt\n");
  EXPECT_EQ(1, plain.status);
  EXPECT_NE("cxt -> cat, cot, cut, fox\n", plain.out);
  dir_.write("other", kDict);
  dir_.write("other.levels", "cut 10\ncot 40\ncat 70\n");
  EXPECT_EQ("cxt -> cut, cot, cat, fox\n",
            run({"-sw", "--dict=other"}, "cxt\n").out);
  // A levels file of other lines is read as giving no commonness.
  dir_.write("dict.levels", "# no levels\n\nnot a level line\n");
  EXPECT_EQ(plain.out, run({"-sw"}, "cxt\n").out);
}

TEST_F(SuggestTest, AcceptedWordsAreSuggested) {
  dir_.write("project.words", "spelltools\nqiuk\n");
  dir_.write(".spellcheck-words", "Dogfox\n");
  EXPECT_EQ(
      "sepltools -> spelltools\n"
      "qiuck -> quick, qiuk\n"
      "dogfx -> Dogfox, dog\n",
      run({"-sw", "--accept=project.words"}, "sepltools qiuck dogfx qiuk\n")
          .out);
  // Only the dictionary and accepted words are suggested.
  EXPECT_EQ("sepltools\n", run({"-sw", "--strict"}, "sepltools\n").out);
}

// A typo met again is answered as it was the first time, with and
// without -u, in the list and in the protocol; a word accepted in a
// session is suggested from then on, for a typo suggested before too.
TEST_F(SuggestTest, RepeatedTyposGetTheirSuggestionsEachTime) {
  std::string line;
  for (int i = 0; i < 300; ++i) line += i % 3 == 0 ? "cxt " : "teh Teh ";
  line += "\n";
  std::string each;
  for (int i = 0; i < 300; ++i) {
    each +=
        i % 3 == 0 ? "cxt -> cat, cot, cut, fox\n" : "teh -> the\nTeh -> The\n";
  }
  EXPECT_TRUE(each == run({"-sw"}, line).out);
  EXPECT_EQ("cxt -> cat, cot, cut, fox\nteh -> the\n", run({"-swu"}, line).out);
  const RunResult r = run({"-a"}, "^cxt dogg\n*dogo\n^cxt dogg\n");
  EXPECT_EQ(0u, r.out.find('@'));
  EXPECT_EQ(
      "& cxt 4 1: cat, cot, cut, fox\n& dogg 1 5: dog\n\n"
      "& cxt 4 1: cat, cot, cut, fox\n& dogg 2 5: dog, dogo\n\n",
      r.out.substr(r.out.find('\n') + 1));
}

// Where memory runs short (address space limits from 4 to 40 MiB), the
// words are listed (and answered) all the same, without suggestions, and
// that is told; nothing else gives way.
TEST_F(SuggestTest, MemoryShortForTheSuggestions) {
  if (under_address_sanitizer()) {
    GTEST_SKIP() << "an address space limit cannot be set under ASan";
  }
  const std::string listed = "teh\nwrold\n";
  // What a run with all the memory it wants writes.
  RunOptions unlimited;
  unlimited.cwd = dir_.path();
  unlimited.input = "teh wrold\n";
  unlimited.environment = {"HOME=" + dir_.path()};
  const std::string suggested =
      run_program(kList, {"-sw", "--dict=" + kBuiltDict}, unlimited).out;
  ASSERT_EQ(0u, suggested.find("teh -> the, ")) << suggested;
  ASSERT_NE(std::string::npos, suggested.find("\nwrold -> world, "));
  int short_runs = 0;
  int full_runs = 0;
  for (std::uint64_t mib = 4; mib <= 40; mib += 2) {
    RunOptions options;
    options.cwd = dir_.path();
    options.input = "teh wrold\n";
    options.environment = {"HOME=" + dir_.path()};
    options.address_space_limit = mib << 20;
    const RunResult r =
        run_program(kList, {"-sw", "--dict=" + kBuiltDict}, options);
    if (r.status == 2 && r.out.empty()) continue;  // too short to start
    // Too short for the whole index as well (told first): below the limits
    // this test is about.
    if (r.err.find("memory short: loading stopped\n") != std::string::npos) {
      continue;
    }
    if (r.out == listed) {
      // At the lowest limits the index cannot be held whole either, which
      // is told first.
      const std::string told =
          "spellcheck-list: memory exhausted: words listed without "
          "suggestions\n";
      const std::string table = "spellcheck-list: " + kBuiltDict +
                                "dx: index too long for the word table or "
                                "memory short: loading stopped\n";
      EXPECT_TRUE(r.err == told || r.err == table + told) << mib << r.err;
      EXPECT_EQ(2, r.status) << mib;
      ++short_runs;
    } else {
      EXPECT_EQ(suggested, r.out) << mib;
      EXPECT_EQ("", r.err) << mib;
      EXPECT_EQ(1, r.status) << mib;
      ++full_runs;
    }
    // The protocol answers every word.
    options.input = "^teh wrold\n";
    const RunResult a =
        run_program(kList, {"-a", "--dict=" + kBuiltDict}, options);
    EXPECT_NE(std::string::npos, a.out.find(" teh ")) << mib;
    EXPECT_NE(std::string::npos, a.out.find(" wrold ")) << mib;
    EXPECT_EQ(a.status == 2, !a.err.empty()) << mib << a.err;
  }
  EXPECT_GT(short_runs, 0);
  EXPECT_GT(full_runs, 0);
}

// A 10 MB text of the built dictionary's words with one typo in a
// hundred, under the address space limits of 6, 12 and 24 MiB: each run
// ends (within the time limit of `timeout`, whose status 124 would show a
// run that went on for minutes) with every word listed, each with the
// suggestions of a run with all the memory it wants or, where they could
// not be had, none, and with what gave way said once.
TEST_F(SuggestTest, MemoryShortCostsBoundedTime) {
  if (under_address_sanitizer()) {
    GTEST_SKIP() << "an address space limit cannot be set under ASan";
  }
  std::vector<std::string> words;
  {
    const std::string dict = testing_support::read_file(kBuiltDict);
    std::size_t at = 0;
    while (words.size() < 20000 && at < dict.size()) {
      const std::size_t end = dict.find('\n', at);
      const std::string w = dict.substr(at, end - at);
      if (w.size() > 3 && w.find_first_not_of("abcdefghijklmnopqrstuvwxyz") ==
                              std::string::npos) {
        words.push_back(w);
      }
      at = end + 1;
    }
  }
  ASSERT_EQ(20000u, words.size());
  std::uint64_t seed = 20270104;
  const auto next = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>(seed >> 33);
  };
  std::string text;
  for (int n = 0; text.size() < 10'000'000; ++n) {
    std::string w = words[next() % words.size()];
    if (next() % 100 == 0) w[next() % w.size()] = 'a' + next() % 26;
    text += w;
    text += n % 12 == 11 ? '\n' : ' ';
  }
  dir_.write("ten", text);
  RunOptions unlimited;
  unlimited.cwd = dir_.path();
  unlimited.environment = {"HOME=" + dir_.path()};
  const std::vector<std::string> args = {"300", kList, "-s",
                                         "--dict=" + kBuiltDict, "ten"};
  const RunResult full = run_program("/usr/bin/timeout", args, unlimited);
  ASSERT_EQ(1, full.status);
  ASSERT_EQ("", full.err);
  // The lines without their suggestions.
  const auto bare = [](const std::string& out) {
    std::string lines;
    for (std::size_t at = 0; at < out.size();) {
      const std::size_t end = out.find('\n', at);
      const std::string line = out.substr(at, end - at);
      lines += line.substr(0, line.find(" -> ")) + "\n";
      at = end + 1;
    }
    return lines;
  };
  const std::string listed = bare(full.out);
  for (const std::uint64_t mib : {6, 12, 24}) {
    RunOptions options = unlimited;
    options.address_space_limit = mib << 20;
    const RunResult r = run_program("/usr/bin/timeout", args, options);
    ASSERT_EQ("", r.setup_error) << mib;
    if (r.err ==
        "spellcheck-list: memory exhausted: words listed without "
        "suggestions\n") {
      EXPECT_EQ(2, r.status) << mib;
      EXPECT_TRUE(listed == r.out) << mib;
    } else {
      EXPECT_TRUE(r.err == "" ||
                  r.err ==
                      "spellcheck-list: memory short: suggestions without "
                      "their indexes\n")
          << mib << ": " << r.err;
      EXPECT_EQ(1, r.status) << mib;
      EXPECT_TRUE(full.out == r.out) << mib;
    }
  }
  // Below what the lookup needs (and above what lets the program start at
  // all), a run is refused at once with status 2 and its reason, and
  // lists nothing; never a run of minutes.
  for (std::uint64_t kib = 2048; kib <= 6144; kib += 256) {
    RunOptions options = unlimited;
    options.address_space_limit = kib << 10;
    const RunResult r =
        run_program("/usr/bin/timeout",
                    {"300", kList, "--dict=" + kBuiltDict, "ten"}, options);
    if (r.status == 127 || !r.setup_error.empty()) continue;  // no start
    if (r.status == 1) {
      EXPECT_TRUE(listed == r.out) << kib;
      continue;
    }
    EXPECT_EQ(2, r.status) << kib << ": " << r.err;
    EXPECT_EQ("", r.out) << kib;
    // The dictionary's index and tables that cannot be held, or, lower, a
    // file read at the start (a list of words) that finds no memory.
    EXPECT_TRUE(r.err.find("memory exhausted") != std::string::npos ||
                r.err.find("Cannot allocate memory") != std::string::npos)
        << kib << ": " << r.err;
  }
}

TEST_F(SuggestTest, BadCounts) {
  for (const std::string count : {"0", "21", "", "-1", "5x", "99999999999"}) {
    const RunResult r = run({"--suggest=" + count, "text"});
    EXPECT_EQ("spellcheck-list: --suggest takes a count from 1 to 20, not '" +
                  count +
                  "'\n"
                  "Try 'spellcheck-list --help' for more information.\n",
              r.err);
    EXPECT_EQ("", r.out);
    EXPECT_EQ(2, r.status);
  }
}

}  // namespace

TEST_F(SuggestTest, TheWordsMappedFromTheirFileAnswerAsTheirText) {
  // A pipe session with accepted words between suggestions, over the
  // default dictionary and its levels: with the file of their words made
  // by make_suggest_image beside them, without it, with one made from
  // other bytes (the dictionary changed since, the levels gone) and with
  // one whose bytes were changed since: the same answers each time.
  TempDir dir;
  const std::string dict = dir.file("en_US.dict");
  const std::string dict_bytes = testing_support::read_file(kBuiltDict);
  const std::string level_bytes =
      testing_support::read_file(kBuiltDict + ".levels");
  ASSERT_FALSE(dict_bytes.empty());
  dir.write("en_US.dict", dict_bytes);
  dir.write("en_US.dict.levels", level_bytes);
  dir.write("en_US.dictdx", testing_support::read_file(kBuiltDict + "dx"));
  dir.write("personal", "wrodl\nZqxFoo\n");
  const std::string session =
      "^teh wrold recieve\n*wroldly\n^wrldly Teh TEHM\n@Qxzzy\n^qxzy qxzzie\n"
      "#\n^langauge definately\n";
  const auto answers = [&] {
    RunOptions options;
    options.cwd = dir.path();
    options.input = session;
    options.environment = {"HOME=" + dir.path()};
    RunResult r = run_program(
        kList, {"-a", "--dict=" + dict, "-p", dir.file("personal")}, options);
    dir.write("personal", "wrodl\nZqxFoo\n");
    return r.out + "status " + std::to_string(r.status) + "\n" + r.err;
  };
  const std::string from_text = answers();
  ASSERT_NE(std::string::npos, from_text.find("& teh ")) << from_text;
  const auto make = [&](const std::string& levels) {
    RunOptions options;
    const RunResult r = run_program(MAKE_SUGGEST_IMAGE_PATH,
                                    {dict, levels, dict + ".suggest"}, options);
    ASSERT_EQ(0, r.status) << r.err;
  };
  make(dict + ".levels");
  EXPECT_EQ(from_text, answers()) << "mapped";
  const std::string image = dir.read("en_US.dict.suggest");
  std::string changed = image;
  changed[image.size() / 3] ^= 0x20;
  dir.write("en_US.dict.suggest", changed);
  EXPECT_EQ(from_text, answers()) << "its bytes changed";
  make("-");
  EXPECT_EQ(from_text, answers()) << "made without the levels";
  dir.write("en_US.dict.suggest", image);
  dir.write("en_US.dict", dict_bytes + "zqxwords\n");
  const std::string longer = answers();
  dir.write("en_US.dict.suggest", "");
  EXPECT_EQ(answers(), longer) << "the dictionary changed since";
}

namespace {

// Typos made from the default dictionary's words, a few hundred of them:
// a letter left out, two swapped, one doubled, one replaced.
std::string made_typos() {
  const std::string dict = testing_support::read_file(kBuiltDict);
  std::string typos;
  std::size_t at = 0;
  int kind = 0;
  for (int taken = 0; taken < 300 && at < dict.size();) {
    const std::size_t end = dict.find('\n', at);
    std::string w = dict.substr(at, end - at);
    at = end + 1 + 257 * 4;  // about every 290th word
    at = dict.find('\n', at < dict.size() ? at : dict.size() - 1) + 1;
    if (w.size() < 4) continue;
    switch (kind++ % 4) {
      case 0:
        w.erase(w.size() / 2, 1);
        break;
      case 1:
        std::swap(w[1], w[2]);
        break;
      case 2:
        w.insert(w.size() / 2, 1, w[w.size() / 2]);
        break;
      default:
        w[w.size() - 2] = w[w.size() - 2] == 'e' ? 'a' : 'e';
    }
    typos += w + "\n";
    ++taken;
  }
  return typos;
}

// The lines of `text`.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The first n suggestions of a line "WORD -> S1, S2, ...".
std::string first_suggestions(const std::string& line, int n) {
  const std::size_t arrow = line.find(" -> ");
  if (arrow == std::string::npos) return line;
  std::string out = line.substr(0, arrow + 4);
  std::size_t at = arrow + 4;
  for (int i = 0; i < n && at < line.size(); ++i) {
    const std::size_t comma = line.find(", ", at);
    if (i > 0) out += ", ";
    out += line.substr(
        at, comma == std::string::npos ? std::string::npos : comma - at);
    if (comma == std::string::npos) break;
    at = comma + 2;
  }
  return out;
}

}  // namespace

TEST_F(SuggestTest, TheFirstNOfMoreAreTheN) {
  // --suggest=N gives the first N of --suggest=20, for every word, and
  // the pipe protocol's ten are --suggest=10's.
  const std::string typos = made_typos();
  RunOptions options;
  options.cwd = dir_.path();
  options.input = typos;
  options.environment = {"HOME=" + dir_.path(), "XDG_CACHE_HOME"};
  const auto suggest = [&](int n) {
    return lines_of(run_program(kList,
                                {"-w", "--suggest=" + std::to_string(n),
                                 "--dict=" + kBuiltDict},
                                options)
                        .out);
  };
  const std::vector<std::string> most = suggest(20);
  ASSERT_GT(most.size(), 250u);
  for (const int n : {1, 2, 3, 5, 10, 19}) {
    const std::vector<std::string> some = suggest(n);
    ASSERT_EQ(most.size(), some.size()) << n;
    for (std::size_t i = 0; i < most.size(); ++i) {
      EXPECT_EQ(first_suggestions(most[i], n), some[i]) << n;
    }
  }
  std::string piped;
  for (const std::string& line : lines_of(typos)) piped += "^" + line + "\n";
  options.input = piped;
  const std::vector<std::string> answers =
      lines_of(run_program(kList, {"-a", "--dict=" + kBuiltDict}, options).out);
  const std::vector<std::string> ten = suggest(10);
  std::size_t k = 0;
  for (const std::string& answer : answers) {
    if (answer.rfind("& ", 0) != 0) continue;
    ASSERT_LT(k, ten.size());
    // "& WORD COUNT OFFSET: S1, S2" against "WORD -> S1, S2".
    const std::string word = answer.substr(2, answer.find(' ', 2) - 2);
    const std::string listed = answer.substr(answer.find(": ") + 2);
    EXPECT_EQ(ten[k], word + " -> " + listed);
    ++k;
  }
  EXPECT_EQ(ten.size(), k);
}

TEST_F(SuggestTest, WordsRunTogether) {
  // A word that cuts into two words gets them, the blank between, ranked
  // with the others; a first word of one letter is a or I alone, and the
  // second has two letters or more.
  struct Case {
    std::string typed;
    std::string first;
  };
  const Case cases[] = {
      {"atleast", "at least"},
      {"eachother", "each other"},
      {"Ofcourse", "Of course"},
      {"THANKYOU", "THANK YOU"},
  };
  RunOptions options;
  options.cwd = dir_.path();
  options.environment = {"HOME=" + dir_.path(), "XDG_CACHE_HOME"};
  for (const Case& c : cases) {
    options.input = c.typed + "\n";
    const RunResult r = run_program(
        kList, {"-w", "--suggest=3", "--dict=" + kBuiltDict}, options);
    const std::string head = c.typed + " -> " + c.first;
    EXPECT_EQ(0u, r.out.find(head)) << r.out;
    EXPECT_TRUE(r.out.size() > head.size() &&
                (r.out[head.size()] == ',' || r.out[head.size()] == '\n'))
        << r.out;
  }
  // Among the others by their costs: a lot after allot; I, the one
  // capital word a part may be.
  options.input = "alot iam\n";
  const std::string ranked =
      run_program(kList, {"-w", "--suggest=10", "--dict=" + kBuiltDict},
                  options)
          .out;
  EXPECT_EQ(0u, ranked.find("alot -> allot, alto, a lot, ")) << ranked;
  EXPECT_NE(std::string::npos, ranked.find(", I am")) << ranked;
  // No first word of one letter but a and I, no last of one letter:
  // "xbox" is not "x box", "boxx" not "box x".
  options.input = "xbox boxx\n";
  const RunResult r = run_program(
      kList, {"-w", "--suggest=20", "--dict=" + kBuiltDict}, options);
  EXPECT_EQ(std::string::npos, r.out.find("x box")) << r.out;
  EXPECT_EQ(std::string::npos, r.out.find("box x")) << r.out;
  // In the pipe protocol, as ispell writes a suggestion with a blank.
  options.input = "^atleast\n";
  const RunResult piped =
      run_program(kList, {"-a", "--dict=" + kBuiltDict}, options);
  EXPECT_NE(std::string::npos, piped.out.find("& atleast 10 1: at least, "))
      << piped.out;
}
