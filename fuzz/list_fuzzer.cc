// Fuzz target for the texts that spellcheck-list reads: any bytes, any line
// and word lengths, handed over in small chunks and in one piece.
//
// The first byte of an input chooses the options (bit 0: --words, bit 1:
// --unique, bit 2: --strict) and the chunk sizes; the rest is the text. The
// words are looked up in a stand-in dictionary that knows a word when a hash of
// its folded bytes says so, so that any text has known and unknown words in
// every capitalisation; the engine's own answers are fuzzed by the checker
// targets. The whole list must equal what a plain model of the text gives
// (checker/testing/list_model.h): with --strict every maximal run of ASCII
// letters and digits, by default the words left when numbers, URLs, e-mail
// addresses and words touching letters outside ASCII (the text read as
// UTF-8) are skipped, read as a text file is read (the name ends in .txt;
// names cut into parts, random runs and directives as the model reads
// them); each with its line (counted by line feeds) and 1-based
// byte column, unknown when it is longer than 29 bytes or the dictionary
// lacks it, each distinct one (A-Z folded) once with --unique; the exit
// status 1 when some word is unknown, else 0, and nothing on standard
// error.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "checker/word_table.h"
#include "fuzz/fuzz_io.h"
#include "fuzz/stand_in_lookup.h"
#include "spellcheck_list/list_files.h"
#include "spellcheck_list/testing/list_model.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::memory_file;
using testing_support::MemoryStream;
using testing_support::read_all;

void check_run(const ListOptions& options, ByteReader::ReadFunction read,
               void* context, const std::string& expected,
               int expected_status) {
  StandInLookup lookup;
  const int out = memory_file("");
  MemoryStream err;
  const int status =
      list_text(options, lookup, read, context, "t.txt", out, err.file());
  const std::string listed = read_all(out);
  close(out);
  if (listed != expected) fuzz_fail("the list differs from the model");
  if (status != expected_status) fuzz_fail("wrong exit status");
  if (!err.contents().empty()) fuzz_fail("a message on standard error");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const unsigned flags = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1,
                              size - 1);
  ListOptions options;
  options.words = (flags & 1) != 0;
  options.unique = (flags & 2) != 0;
  options.strict = (flags & 4) != 0;
  bool found = false;
  const std::string expected = model_list(
      text, "t.txt", options.words, options.unique,
      [](std::string_view word) { return !stand_in_knows(word); }, &found,
      options.strict, /*as_text=*/true, /*gnu_columns=*/true);
  const int expected_status = found ? 1 : 0;

  ChunkedInput chunked(text, flags >> 3);
  check_run(options, ChunkedInput::read, &chunked, expected, expected_status);
  WholeInput whole{text};
  check_run(options, WholeInput::read, &whole, expected, expected_status);
  return 0;
}
