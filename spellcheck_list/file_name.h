// File names made from others, for the files that sit beside a given one
// (a dictionary's levels, a temporary file).
#ifndef SPELLCHECK_LIST_FILE_NAME_H_
#define SPELLCHECK_LIST_FILE_NAME_H_

// `name` followed by `suffix`, in a block from malloc for the caller to
// free; nullptr when there is no memory for it.
char* name_with_suffix(const char* name, const char* suffix);

#endif  // SPELLCHECK_LIST_FILE_NAME_H_
