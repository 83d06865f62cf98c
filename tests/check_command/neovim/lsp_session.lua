-- Neovim's own LSP client (0.7, as Debian 12 ships it) on oskel_check --lsp, as a user sets it
-- up: a database opened in code page 932, the diagnostics it shows, a hover on an item header, a
-- completion, and an edit that mends a fault. What the client got goes to RESULT as JSON; every
-- wait is bounded, and Neovim quits whatever happens.
local program = os.getenv('OSKEL_CHECK')
local database = os.getenv('DATABASE')
local result = { published = {} }
local wait_ms = 20000

-- The diagnostics as Neovim keeps them for the buffer, in the order of their lines.
local function shown(buffer)
  local list = {}
  for _, d in ipairs(vim.diagnostic.get(buffer)) do
    table.insert(list, {
      lnum = d.lnum, col = d.col, end_lnum = d.end_lnum, end_col = d.end_col,
      severity = d.severity, message = d.message, source = d.source,
      code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code),
    })
  end
  table.sort(list, function(a, b) return a.lnum < b.lnum end)
  return list
end

local function request(buffer, client_id, method, params)
  local answers = vim.lsp.buf_request_sync(buffer, method, params, wait_ms)
  return answers and answers[client_id] and answers[client_id].result or vim.NIL
end

local ok, failure = pcall(function()
  vim.cmd('edit ++enc=cp932 ' .. vim.fn.fnameescape(database))
  local buffer = vim.api.nvim_get_current_buf()
  local client_id = vim.lsp.start_client({
    name = 'oskel_check',
    cmd = { program, '--lsp' },
    root_dir = vim.fn.fnamemodify(database, ':h'),
    -- Neovim 0.7 sends no locale of its own: the README's set-up names the user's.
    before_init = function(params) params.locale = 'ja' end,
    handlers = {
      ['textDocument/publishDiagnostics'] = function(err, params, context, config)
        table.insert(result.published, params)
        vim.lsp.diagnostic.on_publish_diagnostics(err, params, context, config)
      end,
    },
  })
  assert(client_id, 'the server did not start')
  vim.lsp.buf_attach_client(buffer, client_id)
  assert(vim.wait(wait_ms, function() return #result.published >= 1 end, 20),
         'no diagnostics came')
  result.diagnostics = shown(buffer)

  -- On "item 502", and after "\tHea" of "\tHealSP 10".
  vim.api.nvim_win_set_cursor(0, { 2, 6 })
  result.hover = request(buffer, client_id, 'textDocument/hover',
                         vim.lsp.util.make_position_params())
  vim.api.nvim_win_set_cursor(0, { 4, 4 })
  result.completion = request(buffer, client_id, 'textDocument/completion',
                              vim.lsp.util.make_position_params())

  -- The return that OnConsume lacks, as a line of its own after its last.
  local before = #result.published
  vim.api.nvim_buf_set_lines(buffer, 4, 4, false, { '\treturn' })
  assert(vim.wait(wait_ms, function() return #result.published > before end, 20),
         'no diagnostics came after the change')
  result.mended = shown(buffer)

  vim.lsp.stop_client(client_id)
  result.stopped = vim.wait(wait_ms, function() return vim.lsp.client_is_stopped(client_id) end, 20)
end)
if not ok then
  result.failure = tostring(failure)
end
local file = io.open(os.getenv('RESULT'), 'w')
file:write(vim.fn.json_encode(result))
file:close()
vim.cmd('qall!')
