--[[ Long comentary
  spanning lins ]]
local vaule = "Strng" -- trailng
