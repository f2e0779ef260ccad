;; Commnt for Lisp
(defun my-funcion () "Docstrng here." 'quotd)
