// How spellcheck-list tells on standard error of a file that failed it.
#ifndef SPELLCHECK_LIST_LIST_REPORT_H_
#define SPELLCHECK_LIST_LIST_REPORT_H_

#include <cstdio>
#include <string_view>

// Writes "spellcheck-list: NAME: REASON" and a line feed to `err`, REASON
// being strerror(error).
void report(std::FILE* err, std::string_view name, int error);

#endif  // SPELLCHECK_LIST_LIST_REPORT_H_
