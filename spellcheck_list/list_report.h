// How spellcheck-list tells on standard error of a file that failed it,
// and the program name in front of the messages of its units, which the
// language server shares.
#ifndef SPELLCHECK_LIST_LIST_REPORT_H_
#define SPELLCHECK_LIST_LIST_REPORT_H_

#include <cstdio>
#include <string_view>

// The name in front of the messages that spellcheck-list's dictionary,
// lists and reports write: "spellcheck-list" unless a program that uses
// them sets its own.
const char* message_name();
// REQUIRES: `name` outlives every message.
void set_message_name(const char* name);

// Writes "NAME: FILE: REASON" and a line feed to `err`, NAME being
// message_name() and REASON strerror(error).
void report(std::FILE* err, std::string_view name, int error);

#endif  // SPELLCHECK_LIST_LIST_REPORT_H_
