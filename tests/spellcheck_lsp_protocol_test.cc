// spellcheck-lsp through the built program, as an editor drives it: the
// client's messages on standard input, and every message the server
// writes compared byte for byte, with its exit status and the files it
// leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"
#include "tests/support/test_files.h"

namespace {

using testing_support::run_program;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::under_address_sanitizer;

// These tests start the server program anew for each session, hand it the client's whole message
// stream as standard input, and compare the messages it wrote with an exact expected list. Small
// builders make the JSON text of requests, notifications, answers and diagnostics as plain
// strings, since key order and spacing count in the comparison. A session starts in a temporary
// directory holding `dict`, and the mark @DIR@ in messages becomes that directory's path on both
// the sent and the expected side. That replacement has to come before framing, because
// Content-Length counts the final bytes. Further tests repeat such sessions with a huge document,
// with little memory and with a small stack, and one checks the command line.
const std::string kServer = SPELLCHECK_LSP_PATH;

// The dictionary of the runs, found as ./dict in their directory.
constexpr char kDict[] = "a\ncat\nmat\non\nsat\nthe\n";

// Puts the header of the protocol before a message. The length is in bytes, not characters, so a
// body with UTF-8 text counts its encoded size: `{}` becomes `Content-Length: 2\r\n\r\n{}`.
std::string frame(const std::string& body) {
  // The body must be in its final form here; changing its length afterwards would make the header
  // wrong.
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The bodies of the messages framed in `stream`; a stream that is not
// all well-framed messages ends with "<unframed: REST>".
std::vector<std::string> bodies_of(const std::string& stream) {
  // Stays empty for an empty stream, so a server that wrote nothing compares as an empty list.
  std::vector<std::string> bodies;
  std::size_t at = 0;
  while (at < stream.size()) {
    const std::string prefix = "Content-Length: ";
    // The search starts at `at`, so it finds the end of this message's header and not of one
    // already taken.
    const std::size_t end = stream.find("\r\n\r\n", at);
    // A remainder shorter than the prefix also compares unequal, so stray bytes after the last
    // message are caught here too. Keeping them in the list makes the comparison fail and shows
    // them in the output.
    if (stream.compare(at, prefix.size(), prefix) != 0 ||
        end == std::string::npos) {
      bodies.push_back("<unframed: " + stream.substr(at) + ">");
      break;
    }
    // std::stoul stops at the first character that is no digit, here the `\r`. It throws when no
    // digit follows the prefix.
    const std::size_t size = std::stoul(stream.substr(at + prefix.size()));
    bodies.push_back(stream.substr(end + 4, size));
    // Steps over the blank line and the body. For `Content-Length: 2\r\n\r\n{}` at 0, `end` is 17,
    // the body starts at 21 and the next message at 23.
    at = end + 4 + size;
  }
  return bodies;
}

// `params` is JSON text pasted in as it is. When it is empty the key is left out altogether, which
// differs from sending an empty object; pass "{}" for that.
std::string request(int id, const std::string& method,
                    const std::string& params = "") {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"method":")" +
         method + "\"" + (params.empty() ? "" : ",\"params\":" + params) + "}";
}

// Has no id, which is what makes it a notification in JSON-RPC: no answer may follow, so a case
// that sends one lists only what the server writes of its own accord, such as diagnostics.
std::string notification(const std::string& method,
                         const std::string& params = "") {
  return R"({"jsonrpc":"2.0","method":")" + method + "\"" +
         (params.empty() ? "" : ",\"params\":" + params) + "}";
}

// `value` is JSON text, so a null result is given as "null" and a list with its brackets.
std::string result(int id, const std::string& value) {
  return R"({"jsonrpc":"2.0","id":)" + std::to_string(id) + R"(,"result":)" +
         value + "}";
}

// `id` is JSON text rather than a number, because an answer repeats the id in the form it came:
// "5" for a number, "\"x\"" with its quotes for a string, and "null" where no id could be read
// from the message.
std::string error(const std::string& id, int code, const std::string& text) {
  return R"({"jsonrpc":"2.0","id":)" + id + R"(,"error":{"code":)" +
         std::to_string(code) + R"(,"message":")" + text + "\"}}";
}

// Uses id 1, which `initialized` answers; a case's own requests take other ids. Empty `options`
// leave initializationOptions out, so the server runs on its defaults.
std::string initialize(const std::string& options = "",
                       const std::string& capabilities = "{}") {
  return request(
      1, "initialize",
      R"({"processId":null,"rootUri":null,"capabilities":)" + capabilities +
          (options.empty() ? "" : ",\"initializationOptions\":" + options) +
          "}");
}

// The server's answer to `initialize`, not the client's notification of the same name. The
// encoding is UTF-16 unless the client offers UTF-8, and it sets the unit of the character offsets
// in ranges. `"change":2` announces incremental changes, which the cases with `edit` rely on.
std::string initialized(const std::string& encoding = "utf-16") {
  // The pieces join into one literal at compile time, so PROJECT_VERSION must be a string literal.
  // A capability added to the server has to be added here in the same place, or nearly all of the
  // sessions fail.
  return result(
      1,
      R"({"capabilities":{"positionEncoding":")" + encoding +
          R"(","textDocumentSync":{"openClose":true,"change":2,)"
          R"("save":{"includeText":false}},)"
          R"("codeActionProvider":{"codeActionKinds":["quickfix"]},)"
          R"("executeCommandProvider":{"commands":)"
          R"(["spellcheck.addToPersonalList","spellcheck.addToProjectWords"]}},)"
          R"("serverInfo":{"name":"spellcheck-lsp","version":")" PROJECT_VERSION
          R"("}})");
}

// The id 90 stays clear of the small ids the cases use, so the answer to the shutdown cannot be
// confused with another one.
const std::string kShutdown = request(90, "shutdown");
const std::string kShutdownAnswer = result(90, "null");
const std::string kExit = notification("exit");

// The document of most cases; @DIR@ stands for the run's directory.
constexpr char kUri[] = "file://@DIR@/doc.txt";

// The text goes between the quotes without escaping. A `\\n` in a caller's literal is therefore a
// backslash and an n in the message, which JSON reads as a line end; a quote in the text would
// have to be escaped by the caller.
std::string open_text(const std::string& text, int version = 1,
                      const std::string& uri = kUri,
                      const std::string& language = "plaintext") {
  return notification("textDocument/didOpen",
                      R"({"textDocument":{"uri":")" + uri +
                          R"(","languageId":")" + language + R"(","version":)" +
                          std::to_string(version) + R"(,"text":")" + text +
                          "\"}}");
}

// A change of the document: `changes` is the contentChanges array's inside.
std::string change(int version, const std::string& changes) {
  return notification("textDocument/didChange",
                      R"({"textDocument":{"uri":")" + std::string(kUri) +
                          R"(","version":)" + std::to_string(version) +
                          R"(},"contentChanges":[)" + changes + "]}");
}

// Replaces the text from (l1, c1) up to but not including (l2, c2), both counted from 0; equal
// positions insert. In "the cat\nsat on\na mat", edit(0, 4, 2, 2, "dogg ") removes "cat", the
// whole second line and "a ", which leaves "the dogg mat".
std::string edit(int l1, int c1, int l2, int c2, const std::string& text) {
  return R"({"range":{"start":{"line":)" + std::to_string(l1) +
         R"(,"character":)" + std::to_string(c1) + R"(},"end":{"line":)" +
         std::to_string(l2) + R"(,"character":)" + std::to_string(c2) +
         R"(}},"text":")" + text + "\"}";
}

// A range within one line, its end exclusive, so "teh" at the start of a line is 0 to 3. The
// offsets are in the session's encoding: after an emoji and a space, a word starts at 3 in UTF-16,
// where the emoji takes two units, and at 5 in UTF-8, where it takes four bytes.
std::string range(int line, int c1, int c2) {
  return R"({"start":{"line":)" + std::to_string(line) + R"(,"character":)" +
         std::to_string(c1) + R"(},"end":{"line":)" + std::to_string(line) +
         R"(,"character":)" + std::to_string(c2) + "}}";
}

// `word` is the text as it stands in the document, with its capitals. In a code document it may be
// a part of a name: in `int catWrod`, "Wrod" is reported at 7 to 11. Severity 3 is the protocol's
// "information" and the server's default; the settings can change it to 1 to 4.
std::string diagnostic(int line, int c1, int c2, const std::string& word,
                       int severity = 3) {
  return R"({"range":)" + range(line, c1, c2) + R"(,"severity":)" +
         std::to_string(severity) +
         R"(,"source":"spellcheck","message":"Unknown word: )" + word + "\"}";
}

// The publishDiagnostics of the document at `version` (-1: none given).
std::string published(int version, const std::vector<std::string>& diagnostics,
                      const std::string& uri = kUri) {
  // The diagnostics must be given in the order the server writes them, by position in the
  // document. An empty list still makes a message, as that is how the protocol clears earlier
  // diagnostics.
  std::string list;
  for (const std::string& d : diagnostics) {
    list += (list.empty() ? "" : ",") + d;
  }
  // The version is that of the text that was checked. It is left out for a closed document, which
  // has no current version; 0 would still be written.
  return R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics",)"
         R"("params":{"uri":")" +
         uri + "\"" +
         (version >= 0 ? ",\"version\":" + std::to_string(version) : "") +
         R"(,"diagnostics":[)" + list + "]}}";
}

std::string code_action(int id, int line, int c1, int c2) {
  // The context lists no diagnostics, so the server has to find the unknown word from the range
  // and its own copy of the text. An empty range inside a word is enough: 5 to 5 in "cat teh"
  // finds "teh". A line beyond the document is an error here, while an edit there is moved to the
  // end.
  return request(id, "textDocument/codeAction",
                 R"({"textDocument":{"uri":")" + std::string(kUri) +
                     R"("},"range":)" + range(line, c1, c2) +
                     R"(,"context":{"diagnostics":[]}})");
}

// The edit covers the whole unknown word, not the range that was asked about: a request at 5 to 5
// in "cat teh" gets a replacement of 4 to 7.
std::string replace_action(const std::string& with, int line, int c1, int c2) {
  return R"({"title":"Replace with )" + with +
         R"(","kind":"quickfix","edit":{"changes":{")" + std::string(kUri) +
         R"(":[{"range":)" + range(line, c1, c2) + R"(,"newText":")" + with +
         "\"}]}}}";
}

// The title stands twice in the action, once for the menu entry and once inside the command. The
// command for the project's words takes the document's URI as a second argument; the one for the
// personal list takes the word alone.
std::string add_action(const std::string& word, bool project) {
  const std::string title = project
                                ? "Add '" + word + "' to the project's words"
                                : "Add '" + word + "' to the personal list";
  return R"({"title":")" + title +
         R"(","kind":"quickfix","command":{"title":")" + title +
         R"(","command":"spellcheck.)" +
         (project ? "addToProjectWords" : "addToPersonalList") +
         R"(","arguments":[")" + word + "\"" +
         (project ? ",\"" + std::string(kUri) + "\"" : "") + "]}}";
}

// Works on its own copy of `s`. `from` must not be empty: an empty string is found at any
// position, and the loop would not end.
std::string replace_all(std::string s, const std::string& from,
                        const std::string& to) {
  // The search goes on after the inserted text, so a `to` that contains `from` is not replaced
  // again.
  for (std::size_t at = s.find(from); at != std::string::npos;
       at = s.find(from, at + to.size())) {
    s.replace(at, from.size(), to);
  }
  return s;
}

// One session of the table. The rows use designated initializers, which must follow the order of
// the fields here, so a field that is moved means reordering the rows that name it.
struct Case {
  const char* name;
  // The stream: each message framed, or, for a raw piece, as it is.
  std::vector<std::string> in;
  // The expected bodies without their headers, in the order written, with @DIR@ still in place.
  // The list has to be complete, as an extra message also fails the case.
  std::vector<std::string> out;
  // 0 belongs to a session that ends with an exit after a shutdown. An exit without shutdown, an
  // input that just ends and a message too large to skip give 1.
  int status = 0;
  // Files of the run's directory before it ("NAME", "BYTES") and after it.
  std::vector<std::pair<std::string, std::string>> files{};
  // Just the files named here are compared; others that the server leaves behind go unnoticed.
  std::vector<std::pair<std::string, std::string>> files_after{};
  // Without it the directory has no .git entry, so a case about the project's words or its
  // .spellcheckrc needs it set.
  bool git = false;  // the directory is a work tree's root
  // A line the server's log holds, or none.
  std::string log_line{};
};

// A piece of the stream given as it is, not framed.
std::string raw(const std::string& bytes) { return "\x01" + bytes; }

// Prepares the directory, builds the input and runs the server to its end. The whole input is
// ready before the server starts, so a case cannot wait for an answer before it sends the next
// message.
RunResult run_case(const Case& c, TempDir& dir) {
  dir.write("dict", kDict);
  // The home, where the personal list is, apart from the work tree.
  mkdir(dir.file("home").c_str(), 0755);
  // Comes after the home is made, because a case may place home/.spellcheck-words in it.
  for (const auto& [name, bytes] : c.files) dir.write(name, bytes);
  // A .git that is a file with a gitdir line is the form Git uses in linked work trees and
  // submodules; it marks the root without a repository having to be made.
  if (c.git) dir.write(".git", "gitdir: elsewhere\n");
  std::string input;
  for (const std::string& piece : c.in) {
    // The real path is longer or shorter than @DIR@, so it goes in before `frame` counts the
    // bytes.
    const std::string text = replace_all(piece, "@DIR@", dir.path());
    // The mark byte is taken off and the rest sent unframed, which lets a case break the header
    // itself. With `Content-Length: 5` before `{"jsonrpc":"2.0"}`, the body ends after `{"jso` and
    // the remainder runs into the next message's header. The test for an empty text guards the
    // look at its first byte.
    input += !text.empty() && text[0] == '\x01' ? text.substr(1) : frame(text);
  }
  RunOptions options;
  options.cwd = dir.path();
  options.input = input;
  // HOME lies in the run's directory, so the personal list that a session reads and extends is the
  // one the case wrote, and not that of the user who runs the tests.
  options.environment = {"HOME=" + dir.path() + "/home", "SPELLCHECK_DICT"};
  return run_program(kServer, {}, options);
}

// A failed expectation does not stop the loop, so one run reports all the rows that differ, each
// with its name and the server's log.
TEST(SpellcheckLsp, ProtocolTable) {
  // Checks of a document are put off, which decides the order in `out`. Three changes in a row
  // after an opening yield one publication, at version 4, while a request makes the pending one
  // come out before its own answer. That is why some rows send an unknown request such as "x/y"
  // between two steps: without it the state before the second step would not be published. The
  // shutdown request likewise brings out what is still pending before its answer.
  const Case cases[] = {
      {.name = "initialize, shutdown, exit",
       .in = {initialize(), notification("initialized", "{}"), kShutdown,
              kExit},
       .out = {initialized(), kShutdownAnswer}},
      {.name = "exit without shutdown",
       .in = {initialize(), kExit},
       .out = {initialized()},
       .status = 1},
      {.name = "the input ends without exit",
       .in = {initialize(), kShutdown},
       .out = {initialized(), kShutdownAnswer},
       .status = 1},
      {.name = "a request before initialize; notifications dropped",
       .in = {request(5, "textDocument/codeAction", "{}"), open_text("teh"),
              initialize(), kShutdown, kExit},
       .out = {error("5", -32002, "not initialized"), initialized(),
               kShutdownAnswer}},
      {.name = "initialize twice; a request after shutdown",
       .in = {initialize(), initialize(), kShutdown, request(7, "shutdown"),
              kExit},
       .out = {initialized(), error("1", -32600, "initialized already"),
               kShutdownAnswer, error("7", -32600, "shut down")}},
      {.name = "unknown requests and notifications; a string id; cancel",
       .in = {initialize(), request(2, "textDocument/hover", "{}"),
              R"({"jsonrpc":"2.0","id":"x","method":"$/unknown"})",
              notification("$/cancelRequest", R"({"id":2})"),
              notification("workspace/unknown", "{}"), kShutdown, kExit},
       .out = {initialized(), error("2", -32601, "method not found"),
               error(R"("x")", -32601, "method not found"), kShutdownAnswer}},
      {.name = "a document's unknown words, and its close",
       .in = {initialize(), open_text("Teh cat sat on\\nteh mat wrod"),
              request(2, "textDocument/hover", "{}"),
              notification(
                  "textDocument/didClose",
                  R"({"textDocument":{"uri":")" + std::string(kUri) + "\"}}"),
              kShutdown, kExit},
       .out = {initialized(),
               published(
                   1, {diagnostic(0, 0, 3, "Teh"), diagnostic(1, 0, 3, "teh"),
                       diagnostic(1, 8, 12, "wrod")}),
               error("2", -32601, "method not found"), published(-1, {}),
               kShutdownAnswer}},
      {.name = "a clean document: an empty list; a save changes nothing",
       .in = {initialize(), open_text("the cat sat on a mat"),
              notification(
                  "textDocument/didSave",
                  R"({"textDocument":{"uri":")" + std::string(kUri) + "\"}}"),
              kShutdown, kExit},
       .out = {initialized(), published(1, {}), kShutdownAnswer}},
      {.name = "UTF-16: a surrogate pair counts two, an accent one",
       .in = {initialize(),
              open_text("\xF0\x9F\x98\x80 teh caf\xC3\xA9 x\\u00e9 dogg"),
              kShutdown, kExit},
       .out = {initialized(),
               published(1, {diagnostic(0, 3, 6, "teh"),
                             diagnostic(0, 15, 19, "dogg")}),
               kShutdownAnswer}},
      {.name = "UTF-8 when the client offers it: bytes",
       .in = {initialize(
                  "",
                  R"({"general":{"positionEncodings":["utf-16","utf-8"]}})"),
              open_text("\xF0\x9F\x98\x80 teh"), kShutdown, kExit},
       .out = {initialized("utf-8"), published(1, {diagnostic(0, 5, 8, "teh")}),
               kShutdownAnswer}},
      {.name = "CRLF and lone CR line ends",
       .in = {initialize(), open_text("cat\\r\\nteh\\rwrod\\r\\n"),
              change(2, edit(1, 0, 1, 3, "the")), kShutdown, kExit},
       .out = {initialized(), published(2, {diagnostic(2, 0, 4, "wrod")}),
               kShutdownAnswer}},
      {.name = "a burst of changes is checked once, after its last",
       .in = {initialize(), open_text("cat"),
              change(2, edit(0, 3, 0, 3, " teh")),
              change(3, edit(0, 3, 0, 3, " wrod")),
              change(4, R"({"text":"mat dogg"})"), kShutdown, kExit},
       .out = {initialized(), published(4, {diagnostic(0, 4, 8, "dogg")}),
               kShutdownAnswer}},
      {.name = "incremental edits across lines, then the whole text",
       .in = {initialize(), open_text("the cat\\nsat on\\na mat"),
              change(2, edit(0, 4, 2, 2, "dogg ")), code_action(3, 5, 0, 0),
              change(3, edit(0, 0, 0, 3, "") + "," + R"({"text":"teh"})"),
              kShutdown, kExit},
       .out = {initialized(), published(2, {diagnostic(0, 4, 8, "dogg")}),
               error("3", -32602, "range outside the document"),
               published(3, {diagnostic(0, 0, 3, "teh")}), kShutdownAnswer}},
      {.name =
           "an edit past the end is made at the end; past a line, at its end",
       .in = {initialize(), open_text("cat\\nmat"),
              change(2, edit(0, 50, 0, 60, " teh") + "," +
                            edit(9, 0, 9, 4, " wrod")),
              kShutdown, kExit},
       .out = {initialized(),
               published(2, {diagnostic(0, 4, 7, "teh"),
                             diagnostic(1, 4, 8, "wrod")}),
               kShutdownAnswer}},
      {.name = "a change whose range ends before it starts is dropped",
       .in = {initialize(), open_text("cat"),
              change(2, edit(0, 2, 0, 1, "teh")), kShutdown, kExit},
       .out = {initialized(), published(2, {}), kShutdownAnswer}},
      {.name = "settings: severity by name, strict, suggestions",
       .in = {initialize(R"({"severity":"warning","strict":true})"),
              open_text("teh 3rd"), kShutdown, kExit},
       .out = {initialized(),
               published(1, {diagnostic(0, 0, 3, "teh", 2),
                             diagnostic(0, 4, 7, "3rd", 2)}),
               kShutdownAnswer}},
      {.name = "settings changed: severity as a number, accepted lists",
       .in =
           {initialize(), open_text("teh wrod"), request(2, "x/y"),
            notification(
                "workspace/didChangeConfiguration",
                R"({"settings":{"spellcheck":{"severity":1,"accept":["extra"]}}})"),
            kShutdown, kExit},
       .out = {initialized(),
               published(1, {diagnostic(0, 0, 3, "teh"),
                             diagnostic(0, 4, 8, "wrod")}),
               error("2", -32601, "method not found"),
               published(1, {diagnostic(0, 0, 3, "teh", 1)}), kShutdownAnswer},
       .files = {{"extra", "wrod\n"}}},
      {.name = "a change of configuration keeps the settings it does not name",
       .in = {initialize(R"({"strict":true,"severity":"hint"})"),
              open_text("teh 3rd"), request(2, "x/y"),
              notification("workspace/didChangeConfiguration",
                           R"({"settings":{}})"),
              request(3, "x/y"),
              notification("workspace/didChangeConfiguration",
                           R"({"settings":{"severity":"error"}})"),
              kShutdown, kExit},
       .out = {initialized(),
               published(1, {diagnostic(0, 0, 3, "teh", 4),
                             diagnostic(0, 4, 7, "3rd", 4)}),
               error("2", -32601, "method not found"),
               error("3", -32601, "method not found"),
               published(1, {diagnostic(0, 0, 3, "teh", 1),
                             diagnostic(0, 4, 7, "3rd", 1)}),
               kShutdownAnswer}},
      {.name = "invalid settings keep those before",
       .in = {initialize(), open_text("teh"),
              notification("workspace/didChangeConfiguration",
                           R"({"settings":{"severity":"loud"}})"),
              kShutdown, kExit},
       .out =
           {initialized(),
            R"({"jsonrpc":"2.0","method":"window/showMessage","params":{"type":1,"message":"spellcheck: invalid settings, not changed"}})",
            published(1, {diagnostic(0, 0, 3, "teh")}), kShutdownAnswer}},
      {.name = "invalid initializationOptions",
       .in = {initialize(R"({"suggestions":99})"), kExit},
       .out = {error("1", -32602, "invalid initializationOptions")},
       .status = 1},
      {.name = "a dictionary that cannot be opened, told in the server's name",
       .in = {initialize(R"({"dictionary":"missing.dict"})"), kExit},
       .out = {error("1", -32603, "the dictionary cannot be opened")},
       .status = 1,
       .log_line = "spellcheck-lsp: missing.dict: No such file or directory"},
      {.name = "a code document by its languageId: names cut into parts",
       .in = {initialize(),
              open_text("int catWrod = 1; // the mat wrod\nsat(dogg);", 1,
                        "file://@DIR@/main", "cpp"),
              kShutdown, kExit},
       .out = {initialized(),
               published(
                   1,
                   {diagnostic(0, 7, 11, "Wrod"), diagnostic(0, 28, 32, "wrod"),
                    diagnostic(1, 4, 8, "dogg")},
                   "file://@DIR@/main"),
               kShutdownAnswer}},
      {.name = "a markdown document by its name: a code block skipped",
       .in = {initialize(),
              open_text("the cat\n```\nwrod dogg\n```\nsat `dogg` wrod", 1,
                        "file://@DIR@/notes.md"),
              kShutdown, kExit},
       .out = {initialized(),
               published(1, {diagnostic(4, 11, 15, "wrod")},
                         "file://@DIR@/notes.md"),
               kShutdownAnswer}},
      {.name = "code actions: suggestions and the additions",
       .in = {initialize(R"({"suggestions":1})"), open_text("cat teh"),
              code_action(2, 0, 5, 5), code_action(3, 0, 0, 1), kShutdown,
              kExit},
       .out = {initialized(), published(1, {diagnostic(0, 4, 7, "teh")}),
               result(2, "[" + replace_action("the", 0, 4, 7) + "," +
                             add_action("teh", false) + "," +
                             add_action("teh", true) + "]"),
               result(3, "[]"), kShutdownAnswer},
       .git = true},
      {.name =
           "added to the personal list: written, every document checked again",
       .in =
           {initialize(), open_text("teh wrod"),
            open_text("teh", 1, "untitled:Untitled-1"),
            request(
                2,
                "workspace/executeCommand",
                R"({"command":"spellcheck.addToPersonalList","arguments":["teh"]})"),
            kShutdown, kExit},
       .out = {initialized(),
               published(1, {diagnostic(0, 0, 3, "teh"),
                             diagnostic(0, 4, 8, "wrod")}),
               published(1, {diagnostic(0, 0, 3, "teh")},
                         "untitled:Untitled-1"),
               published(1, {diagnostic(0, 4, 8, "wrod")}),
               published(1, {}, "untitled:Untitled-1"), result(2, "null"),
               kShutdownAnswer},
       .files = {{"home/.spellcheck-words", "# mine\ncat\n"}},
       .files_after = {{"home/.spellcheck-words", "# mine\ncat\nteh\n"}}},
      {.name =
           "the project's words are accepted, as spellcheck-list accepts them",
       .in = {initialize(), open_text("teh wrod"), kShutdown, kExit},
       .out = {initialized(), published(1, {diagnostic(0, 0, 3, "teh")}),
               kShutdownAnswer},
       .files = {{".spellcheck-words", "wrod\n"}},
       .git = true},
      {.name = "added to the project's words",
       .in =
           {initialize(), open_text("teh"),
            request(
                2,
                "workspace/executeCommand",
                R"({"command":"spellcheck.addToProjectWords","arguments":["teh",")" +
                    std::string(kUri) + "\"]}"),
            request(
                3,
                "workspace/executeCommand",
                R"({"command":"spellcheck.addToProjectWords","arguments":["t-h",")" +
                    std::string(kUri) + "\"]}"),
            request(4, "workspace/executeCommand",
                    R"({"command":"spellcheck.remove","arguments":["teh"]})"),
            kShutdown, kExit},
       .out = {initialized(), published(1, {diagnostic(0, 0, 3, "teh")}),
               published(1, {}), result(2, "null"),
               error("3", -32602, "not a word"),
               error("4", -32602, "unknown command"), kShutdownAnswer},
       .files_after = {{".spellcheck-words", "teh\n"}},
       .git = true},
      {.name = "the work tree's .spellcheckrc: its accepted lists, its modes",
       .in = {initialize(), open_text("catt wrod\\n```\\ndogg\\n```\\nsat"),
              kShutdown, kExit},
       .out = {initialized(), published(1, {diagnostic(0, 0, 4, "catt")}),
               kShutdownAnswer},
       .files =
           {{".spellcheckrc",
             "# the project's\n--accept=words.txt\n--mode=markdown:*.txt\n"},
            {"words.txt", "wrod\n"}},
       .git = true},
      {.name = "a dictionary of the work tree's where its .spellcheckrc names "
               "one",
       .in = {initialize(), open_text("teh wrod cat"),
              open_text("teh wrod cat", 1, "untitled:Untitled-1"), kShutdown,
              kExit},
       .out = {initialized(), published(1, {diagnostic(0, 9, 12, "cat")}),
               published(
                   1, {diagnostic(0, 0, 3, "teh"), diagnostic(0, 4, 8, "wrod")},
                   "untitled:Untitled-1"),
               kShutdownAnswer},
       .files = {{".spellcheckrc", "--dict=other.dict\n"},
                 {"other.dict", "teh\nwrod\n"}},
       .git = true},
      {.name = "a malformed header is answered and skipped",
       .in = {initialize(), raw("Content-Lenght: 2\r\n\r\n{}"),
              raw("Content-Length: x\r\n\r\n{}"), kShutdown, kExit},
       .out = {initialized(), error("null", -32700, "malformed header"),
               error("null", -32700, "malformed header"), kShutdownAnswer}},
      {.name = "a Content-Length too short, then one too large",
       .in = {initialize(),
              raw("Content-Length: 5\r\n\r\n{\"jsonrpc\":\"2.0\"}"), kShutdown,
              raw("Content-Length: 999999999999\r\n\r\n")},
       .out = {initialized(), error("null", -32700, "invalid JSON"),
               error("null", -32700, "malformed header"), kShutdownAnswer,
               error("null", -32600, "message too large")},
       .status = 1},
      {.name = "invalid JSON, invalid UTF-8, nesting too deep, not a request",
       .in = {initialize(), "{\"jsonrpc\":", "\"\xC3\x28\"",
              // An escape before a letter outside ASCII: invalid JSON, but
              // valid UTF-8.
              "\"\\\xC3\xA9\"", std::string(100, '[') + std::string(100, ']'),
              "[]", R"({"jsonrpc":"2.0","id":[1],"method":"x"})",
              R"({"jsonrpc":"2.0","id":4,"method":7})",
              R"({"jsonrpc":"2.0","id":5})",
              R"({"jsonrpc":"2.0","id":6,"result":null})", kShutdown, kExit},
       .out = {initialized(), error("null", -32700, "invalid JSON"),
               error("null", -32700, "the message is not valid UTF-8"),
               error("null", -32700, "invalid JSON"),
               error("null", -32700, "the message is nested too deeply"),
               error("null", -32600, "invalid request"),
               error("null", -32600, "invalid id"),
               error("4", -32600, "invalid request"),
               error("5", -32600, "invalid request"), kShutdownAnswer}},
      {.name = "a code action for a document not open; bad params",
       .in = {initialize(),
              request(2, "textDocument/codeAction",
                      R"({"textDocument":{"uri":"file:///x"},"range":)" +
                          range(0, 0, 0) + "}"),
              request(3, "textDocument/codeAction", R"({"range":7})"),
              request(4, "workspace/executeCommand",
                      R"({"command":"spellcheck.addToPersonalList"})"),
              kShutdown, kExit},
       .out = {initialized(), error("2", -32602, "document not open"),
               error("3", -32602, "invalid params"),
               error("4", -32602, "invalid params"), kShutdownAnswer}},
  };
  for (const Case& c : cases) {
    // A new directory for each row, so that word lists and settings files of one case cannot
    // change the next.
    TempDir dir;
    const RunResult run = run_case(c, dir);
    std::vector<std::string> expected;
    for (const std::string& body : c.out) {
      // Takes the same path as the input did; the server repeats the client's URIs, so the two
      // sides agree.
      expected.push_back(replace_all(body, "@DIR@", dir.path()));
    }
    // Comparing whole lists catches a missing, additional or misplaced message as well as a wrong
    // byte.
    EXPECT_EQ(expected, bodies_of(run.out)) << c.name << "\n" << run.err;
    EXPECT_EQ(c.status, run.status) << c.name << "\n" << run.err;
    if (!c.log_line.empty()) {
      // The newline makes the text match up to the end of a log line, while anything may stand
      // before it.
      EXPECT_NE(std::string::npos, run.err.find(c.log_line + "\n"))
          << c.name << "\n"
          << run.err;
    }
    // Read after the server has exited, so its writes are finished by then.
    for (const auto& [name, bytes] : c.files_after) {
      EXPECT_EQ(bytes, dir.read(name)) << c.name << ": " << name;
    }
  }
}

// A document of 100 MB: a line "cat sat on a mat" many times, with an
// unknown word at its start and its end.
std::string large_document_stream(std::size_t size, const std::string& dir) {
  // 18 bytes as sent: 16 characters, a backslash and an n. The server sees 17, since the escape
  // becomes one line end.
  const std::string line = "cat sat on a mat\\n";
  std::string text = "teh ";
  // The loop passes `size` by at most 17 bytes and the last word adds 4, so 64 spare bytes avoid a
  // second allocation of this length.
  text.reserve(size + 64);
  while (text.size() < size) text += line;
  // Follows the last line end, so it stands alone on the final line, at 0 to 4.
  text += "wrod";
  // Four messages, with the directory filled in before the second is framed. There is no
  // `initialized` notification, and the server does not need one.
  return frame(initialize()) +
         frame(replace_all(open_text(text), "@DIR@", dir)) + frame(kShutdown) +
         frame(kExit);
}

// Shows that a document of this size is read, decoded and checked to its very end: the second
// diagnostic is right only if the line count held all the way.
TEST(SpellcheckLsp, DocumentOf100Megabytes) {
  TempDir dir;
  dir.write("dict", kDict);
  RunOptions options;
  options.cwd = dir.path();
  // The directory itself serves as the home here, as no personal list takes part.
  options.environment = {"HOME=" + dir.path()};
  // 104857600 bytes, the size of the text as escaped JSON. The loop adds (104857600 - 4) / 18
  // lines, rounded up, which is 5825422, and that is also the 0-based number of the line holding
  // "wrod".
  const std::size_t size = std::size_t{100} << 20;
  options.input = large_document_stream(size, dir.path());
  const RunResult run = run_program(kServer, {}, options);
  // Each line of 16 characters was written as 17 bytes of JSON ("\\n").
  const int lines = static_cast<int>((size - 4 + 17) / 18);
  // The extra parentheses keep the commas inside the braces from being read as separators of the
  // macro's arguments.
  EXPECT_EQ((std::vector<std::string>{
                initialized(),
                replace_all(published(1, {diagnostic(0, 0, 3, "teh"),
                                          diagnostic(lines, 0, 4, "wrod")}),
                            "@DIR@", dir.path()),
                kShutdownAnswer}),
            bodies_of(run.out))
      << run.err;
  EXPECT_EQ(0, run.status);
}

// A message that does not fit in memory must cost just that message: the server answers with an
// error, gives the memory back and still handles the shutdown that follows.
TEST(SpellcheckLsp, MemoryShortAnswersAndGoesOn) {
  // AddressSanitizer reserves a huge range of addresses for its shadow memory, so a limit on the
  // address space would stop the program at its start.
  if (under_address_sanitizer())
    GTEST_SKIP() << "RLIMIT_AS cannot be used under ASan";
  TempDir dir;
  dir.write("dict", kDict);
  RunOptions options;
  options.cwd = dir.path();
  options.environment = {"HOME=" + dir.path()};
  // Room for the message, not for its text parsed besides.
  options.address_space_limit = std::uint64_t{160} << 20;
  // The same stream as in the test above. The message takes about 105 million bytes of the 168
  // million allowed, and its decoded text would need another 99 million.
  options.input = large_document_stream(std::size_t{100} << 20, dir.path());
  const RunResult run = run_program(kServer, {}, options);
  // The id is null because didOpen is a notification and has none. No diagnostics are expected,
  // since the document was not opened.
  EXPECT_EQ((std::vector<std::string>{initialized(),
                                      error("null", -32603, "memory short"),
                                      kShutdownAnswer}),
            bodies_of(run.out))
      << run.err;
  // The shutdown was answered and the exit followed it, so the earlier error does not change the
  // status.
  EXPECT_EQ(0, run.status);
}

// Runs that end without a session: each prints its text and exits, with no directory, dictionary
// or input prepared.
TEST(SpellcheckLsp, CommandLine) {
  struct Case {
    std::vector<std::string> args;
    // Just the beginning of standard output is compared, so the help text may grow after its usage
    // line. An empty string matches any output.
    std::string out_start;
    // Compared in full, unlike the output, so the help and version rows also require that nothing
    // goes to standard error.
    std::string err;
    // 2 marks a wrong use of the command line, apart from the 1 of a session that ended badly.
    int status;
  } cases[] = {
      {{"--help"}, "Usage: spellcheck-lsp [--stdio]\n", "", 0},
      {{"-h"}, "Usage: spellcheck-lsp [--stdio]\n", "", 0},
      {{"--version"},
       "spellcheck-lsp (spelltools) " PROJECT_VERSION "\n",
       "",
       0},
      {{"--stdio", "--lsp"},
       "",
       "spellcheck-lsp: unrecognized argument '--lsp'\n"
       "Try 'spellcheck-lsp --help' for more information.\n",
       2},
  };
  for (const Case& c : cases) {
    const RunResult run = run_program(kServer, c.args);
    // substr gives what there is when the output is shorter, so too little output fails the
    // comparison instead of throwing. args[0] names the row in a failure, so each row needs at
    // least one argument.
    EXPECT_EQ(c.out_start, run.out.substr(0, c.out_start.size())) << c.args[0];
    EXPECT_EQ(c.err, run.err) << c.args[0];
    EXPECT_EQ(c.status, run.status) << c.args[0];
  }
}

// A session of every kind of message, the JSON nested as deep as it may
// be, in a stack of 64 KiB, as the other programs run.
TEST(SpellcheckLsp, SessionIn64KiBOfStack) {
  // The limit of 64 KiB would hit the instrumented program's larger frames first.
  if (under_address_sanitizer()) {
    GTEST_SKIP() << "AddressSanitizer needs a larger stack of its own";
  }
  TempDir dir;
  // The 64 nested brackets are within the depth the parser takes, so they fail as "invalid
  // request" and not as "nested too deeply", the answer the table expects for 100. A parser that
  // recurses must therefore get through 64 levels on this stack.
  const std::vector<std::string> in = {
      initialize(R"({"suggestions":1})"),
      open_text("cat teh"),
      std::string(64, '[') + std::string(64, ']'),
      code_action(2, 0, 5, 5),
      kShutdown,
      kExit};
  RunOptions options;
  dir.write("dict", kDict);
  // Makes the directory a work tree's root, so that the code action also offers the project's
  // words.
  dir.write(".git", "gitdir: elsewhere\n");
  std::string input;
  for (const std::string& piece : in) {
    // No piece here is raw, so each one is framed, after the path is filled in.
    input += frame(replace_all(piece, "@DIR@", dir.path()));
  }
  options.cwd = dir.path();
  options.input = input;
  // The home must exist before the run but holds no personal list, so "teh" stays unknown.
  mkdir(dir.file("home").c_str(), 0755);
  options.environment = {"HOME=" + dir.file("home")};
  // Applies to the server process; running out of stack would end it by a signal, and the messages
  // and status below would not match.
  options.stack_limit = 64 * 1024;
  const RunResult run = run_program(kServer, {}, options);
  // The error for the brackets comes before the diagnostics, although the document was opened
  // first: its check waits until the code action asks for it.
  const std::vector<std::string> expected = {
      initialized(), error("null", -32600, "invalid request"),
      replace_all(published(1, {diagnostic(0, 4, 7, "teh")}), "@DIR@",
                  dir.path()),
      replace_all(result(2, "[" + replace_action("the", 0, 4, 7) + "," +
                                add_action("teh", false) + "," +
                                add_action("teh", true) + "]"),
                  "@DIR@", dir.path()),
      kShutdownAnswer};
  EXPECT_EQ(expected, bodies_of(run.out)) << run.err;
  EXPECT_EQ(0, run.status);
}

}  // namespace
