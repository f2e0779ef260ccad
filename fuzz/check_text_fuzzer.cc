// Fuzz target for the checker's text files: any bytes, any line lengths,
// checked against a small fixed dictionary and the index built from it.
//
// The text goes through the checker's real reading path (a file descriptor
// and ByteReader) into check_file, whose output is collected in memory.
// The whole output is then compared with what a plain model of the echo
// and the marker lines gives: pieces of at most 99 bytes ending after a
// line feed, a carriage return and line feed counted as one byte and
// restored on output, a zero byte ending the text of its piece, and `*`
// under every word that is not in the dictionary (any word of 30 or more
// characters included). So the output minus its marker lines must be the
// echo of the input, and the marker lines must stand exactly under the
// unknown words.
//
// Each input is checked in three runs: as a first file and again as a
// second file (the second time the unknown words are answered from the
// table), after which the table must hold exactly the slots that the plain
// model of the design leaves; the same in a run whose table has room for
// three unknown words only, so that later ones are looked up again each
// time; and in a run whose table is too small for the whole index (the
// load is refused and no unknown word can be recorded). Some of the
// readings get their bytes in small chunks, so that every kind of byte
// meets the end of a read.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/byte_reader.h"
#include "checker/checker_limits.h"
#include "checker/dictionary_files.h"
#include "checker/testing/plain_checker.h"
#include "fuzz/fuzz_io.h"
#include "spellcheck/checker_driver.h"
#include "spellcheck/checker_state.h"
#include "spellcheck/testing/output_model.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::memory_file;
using testing_support::MemoryStream;
using testing_support::write_file;

constexpr CheckerConfig kRoomyConfig{10000, 3};
constexpr CheckerConfig kCrampedConfig{5, 3};
// The number of words of the dictionary below.
constexpr int kDictWords = 19 + 26 * 26;
// Room for its whole index and three unknown words.
constexpr CheckerConfig kNearlyFullConfig{(kDictWords - 1) / 3 + 1 + 3, 3};

char lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// A few words of every kind (digits, capitals, a word of 29 letters, one
// that no text word can equal since it holds an apostrophe) and every word
// of two letters, so that the text has many known words to hit and the
// dictionary reaches far beyond a small table's index.
std::vector<std::string> dict_words() {
  std::vector<std::string> words = {
      "007",  "1986",  "a",           "abcdefghijklmnopqrstuvwxyzabc",
      "and",  "Apple", "banana",      "cat",
      "cats", "dog",   "don",         "don't",
      "eel",  "fig",   "information", "kiwi",
      "t",    "the",   "zebra"};
  for (char x = 'a'; x <= 'z'; ++x) {
    for (char y = 'a'; y <= 'z'; ++y) words.push_back({x, y});
  }
  auto folded = [](std::string w) {
    for (char& c : w) c = lower(c);
    return w;
  };
  std::sort(words.begin(), words.end(),
            [&](const std::string& a, const std::string& b) {
              return folded(a) < folded(b);
            });
  return words;
}

// The dictionary as stored: blank lines first, some CRLF line ends.
std::string dict_bytes() {
  std::string bytes = "\n\n";
  int n = 0;
  for (const std::string& w : dict_words()) {
    bytes += w + (++n % 7 == 0 ? "\r\n" : "\n");
  }
  return bytes;
}

const std::set<std::string>& known_words() {
  static const std::set<std::string> words = [] {
    std::set<std::string> set;
    for (std::string w : dict_words()) {
      for (char& c : w) c = lower(c);
      set.insert(w);
    }
    return set;
  }();
  return words;
}

bool is_known(std::string_view word) {
  if (word.size() > static_cast<std::size_t>(kMaxWord)) return false;
  std::string lowered;
  for (char c : word) lowered += lower(c);
  return known_words().count(lowered) != 0;
}

// What checking `text` as one file writes.
std::string expected_output(std::string_view text) {
  return model_check_output(
      text, [](std::string_view word) { return !is_known(word); });
}

// Fills the checker's index from the scratch directory's `dict` and
// `dictdx`, through the real loading path. Returns whether the table
// refused an index entry.
bool load(Checker& checker) {
  InDirectory in(scratch_directory());
  IndexReport report;
  if (!load_index(checker.index_parts(), IndexOptions(), &report).ok() ||
      report.built || !report.index_write.ok()) {
    fuzz_fail("loading the fixed index");
  }
  return report.load_refused;
}

// The table that the plain model of the design leaves after checking
// `text` `files` times with the checker's index: every word of at most
// kMaxWord bytes looked up in text order, as check_file does; it must hold
// the engine's slots exactly.
void expect_model_table(const Checker& checker, std::string_view text,
                        int files) {
  plain::Table model(checker.config.capacity);
  for (int slot = 0; slot < checker.table.index_count(); ++slot) {
    plain::add_index_entry(model, checker.table.word(slot),
                           checker.table.entry(slot).offset);
  }
  static const std::string dict = dict_bytes();
  for (int file = 0; file < files; ++file) {
    model_check_output(text, [&](std::string_view word) {
      return word.size() > static_cast<std::size_t>(kMaxWord) ||
             plain::check_word(model, dict, word) == -1;
    });
  }
  std::string why;
  if (!plain::same_slots(checker.table, model, &why)) {
    std::fprintf(stderr, "%s\n", why.c_str());
    fuzz_fail("the engine's table is not the plain model's");
  }
}

// Checks `fd` to its end; the output stream in memory takes every byte.
void check(Checker& checker, ByteReader& reader) {
  if (!check_file(checker, reader).ok()) fuzz_fail("writing the output");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string dict = dict_bytes();
  write_file(scratch_directory() + "/dict", dict);
  // The index that every run loads, as the build writes it.
  write_file(scratch_directory() + "/dictdx",
             plain::index_file(
                 plain::sample_index(dict, kRoomyConfig.sample_interval)));
  MemoryStream out;
  Checker checker(kRoomyConfig, out.file());
  const int words = static_cast<int>(dict_words().size());
  if (load(checker) || words != kDictWords ||
      checker.table.index_count() != (words - 1) / 3 + 1) {
    fuzz_fail("loading the fixed index");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string once = expected_output(text);
  {
    MemoryStream out;
    Checker checker(kRoomyConfig, out.file());
    if (load(checker)) fuzz_fail("a roomy table refused the index");
    const int fd = memory_file(text);
    {
      ByteReader reader(fd);
      check(checker, reader);
    }
    close(fd);
    ChunkedInput chunked(text, size);
    ByteReader reader(ChunkedInput::read, &chunked);
    check(checker, reader);
    if (out.contents() != once + once) fuzz_fail("output of a roomy table");
    expect_model_table(checker, text, 2);
  }
  {
    MemoryStream out;
    Checker checker(kNearlyFullConfig, out.file());
    if (load(checker)) fuzz_fail("a nearly full table refused the index");
    for (int file = 0; file < 2; ++file) {
      const int fd = memory_file(text);
      ByteReader reader(fd);
      check(checker, reader);
      close(fd);
    }
    if (out.contents() != once + once) {
      fuzz_fail("output of a nearly full table");
    }
    expect_model_table(checker, text, 2);
  }
  {
    MemoryStream out;
    Checker checker(kCrampedConfig, out.file());
    if (!load(checker)) fuzz_fail("a cramped table took the whole index");
    ChunkedInput chunked(text, size + 1);
    ByteReader reader(ChunkedInput::read, &chunked);
    check(checker, reader);
    if (out.contents() != once) fuzz_fail("output of a cramped table");
  }
  return 0;
}
