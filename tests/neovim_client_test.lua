-- Neovim's own LSP client (Debian's 0.7) with spellcheck-lsp as its server:
-- the diagnostics of a letter with three typos land on the words, a
-- replacement offered as a code action is applied, a word added to the
-- project's words is no longer marked, and neither is one written into
-- the personal list in the editor and saved. Run by neovim_client_test.sh
-- with the server, the letter and the work tree in the environment.
local server = os.getenv('LSP_SERVER')
local work = os.getenv('LSP_WORK')
local letter = work .. '/letter.txt'

local failures = 0
local function check(ok, what)
  if not ok then
    io.stderr:write('FAILED: ' .. what .. '\n')
    failures = failures + 1
  end
end

-- The diagnostics of the buffer as "LINE:COL-END:WORD", sorted, the
-- columns in bytes from 0 as Neovim keeps them.
local letter_buffer

local function marks()
  local list = {}
  for _, d in ipairs(vim.diagnostic.get(letter_buffer)) do
    local line = vim.api.nvim_buf_get_lines(letter_buffer, d.lnum, d.lnum + 1,
                                            false)[1]
    table.insert(list, string.format('%d:%d-%d:%s', d.lnum, d.col, d.end_col,
                                     line:sub(d.col + 1, d.end_col)))
  end
  table.sort(list)
  return table.concat(list, ' ')
end

local function wait_for(expected)
  vim.wait(10000, function() return marks() == expected end, 20)
  check(marks() == expected, 'diagnostics: expected "' .. expected ..
        '", got "' .. marks() .. '"')
end

-- The code actions offered at the start of the word at LINE:COL.
local function actions_at(line, col)
  vim.api.nvim_win_set_cursor(0, {line + 1, col})
  local params = vim.lsp.util.make_range_params()
  params.context = {diagnostics = {}}
  local answers = vim.lsp.buf_request_sync(0, 'textDocument/codeAction',
                                           params, 10000) or {}
  local list = {}
  for _, answer in pairs(answers) do
    for _, action in ipairs(answer.result or {}) do table.insert(list, action) end
  end
  return list
end

local function find(list, title)
  for _, action in ipairs(list) do
    if action.title == title then return action end
  end
  check(false, 'no code action "' .. title .. '"')
  return nil
end

vim.cmd('edit ' .. letter)
letter_buffer = vim.api.nvim_get_current_buf()
local client = vim.lsp.start_client({name = 'spellcheck', cmd = {server},
                                     root_dir = work})
vim.lsp.buf_attach_client(0, client)

wait_for('0:15-18:teh 1:15-19:wrod 2:3-10:recieve')

local replace = find(actions_at(0, 15), 'Replace with the')
if replace then vim.lsp.util.apply_workspace_edit(replace.edit, 'utf-16') end
check(vim.api.nvim_buf_get_lines(0, 0, 1, false)[1] == 'The cat sat on the mat.',
      'the replacement was not applied')
wait_for('1:15-19:wrod 2:3-10:recieve')

local add = find(actions_at(1, 15), "Add 'wrod' to the project's words")
if add then
  vim.lsp.buf_request_sync(0, 'workspace/executeCommand', add.command, 10000)
end
wait_for('2:3-10:recieve')
local words = io.open(work .. '/.spellcheck-words'):read('*a')
check(words == 'wrod\n', 'the project\'s words hold "' .. words .. '"')

-- The personal list, edited and saved in the editor.
vim.cmd('edit ' .. os.getenv('HOME') .. '/.spellcheck-words')
vim.lsp.buf_attach_client(0, client)
vim.api.nvim_buf_set_lines(0, 0, -1, false, {'recieve'})
vim.cmd('write')
wait_for('')

vim.lsp.stop_client(client)
if failures > 0 then vim.cmd('cquit 1') end
print('neovim client: all checks passed')
vim.cmd('qall!')
