// The exit statuses of spellcheck and spellcheck-small.
#ifndef SPELLCHECK_CHECKER_STATUS_H_
#define SPELLCHECK_CHECKER_STATUS_H_

// Every run, normal or not, ends with this status: the checkers tell a
// failure by what they write to standard error, not by the status.
inline constexpr int kCheckerStatus = 1;
// --help and --version as the one argument.
inline constexpr int kCheckerHelpStatus = 0;

#endif  // SPELLCHECK_CHECKER_STATUS_H_
