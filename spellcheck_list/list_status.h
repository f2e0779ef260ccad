// The exit statuses of spellcheck-list, as grep's.
#ifndef SPELLCHECK_LIST_LIST_STATUS_H_
#define SPELLCHECK_LIST_LIST_STATUS_H_

inline constexpr int kListNoneFound = 0;  // no unknown word; a pipe session
inline constexpr int kListSomeFound = 1;  // some unknown words
inline constexpr int kListTrouble = 2;    // a file, the dictionary, a write

#endif  // SPELLCHECK_LIST_LIST_STATUS_H_
