// Fuzz target for the name patterns that spellcheck-list reads: the lines
// of git's ignore files and the GLOBs of --exclude, --include,
// --exclude-dir and --mode.
//
// The input is an ignore file; its lines are also taken as paths. Every
// line is put as a pattern to every line as a path: glob_match must give
// the answer of the plain model (spellcheck_list/testing/plain_glob.h)
// wherever the model is quick enough to ask (few stars, short paths), and
// never read out of bounds. The whole input is then read as an ignore file
// and every line judged as a file and as a folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "spellcheck_list/glob_match.h"
#include "spellcheck_list/ignore_rules.h"
#include "spellcheck_list/testing/plain_glob.h"

namespace {

// Whether the plain model answers `pattern` on `path` in little time.
bool model_is_quick(std::string_view pattern, std::string_view path) {
  std::size_t stars = 0;
  for (const char c : pattern) stars += c == '*';
  return stars <= 6 && path.size() <= 48;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= text.size() && lines.size() < 64;) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string_view pattern : lines) {
    for (const std::string_view path : lines) {
      const bool matched = glob_match(pattern, path);
      if (model_is_quick(pattern, path) &&
          matched != plain_glob::plain_glob_match(pattern, path)) {
        std::abort();
      }
    }
  }
  IgnoreRules rules;
  if (!rules.add_text(text)) return 0;
  for (const std::string_view path : lines) {
    rules.judge(path, false);
    rules.judge(path, true);
  }
  return 0;
}
