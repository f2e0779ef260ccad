;;; emacs_client_test.el --- Emacs' ispell and flyspell driving spellcheck-list  -*- lexical-binding: t -*-

;; Run by emacs_client_test.sh as
;;   emacs --batch -Q -l emacs_client_test.el PROGRAM DICT WORK
;; PROGRAM is the built spellcheck-list, DICT the dictionary it is given
;; (as a dictionary of ispell-local-dictionary-alist, whose arguments pass
;; -d DICT), WORK a folder for the personal list.  Each check prints one
;; line; the exit status is the number of checks that failed.

(require 'ispell)
(require 'flyspell)

(defvar client-failures 0)

(defun client-check (name expected got)
  (if (equal expected got)
      (princ (format "ok: %s\n" name))
    (setq client-failures (1+ client-failures))
    (princ (format "FAILED: %s\n  expected: %S\n  got:      %S\n"
                   name expected got))))

(defun client-marked-words ()
  "The words that flyspell marked in the buffer, in text order."
  (let (words)
    (dolist (o (overlays-in (point-min) (point-max)))
      (when (overlay-get o 'flyspell-overlay)
        (push (cons (overlay-start o)
                    (buffer-substring-no-properties (overlay-start o)
                                                    (overlay-end o)))
              words)))
    (mapcar #'cdr (sort words (lambda (a b) (< (car a) (car b)))))))

(defun client-ispell-word (word)
  "What the process answers `ispell-word' on WORD, parsed by ispell.el."
  (with-temp-buffer
    (insert word)
    (text-mode)
    ;; As ispell-word: the buffer's definitions (which start the process
    ;; and clear what it said before), then the word.
    (ispell-accept-buffer-local-defs)
    (ispell--run-on-word word)))

(defun client-flyspell (text)
  "The words that `flyspell-buffer' marks in TEXT."
  (with-temp-buffer
    (insert text)
    (text-mode)
    (flyspell-buffer)
    (client-marked-words)))

(let* ((program (nth 0 command-line-args-left))
       (dict (nth 1 command-line-args-left))
       (work (nth 2 command-line-args-left))
       ;; A short text, checked word by word, and one past
       ;; `flyspell-large-region', which flyspell lists through -l first.
       ;; The typos: a letter left out, one added, two swapped, one
       ;; replaced, a capital; a contraction and a possessive are words.
       (short "The quick brwon fox jumps ovr the lazy dog.\nTeh letter isn't long, and John's pen is recieved.\n")
       (short-typos '("brwon" "ovr" "Teh" "recieved"))
       (filler "Nothing in this line of the letter is spelled wrong at all.\n")
       (large (concat (apply #'concat (make-list 12 filler))
                      "A wrold of words, and a sentance that ends well.\n"
                      (apply #'concat (make-list 12 filler))
                      "Its last line has a tyop.\n"))
       (large-typos '("wrold" "sentance" "tyop")))
  (setq ispell-program-name program
        ispell-local-dictionary-alist
        `(("spelltools" "[A-Za-z]" "[^A-Za-z]" "[']" nil ("-d" ,dict) nil
           iso-8859-1))
        ispell-dictionary "spelltools"
        ispell-personal-dictionary (expand-file-name "words" work)
        flyspell-issue-message-flag nil
        flyspell-issue-welcome-flag nil)
  (client-check "large text is past flyspell-large-region"
                t (> (length large) flyspell-large-region))
  (client-check "flyspell-buffer, short text" short-typos
                (client-flyspell short))
  (client-check "flyspell-buffer, large text" large-typos
                (client-flyspell large))
  ;; The process ispell-word asks: the right word first, at its offset.
  (let ((answer (client-ispell-word "recieve")))
    (client-check "ispell-word's answer for recieve"
                  '("recieve" 1 "receive")
                  (list (nth 0 answer) (nth 1 answer) (car (nth 2 answer)))))
  (client-check "ispell-word's answer for a known word" t
                (client-ispell-word "letter"))
  (client-check "ispell-word's answer for a contraction" t
                (client-ispell-word "isn't"))
  ;; A word inserted into the personal list is saved and known from then on.
  (ispell-send-string "*spelltoolz\n")
  (ispell-send-string "#\n")
  (client-check "inserted word is known" t (client-ispell-word "spelltoolz"))
  (ispell-kill-ispell t)
  (client-check "personal list saved" "spelltoolz\n"
                (with-temp-buffer
                  (insert-file-contents ispell-personal-dictionary)
                  (buffer-string)))
  (client-check "flyspell-buffer with the personal list" '("ovr")
                (client-flyspell "The spelltoolz fox jumps ovr it.\n"))
  ;; The default dictionary entry passes no -d: the program finds its
  ;; dictionary by itself, here through SPELLCHECK_DICT.
  (ispell-kill-ispell t)
  (setq ispell-dictionary nil)
  (setenv "SPELLCHECK_DICT" dict)
  (client-check "flyspell-buffer, dictionary from SPELLCHECK_DICT" short-typos
                (client-flyspell short))
  ;; A line of the personal list that is not a word neither stops the
  ;; speller nor reaches Emacs: it is skipped, and the list's words count.
  (ispell-kill-ispell t)
  (with-temp-file ispell-personal-dictionary
    (insert "spelltoolz\nnot a word\n"))
  (client-check "flyspell-buffer with a bad line in the personal list" '("ovr")
                (client-flyspell "The spelltoolz fox jumps ovr it.\n"))
  (kill-emacs client-failures))
