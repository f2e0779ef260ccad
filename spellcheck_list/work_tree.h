// The work tree of git that a folder lies in, and the files of settings
// that spellcheck-list reads from it: its top (the folder that holds
// `.git`, a folder or, for a linked work tree or a submodule, a file
// naming the repository), the repository's info/exclude, the global
// excludes file of git's configuration, and small files read whole.
#ifndef SPELLCHECK_LIST_WORK_TREE_H_
#define SPELLCHECK_LIST_WORK_TREE_H_

#include "base/byte_buffer.h"

// The most bytes read of a file of settings (an ignore file, .spellcheckrc,
// git's configuration); a longer one fails with EFBIG.
inline constexpr long kMaxSettingBytes = 16L << 20;

// Reads the regular file `name` below the folder open as `dir_fd`
// (AT_FDCWD: the current one) into *bytes; a symbolic link is followed
// only when `follow`. Returns 0, or the errno (ENOENT when it is missing,
// EINVAL when it is no regular file, EFBIG past kMaxSettingBytes).
int read_setting_file(int dir_fd, const char* name, bool follow,
                      ByteBuffer* bytes);

// Whether the folder open as `dir_fd` is the top of a work tree: it holds
// an entry `.git`.
bool is_work_tree_top(int dir_fd);

// The top of the work tree that the folder `dir` lies in, as an absolute
// path without symbolic links, in a block from malloc for the caller to
// free; nullptr when it lies in none (or its path cannot be had), with
// *no_memory set when memory was short.
char* find_work_tree_top(const char* dir, bool* no_memory);

// Reads the repository's info/exclude of the work tree whose top is open
// as `top_fd` into *bytes (nothing when it has none). Returns 0 or the
// errno of a file that is there but cannot be read.
int read_info_exclude(int top_fd, ByteBuffer* bytes);

// The global excludes file: core.excludesFile of git's configuration
// ($XDG_CONFIG_HOME/git/config, else ~/.config/git/config, then
// ~/.gitconfig, the later setting winning), else
// $XDG_CONFIG_HOME/git/ignore or ~/.config/git/ignore. In a block from
// malloc, or nullptr without a home or memory (*no_memory).
char* global_excludes_path(bool* no_memory);

#endif  // SPELLCHECK_LIST_WORK_TREE_H_
