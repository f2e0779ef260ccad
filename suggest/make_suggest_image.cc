// make_suggest_image DICT LEVELS OUT: makes the suggester's words of the
// dictionary DICT with the commonness of LEVELS ("-" for none) as a file
// to be mapped (suggest/suggest_image_file.h), as spellcheck-list would
// load them from DICT and LEVELS with no accepted words. Run at build
// time for the installed dictionary. Exit status 0 when OUT is written,
// 1 with a message otherwise.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/status.h"
#include "checker/dict_bytes.h"
#include "suggest/suggest_image_file.h"
#include "suggest/suggest_words.h"
#include "suggest/word_source.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_suggest_image DICT LEVELS|- OUT\n");
    return 1;
  }
  DictBytes dict;
  DictBytes levels;
  const bool has_levels = std::strcmp(argv[2], "-") != 0;
  // Held whole, or refused as memory that cannot be had.
  const auto open_held = [](DictBytes& bytes, const char* name) {
    const Status opened = bytes.open(name);
    if (opened.ok() && bytes.windowed()) return Status::failed(ENOMEM);
    return opened;
  };
  Status opened = open_held(dict, argv[1]);
  if (opened.ok() && has_levels) opened = open_held(levels, argv[2]);
  if (!opened.ok()) {
    std::fprintf(stderr, "make_suggest_image: %s: %s\n",
                 levels.size() == 0 && has_levels ? argv[2] : argv[1],
                 std::strerror(opened.code()));
    return 1;
  }
  const WordSource dict_words =
      WordSource::of_bytes(dict.held_bytes(), dict.may_hold_nul());
  const WordSource level_words =
      WordSource::of_bytes(levels.held_bytes(), levels.may_hold_nul());
  SuggestWords words{Memory()};
  SuggestWordsImage image;
  if (!words.load(dict_words, nullptr, 0,
                  has_levels ? &level_words : nullptr) ||
      !words.make_image(&image)) {
    std::fprintf(stderr, "make_suggest_image: %s: no words, or no memory\n",
                 argv[1]);
    return 1;
  }
  const SuggestSources sources{dict.held_bytes(), levels.held_bytes(),
                               has_levels};
  if (!save_suggest_image(argv[3], image, sources)) {
    std::fprintf(stderr, "make_suggest_image: %s: %s\n", argv[3],
                 std::strerror(errno));
    return 1;
  }
  return 0;
}
