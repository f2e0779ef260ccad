#!/bin/sh
# Editors land on the word that spellcheck-list lists: Emacs' compilation
# mode (as M-x compile and next-error read the list) and Vim's quickfix
# list (with the errorformat the README gives, whose %v reads the columns
# as screen columns), on a text with tabs, accented letters, East Asian
# wide characters and curly quotes before the typos. Each locus must put
# the cursor on the first letter of the word listed. Skipped (status 77)
# where neither editor is installed; a missing one is said.
#
# Usage: editor_columns_test.sh SPELLCHECK_LIST
set -u
program=$1
have_emacs=false
have_vim=false
command -v emacs >/dev/null 2>&1 && have_emacs=true
command -v vim >/dev/null 2>&1 && have_vim=true
if ! $have_emacs && ! $have_vim; then
  echo "neither emacs nor vim is installed (Debian: apt-get install" \
    "emacs-nox vim-nox): skipped"
  exit 77
fi
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
HOME=$work
export HOME
unset XDG_CACHE_HOME

printf 'ab\ncat\ncd\nthe\nx\n' >dict
# Each line one typo, after a tab, an accented word, a tab after two wide
# characters, tabs and a curly quote, a fullwidth letter.
printf 'the cat\tteh\ncaf\303\251 na\303\257ve tehh\n\t\344\270\255\346\226\207\tx tey\nab\tcd\t\342\200\234thw\342\200\235\n\357\274\241 \tthr\n' >text.txt
"$program" --dict=dict text.txt >errors.txt
status=$?
if [ $status -ne 1 ]; then
  echo "spellcheck-list ended with status $status"
  exit 1
fi
expected='teh tehh tey thw thr'
# What the list says, the word of each line.
listed=$(sed 's/.*: //' errors.txt | tr '\n' ' ' | sed 's/ $//')
if [ "$listed" != "$expected" ]; then
  echo "listed: $listed; expected: $expected"
  exit 1
fi
failed=0

if $have_emacs; then
  cat >land.el <<'ELISP'
(prefer-coding-system 'utf-8)
(require 'compile)
;; As M-x compile shows it: a first line with the command, then the list.
(let ((buf (get-buffer-create "*spelling*")) (words nil))
  (with-current-buffer buf
    (insert "spellcheck-list --dict=dict text.txt\n")
    (insert-file-contents "errors.txt")
    (setq default-directory (file-name-as-directory (expand-file-name ".")))
    (compilation-mode)
    (compilation--ensure-parse (point-max)))
  (setq next-error-last-buffer buf)
  (dotimes (i (with-current-buffer buf (1- (count-lines (point-min) (point-max)))))
    (if (= i 0) (first-error) (next-error 1))
    (with-current-buffer (window-buffer (selected-window))
      (push (current-word t) words)))
  (princ (mapconcat #'identity (nreverse words) " ")))
ELISP
  landed=$(timeout 60 emacs --batch -Q -l land.el 2>/dev/null)
  if [ "$landed" != "$expected" ]; then
    echo "Emacs landed on: $landed; expected: $expected"
    failed=1
  fi
else
  echo "emacs is not installed (Debian: apt-get install emacs-nox): not tried"
fi

if $have_vim; then
  timeout 60 vim -es -N -u NONE -i NONE -c 'set encoding=utf-8' \
    -c 'set errorformat=%f:%l:%v:\ %m' -c 'cfile errors.txt' -c 'let r = []' \
    -c 'for i in range(1, len(getqflist())) | exe "cc " . i | call add(r, expand("<cword>")) | endfor' \
    -c 'call writefile([join(r)], "vim.out")' -c 'qa!' </dev/null >/dev/null 2>&1
  landed=$(cat vim.out 2>/dev/null)
  if [ "$landed" != "$expected" ]; then
    echo "Vim landed on: $landed; expected: $expected"
    failed=1
  fi
else
  echo "vim is not installed (Debian: apt-get install vim-nox): not tried"
fi
exit $failed
