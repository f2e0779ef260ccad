// Where spellcheck-list keeps the indexes it builds: in the user's cache
// folder, $XDG_CACHE_HOME/spelltools/ (an absolute XDG_CACHE_HOME), else
// ~/.cache/spelltools/, one file a dictionary, named after the
// dictionary's device and inode (`DEVICE-INODE.dictdx`, in decimal). The
// index beside a dictionary belongs to whoever put it there and is never
// written by spellcheck-list; each index is checked against its dictionary
// on every run, so one left by a dictionary that has since been replaced
// is simply built anew.
#ifndef SPELLCHECK_LIST_INDEX_CACHE_H_
#define SPELLCHECK_LIST_INDEX_CACHE_H_

#include <sys/types.h>

// The path of the cached index of the dictionary on `device` with inode
// `inode`, malloc'ed for the caller to free, with the folders above it made
// (mode 0700) where they are missing; nullptr when there is no cache folder
// (no home, a folder that cannot be made) or no memory.
char* index_cache_path(dev_t device, ino_t inode);

// The same for the cache's other file of that dictionary, named with
// `suffix` (".survey") instead of ".dictdx".
char* cache_file_path(dev_t device, ino_t inode, const char* suffix);

#endif  // SPELLCHECK_LIST_INDEX_CACHE_H_
