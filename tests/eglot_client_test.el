;;; eglot_client_test.el --- Emacs' eglot as a client of spellcheck-lsp -*- lexical-binding: t -*-
;; Run by eglot_client_test.sh: emacs --batch -Q -l eglot_client_test.el
;; SERVER WORK, where WORK is a git work tree holding letter.txt.  The
;; diagnostics of the letter's three typos land on the words (the regions
;; eglot makes of them for flymake), a replacement offered as a code action
;; is applied, and a word added to the project's words is no longer
;; marked.
(require 'eglot)
(require 'flymake)

(defvar lsp-test-failures 0)

(defun lsp-test-check (ok what)
  (unless ok
    (message "FAILED: %s" what)
    (setq lsp-test-failures (1+ lsp-test-failures))))

(defvar lsp-test-published nil
  "The regions of the diagnostics that the server published last, as
eglot maps them onto the buffer for flymake.")

;; Flymake, driven by idle timers that never fire in batch, may show a
;; list late; the diagnostics are taken where eglot receives them.
(cl-defmethod eglot-handle-notification :before
  (_server (_method (eql textDocument/publishDiagnostics)) &key uri diagnostics
           &allow-other-keys)
  (with-current-buffer (find-buffer-visiting (eglot--uri-to-path uri))
    (setq lsp-test-published
          (mapcar (lambda (d) (eglot--range-region (plist-get d :range)))
                  diagnostics))))

(defun lsp-test-marks ()
  "The diagnostics as \"LINE:COLUMN:WORD\", sorted: LINE from 1, COLUMN
the characters before the word in its line, as Emacs counts them."
  (let ((marks
         (mapcar (lambda (region)
                   (let ((beg (car region)))
                     (format "%d:%d:%s"
                             (line-number-at-pos beg)
                             (save-excursion
                               (goto-char beg)
                               (- beg (line-beginning-position)))
                             (buffer-substring-no-properties beg (cdr region)))))
                 lsp-test-published)))
    (mapconcat #'identity (sort marks #'string<) " ")))

(defun lsp-test-wait-for (expected)
  (let ((tries 0))
    (while (and (< tries 200) (not (equal (lsp-test-marks) expected)))
      (accept-process-output nil 0.05)
      (setq tries (1+ tries))))
  (lsp-test-check (equal (lsp-test-marks) expected)
                  (format "diagnostics: expected %S, got %S"
                          expected (lsp-test-marks))))

(defun lsp-test-action (line column title)
  "The code action TITLE offered at LINE (from 1) and COLUMN."
  (goto-char (point-min))
  (forward-line (1- line))
  (forward-char column)
  (let ((action (seq-find (lambda (a) (equal (plist-get a :title) title))
                          (eglot-code-actions (point) (point)))))
    (lsp-test-check action (format "no code action %S" title))
    action))

(let* ((server (nth 0 command-line-args-left))
       (work (file-name-as-directory (nth 1 command-line-args-left)))
       (eglot-server-programs `((text-mode . (,server))))
       (eglot-sync-connect t))
  (setq command-line-args-left nil)
  (find-file (concat work "letter.txt"))
  (text-mode)
  (eglot '(text-mode) (project-current) 'eglot-lsp-server (list server)
         "plaintext")
  (lsp-test-wait-for "1:15:teh 2:11:wrod 3:3:recieve")

  (let ((replace (lsp-test-action 1 15 "Replace with the")))
    (when replace (eglot--apply-workspace-edit (plist-get replace :edit))))
  ;; Eglot tells the server of a change when Emacs is idle, which it never
  ;; is in batch, or before its next request: it is told now.
  (eglot--signal-textDocument/didChange)
  (lsp-test-check (equal (buffer-substring-no-properties
                          (point-min) (line-end-position 1))
                         "The cat sat on the mat.")
                  "the replacement was not applied")
  (lsp-test-wait-for "2:11:wrod 3:3:recieve")

  (let ((add (lsp-test-action 2 11 "Add 'wrod' to the project's words")))
    (when add
      (let ((command (plist-get add :command)))
        (eglot-execute-command (eglot-current-server)
                               (intern (plist-get command :command))
                               (plist-get command :arguments)))))
  (lsp-test-wait-for "3:3:recieve")
  (lsp-test-check (equal (with-temp-buffer
                           (insert-file-contents (concat work ".spellcheck-words"))
                           (buffer-string))
                         "wrod\n")
                  "the project's words do not hold wrod")
  (eglot-shutdown (eglot-current-server))
  (if (> lsp-test-failures 0)
      (kill-emacs 1)
    (message "eglot client: all checks passed")
    (kill-emacs 0)))
