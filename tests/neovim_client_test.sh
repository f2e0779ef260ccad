#!/bin/sh
# Neovim as a client of spellcheck-lsp (neovim_client_test.lua), run
# headless on a copy of lsp_client_letter.txt in a git work tree of its
# own, with a home of its own beside it and the dictionary from
# SPELLCHECK_DICT.
# Fails where Neovim is not installed (Debian: apt-get install neovim).
#
# Usage: neovim_client_test.sh SOURCE_DIR SPELLCHECK_LSP DICT
set -u
src=$1
server=$2
dict=$3
if ! command -v nvim >/dev/null 2>&1; then
  echo "nvim is not installed (Debian: apt-get install neovim)" >&2
  exit 1
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$src/tests/lsp_client_letter.txt" "$work/letter.txt" || exit 1
mkdir "$work/home" || exit 1
mkdir "$work/.git" || exit 1
HOME=$work/home SPELLCHECK_DICT=$dict LSP_SERVER=$server LSP_WORK=$work \
  timeout 60 nvim --headless -u NONE -i NONE -n \
  -c "luafile $src/tests/neovim_client_test.lua" 2>&1
