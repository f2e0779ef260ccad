// Suggestions for a list of words, for bench/suggest_quality.sh: reads one
// word a line from standard input and writes `WORD: S1, S2, ...` for each
// (`WORD:` alone when there is none), then on standard error the time of
// the load, the words per second of the suggestions alone and the bytes the
// suggester holds.
//
//   suggest_driver DICT [LEVELS] < words
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "suggest/suggester.h"
#include "suggest/word_source.h"

namespace {

// The bytes of the file `path` into `*bytes`; false when it cannot be read.
bool read_file(const char* path, std::string* bytes) {
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return false;
  char block[1 << 16];
  std::size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0)
    bytes->append(block, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: suggest_driver DICT [LEVELS] < words\n");
    return 2;
  }
  std::string dict;
  std::string levels;
  if (!read_file(argv[1], &dict)) {
    std::fprintf(stderr, "suggest_driver: cannot open %s\n", argv[1]);
    return 2;
  }
  if (argc == 3 && !read_file(argv[2], &levels)) {
    std::fprintf(stderr, "suggest_driver: cannot open %s\n", argv[2]);
    return 2;
  }
  std::vector<std::string> words;
  char line[4096];
  while (std::fgets(line, sizeof line, stdin) != nullptr) {
    std::size_t n = std::strlen(line);
    while (n > 0 && (line[n - 1] == '\n' || line[n - 1] == '\r')) --n;
    words.emplace_back(line, n);
  }
  const auto t0 = std::chrono::steady_clock::now();
  Suggester suggester;
  const WordSource dict_words =
      WordSource::of_bytes(dict, dict.find('\0') != std::string::npos);
  const WordSource level_words =
      WordSource::of_bytes(levels, levels.find('\0') != std::string::npos);
  if (!suggester.load(dict_words, nullptr, 0,
                      argc == 3 ? &level_words : nullptr)) {
    std::fprintf(stderr, "suggest_driver: out of memory\n");
    return 1;
  }
  const auto t1 = std::chrono::steady_clock::now();
  std::string out;
  SuggestionList list;
  for (const std::string& w : words) {
    suggester.suggest(w, 10, &list);
    out += w;
    out += ':';
    for (int i = 0; i < list.count(); ++i) {
      out += i == 0 ? " " : ", ";
      out += list[i];
    }
    out += '\n';
  }
  const auto t2 = std::chrono::steady_clock::now();
  std::fwrite(out.data(), 1, out.size(), stdout);
  const double load = std::chrono::duration<double>(t1 - t0).count();
  const double run = std::chrono::duration<double>(t2 - t1).count();
  std::fprintf(stderr,
               "load %.3f s, %zu words in %.3f s: %.0f words/s, %zu bytes\n",
               load, words.size(), run,
               run > 0 ? static_cast<double>(words.size()) / run : 0.0,
               suggester.memory_bytes());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
