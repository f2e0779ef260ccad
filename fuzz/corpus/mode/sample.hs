{- Nestd {- inner -} coment -}
mian = putStrLn "Helo" -- endd
