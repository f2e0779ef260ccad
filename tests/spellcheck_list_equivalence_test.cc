// spellcheck-list --strict and spellcheck give every word the same answer:
// on a text whose lines are all shorter than 99 bytes and hold no NUL byte
// (where spellcheck neither cuts a line nor drops its end), the
// occurrences that spellcheck-list --strict lists are exactly those that
// spellcheck marks with `*`. Both built programs run on real texts (the
// fortunes and the copyright files of the installed packages) and on random
// ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/hash.h"
#include "checker/checker_limits.h"
#include "spellcheck_list/testing/list_model.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kList = SPELLCHECK_LIST_PATH;
const std::string kSpellcheck = SPELLCHECK_PATH;

// The lines of `text` that spellcheck takes whole: shorter than 99 bytes
// with their line end, without NUL bytes; every line ends with a line
// feed. A `*` becomes `#` (both separate words), so that a marker line
// can never be taken for a line of the text.
std::string whole_lines(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    start = end + 1;
    if (line.size() + 1 >= 99 || line.find('\0') != std::string::npos) {
      continue;
    }
    std::replace(line.begin(), line.end(), '*', '#');
    out += line;
    out += '\n';
  }
  return out;
}

// A dictionary made of about two thirds of the distinct words of `texts`
// (chosen by a hash, so that the rest stays unknown), folded, in the
// checker's order, at most `limit` words.
std::string dictionary_of(const std::vector<std::string>& texts,
                          std::size_t limit) {
  std::set<std::string> words;
  for (const std::string& text : texts) {
    for (const auto& [start, size] : model_strict_words(text)) {
      const std::string word =
          list_model_folded(std::string_view(text).substr(start, size));
      if (word.size() <= static_cast<std::size_t>(kMaxWord) &&
          hash_bytes(word) % 3 != 0) {
        words.insert(word);
      }
    }
  }
  // Folded words sorted as bytes are in the checker's order.
  std::string dict;
  std::size_t n = 0;
  for (const std::string& w : words) {
    if (n++ == limit) break;
    dict += w + "\n";
  }
  return dict;
}

// The occurrences that spellcheck marks in its output for `text`, as
// "LINE:COLUMN: WORD" lines.
std::string marked_occurrences(const std::string& text,
                               const std::string& output, bool* parsed) {
  std::string list;
  std::size_t pos = 0;
  std::size_t line_number = 0;
  *parsed = false;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start) + 1;
    const std::string_view line =
        std::string_view(text).substr(start, end - start);
    start = end;
    ++line_number;
    if (output.compare(pos, line.size(), line) != 0) return list;
    pos += line.size();
    const std::string_view marker =
        std::string_view(output).substr(pos, line.size());
    // A marker line holds only `*`, blanks, tabs and the line end; the
    // text holds no `*`.
    if (marker.find('*') == std::string_view::npos ||
        marker.find_first_not_of("* \t\r\n") != std::string_view::npos) {
      continue;
    }
    pos += marker.size();
    for (std::size_t i = 0; i < marker.size();) {
      if (marker[i] != '*') {
        ++i;
        continue;
      }
      std::size_t run = i;
      while (run < marker.size() && marker[run] == '*') ++run;
      list += std::to_string(line_number) + ":" + std::to_string(i + 1) + ": " +
              std::string(line.substr(i, run - i)) + "\n";
      i = run;
    }
  }
  *parsed = pos == output.size();
  return list;
}

// spellcheck-list's lines for the file "text", without the file name.
std::string listed_occurrences(const std::string& output) {
  std::string list;
  const std::string prefix = "text:";
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = output.find('\n', start) + 1;
    if (output.compare(start, prefix.size(), prefix) != 0) return "bad line";
    list += output.substr(start + prefix.size(), end - start - prefix.size());
    start = end;
  }
  return list;
}

// Checks `text` with both programs against `dict`; `list_first` says which
// one builds the index that both then use.
void expect_same_answers(const std::string& name, const std::string& text,
                         const std::string& dict, bool list_first) {
  TempDir dir;
  dir.write("dict", dict);
  dir.write("text", text);
  RunOptions options;
  options.cwd = dir.path();
  // No personal list of accepted words, and every word judged: --strict.
  options.environment = {"HOME=" + dir.path()};
  RunResult listed;
  RunResult checked;
  if (list_first) {
    listed =
        run_program(kList, {"--strict", "--column-unit=byte", "text"}, options);
    checked = run_program(kSpellcheck, {"text"}, options);
  } else {
    checked = run_program(kSpellcheck, {"text"}, options);
    listed =
        run_program(kList, {"--strict", "--column-unit=byte", "text"}, options);
  }
  ASSERT_EQ("", listed.err) << name;
  ASSERT_EQ("", checked.err) << name;
  bool parsed = false;
  const std::string marked = marked_occurrences(text, checked.out, &parsed);
  ASSERT_TRUE(parsed) << name << ": spellcheck's output is not the text "
                      << "with marker lines";
  const std::string list = listed_occurrences(listed.out);
  EXPECT_EQ(marked, list) << name;
  EXPECT_EQ(marked.empty() ? 0 : 1, listed.status) << name;
  // Some words must be unknown and most known, or the comparison says
  // little.
  EXPECT_FALSE(marked.empty()) << name;
}

std::string concatenated(const std::vector<std::filesystem::path>& files) {
  std::string text;
  for (const auto& f : files) text += whole_lines(read_file(f.string()));
  return text;
}

TEST(ListEquivalenceTest, Fortunes) {
  const std::filesystem::path dir = "/usr/share/games/fortunes";
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    // The fortune files proper, not their .dat and .u8 companions.
    if (entry.is_regular_file() && !entry.path().has_extension()) {
      files.push_back(entry.path());
    }
  }
  if (files.empty()) {
    GTEST_SKIP() << "no fortunes in " << dir << " (apt-get install fortunes)";
  }
  std::sort(files.begin(), files.end());
  const std::string text = concatenated(files);
  const std::string dict = dictionary_of({text}, 40000);
  expect_same_answers("fortunes", text, dict, true);
  expect_same_answers("fortunes", text, dict, false);
}

TEST(ListEquivalenceTest, CopyrightFiles) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator("/usr/share/doc", ec)) {
    const std::filesystem::path copyright = entry.path() / "copyright";
    if (std::filesystem::is_regular_file(copyright, ec)) {
      files.push_back(copyright);
    }
  }
  if (files.empty()) GTEST_SKIP() << "no copyright files in /usr/share/doc";
  std::sort(files.begin(), files.end());
  const std::string text = concatenated(files);
  // A dictionary of other texts than the one checked: the first half of
  // the files give the words, the whole is checked.
  const std::vector<std::filesystem::path> half(
      files.begin(), files.begin() + static_cast<long>(files.size() / 2));
  const std::string dict = dictionary_of({concatenated(half)}, 40000);
  expect_same_answers("copyright files", text, dict, false);
}

TEST(ListEquivalenceTest, RandomTexts) {
  std::mt19937 rng(11);
  std::vector<std::string> pool;
  const char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < 3000; ++i) {
    std::string w;
    const int length = 1 + static_cast<int>(rng() % (rng() % 10 == 0 ? 34 : 8));
    for (int j = 0; j < length; ++j) w += letters[rng() % (sizeof letters - 1)];
    pool.push_back(w);
  }
  const std::string separators[] = {" ", " ",  " ",    "\t",   ", ",   "'",
                                    "-", "\r", "\x1a", "\x80", "\xff", ". "};
  for (int round = 0; round < 4; ++round) {
    std::string text;
    for (int line = 0; line < 3000; ++line) {
      std::string l;
      const std::size_t target = rng() % 90;
      while (l.size() < target) {
        l += pool[rng() % pool.size()];
        l += separators[rng() % std::size(separators)];
      }
      // CR LF line ends now and then.
      if (rng() % 7 == 0) l += '\r';
      text += l + "\n";
    }
    text = whole_lines(text);
    const std::string dict = dictionary_of({text}, 40000);
    expect_same_answers("random text " + std::to_string(round), text, dict,
                        round % 2 == 0);
  }
}

}  // namespace
