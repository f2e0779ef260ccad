// The fixed limits of the lookup, in one place. Everything that depends on
// them (the table, the files, the suggester, the tests' models, the
// fuzzers, dictsort) takes them from here.
#ifndef CHECKER_CHECKER_LIMITS_H_
#define CHECKER_CHECKER_LIMITS_H_

// The longest word of a text that is looked up; a longer run of letters and
// digits is unknown as a whole without a lookup.
inline constexpr int kMaxWord = 29;

#endif  // CHECKER_CHECKER_LIMITS_H_
