// Everything a checker run keeps from start to end, in one place so that a
// test can make a fresh run of its own.
#ifndef CHECKER_CHECKER_STATE_H_
#define CHECKER_CHECKER_STATE_H_

#include <cstdio>

#include "checker_config.h"
#include "dict_stream.h"
#include "fast_lookup.h"
#include "word_table.h"

struct Checker {
  explicit Checker(const CheckerConfig& cfg, std::FILE* output = stdout)
      : config(cfg), table(cfg.capacity), out(output) {}

  CheckerConfig config;
  WordTable table;
  DictStream dict_stream;  // `dict`, open from load_index to the end
  FastLookup fast;         // derived from the table and `dict`, for speed
  std::FILE* out;          // where the echo, markers and messages go
};

#endif  // CHECKER_CHECKER_STATE_H_
