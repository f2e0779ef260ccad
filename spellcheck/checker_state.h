// Everything a checker run keeps from start to end, in one place so that a
// test can make a fresh run of its own.
#ifndef SPELLCHECK_CHECKER_STATE_H_
#define SPELLCHECK_CHECKER_STATE_H_

#include <cstdio>
#include <string_view>

#include "checker/checker_limits.h"
#include "checker/dict_bytes.h"
#include "checker/dictionary_files.h"
#include "checker/word_table.h"
#include "spellcheck/checker_config.h"

struct Checker {
  explicit Checker(const CheckerConfig& cfg, std::FILE* output = stdout,
                   const TableMemory& memory = TableMemory())
      : config(cfg), table(cfg.capacity, memory), out(output) {}

  // The parts that load_index fills and reads.
  IndexParts index_parts() {
    return {table, dict_stream, config.sample_interval};
  }

  CheckerConfig config;
  WordTable table;
  DictBytes dict_stream;  // `dict`, open from load_index to the end
  std::FILE* out;         // where check_file writes the echo and markers
};

#endif  // SPELLCHECK_CHECKER_STATE_H_
