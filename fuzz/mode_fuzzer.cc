// Fuzz target for spellcheck-list reading a file in each of its modes:
// any bytes, handed over in small chunks and in one piece.
//
// The first byte of an input chooses the mode, through the name of the
// file (a .md, .tex, .html, .1 or a source file of each syntax of code;
// bit 7: --unique), the second the chunk sizes; the rest is the text. The
// words are looked up in the stand-in dictionary. Both runs must give the
// same list and status, nothing on standard error, and every word listed
// must be the bytes of the text at its line and column: a mode skips bytes
// and cuts names into parts, never moves a word.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_io.h"
#include "fuzz/stand_in_lookup.h"
#include "spellcheck_list/list_files.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::memory_file;
using testing_support::MemoryStream;
using testing_support::read_all;

// Names whose modes cover them all: prose, markup and every syntax.
constexpr const char* kNames[] = {
    "t.txt", "t.md", "t.tex", "t.html", "t.1",   "t.c",
    "t.css", "t.py", "t.sh",  "t.yml",  "t.sql", "t.lua",
    "t.hs",  "t.el", "t.ini", "t.json", "t.xml",
};

std::string run(const ListOptions& options, const char* name,
                ByteReader::ReadFunction read, void* context, int* status) {
  StandInLookup lookup;
  const int out = memory_file("");
  MemoryStream err;
  *status = list_text(options, lookup, read, context, name, out, err.file());
  const std::string listed = read_all(out);
  close(out);
  if (!err.contents().empty()) fuzz_fail("a message on standard error");
  return listed;
}

// Checks that each line "NAME:LINE:COLUMN: WORD" names the bytes of the
// text at that place.
void check_places(std::string_view text, std::string_view name,
                  std::string_view listed) {
  while (!listed.empty()) {
    const std::size_t end = listed.find('\n');
    if (end == std::string_view::npos) fuzz_fail("a line without its end");
    std::string_view line = listed.substr(0, end);
    listed.remove_prefix(end + 1);
    if (line.substr(0, name.size() + 1) != std::string(name) + ":") {
      fuzz_fail("a line of another name");
    }
    line.remove_prefix(name.size() + 1);
    std::uint64_t numbers[2] = {0, 0};
    for (std::uint64_t& n : numbers) {
      std::size_t i = 0;
      while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        n = n * 10 + static_cast<std::uint64_t>(line[i++] - '0');
      }
      if (i == 0 || i == line.size() || line[i] != ':') fuzz_fail("no number");
      line.remove_prefix(i + 1);
    }
    if (line.substr(0, 1) != " ") fuzz_fail("no blank before the word");
    const std::string_view word = line.substr(1);
    // The place of LINE:COLUMN in the text.
    std::size_t at = 0;
    for (std::uint64_t l = 1; l < numbers[0]; ++l) {
      at = text.find('\n', at);
      if (at == std::string_view::npos) fuzz_fail("no such line");
      ++at;
    }
    at += numbers[1] - 1;
    if (at > text.size() || text.substr(at, word.size()) != word) {
      fuzz_fail("a word listed at another place");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  const char* name = kNames[(data[0] & 0x7f) % std::size(kNames)];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2,
                              size - 2);
  ListOptions options;
  options.unique = (data[0] & 0x80) != 0;
  // The places are checked as bytes of the text.
  options.byte_columns = true;
  int whole_status = 0;
  WholeInput whole{text};
  const std::string listed =
      run(options, name, WholeInput::read, &whole, &whole_status);
  ChunkedInput chunked(text, data[1]);
  int chunked_status = 0;
  if (run(options, name, ChunkedInput::read, &chunked, &chunked_status) !=
      listed) {
    fuzz_fail("the list depends on how the text is read");
  }
  if (whole_status != chunked_status) fuzz_fail("the status depends on reads");
  if (whole_status != (listed.empty() ? 0 : 1)) fuzz_fail("wrong exit status");
  check_places(text, name, listed);
  return 0;
}
