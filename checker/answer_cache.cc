#include "checker/answer_cache.h"

#include <cstdlib>

AnswerCache::~AnswerCache() { std::free(entries_); }

void AnswerCache::make(ZeroedAllocator speed) {
  entries_ = static_cast<Entry*>(speed(kEntries, sizeof(Entry)));
}
