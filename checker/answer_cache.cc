/*
 * Takes zeroed entries, which read as kNone, and gives them back through the same Memory.
 */
#include "checker/answer_cache.h"

#include <cstdlib>

AnswerCache::~AnswerCache() { memory_.give_back(entries_); }

void AnswerCache::make(const Memory& speed) {
  memory_ = speed;
  entries_ = static_cast<Entry*>(speed.take_zeroed(kEntries, sizeof(Entry)));
}
