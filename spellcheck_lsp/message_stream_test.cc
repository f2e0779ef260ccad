/*
 * Feeds byte streams to MessageReader and checks what comes out, then checks that write_message
 * produces the same framing. events_of drives next() to the end of a stream and turns the outcome
 * into a list of strings, so a table case is just a stream and the list expected from it. The
 * waiting test uses a pipe instead, because input_waiting() depends on what the descriptor can
 * give at that moment as well as on the bytes already buffered.
 */
#include "spellcheck_lsp/message_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/test_files.h"

namespace {

using testing_support::MemoryFile;
using testing_support::read_all;

// What a reader makes of `stream`: each message's body, and a word for
// each other event.
std::vector<std::string> events_of(const std::string& stream) {
  MemoryFile file(stream);
  MessageReader reader(file.fd());
  std::vector<std::string> events;
  for (;;) {
    std::string_view body;
    switch (reader.next(&body)) {
      case MessageReader::Event::kMessage:
        // The body is copied here because the view points into the reader's buffer, which the next
        // call may move or overwrite.
        events.emplace_back(body);
        continue;
      case MessageReader::Event::kBadHeader:
        events.emplace_back("<bad header>");
        continue;
      case MessageReader::Event::kTooLarge:
        events.emplace_back("<too large>");
        continue;
      case MessageReader::Event::kNoMemory:
        events.emplace_back("<no memory>");
        continue;
      case MessageReader::Event::kReadError:
        events.emplace_back("<read error>");
        return events;
      case MessageReader::Event::kEnd:
        return events;
    }
  }
}

TEST(MessageReader, FramesAndRecovers) {
  // Larger than the 65536 bytes the first read has room for, so next() must call fill() again and
  // grow the buffer before the body is whole.
  const std::string big(200000, 'x');
  struct Case {
    const char* name;
    std::string stream;
    std::vector<std::string> events;
  } cases[] = {
      {"two messages",
       "Content-Length: 2\r\n\r\n{}Content-Length: 3\r\n\r\n[1]",
       {"{}", "[1]"}},
      {"other header lines, any case",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n"
       "content-length:  4 \r\n\r\nnull",
       {"null"}},
      {"a body across reads", "Content-Length: 200000\r\n\r\n" + big, {big}},
      {"empty body",
       "Content-Length: 0\r\n\r\nContent-Length: 1\r\n\r\n1",
       {"", "1"}},
      {"no length",
       "Content-Type: x\r\n\r\n{}Content-Length: 1\r\n\r\n1",
       {"<bad header>", "1"}},
      {"not a number",
       "Content-Length: 1e3\r\n\r\n{}Content-Length: 1\r\n\r\n2",
       {"<bad header>", "2"}},
      {"twenty digits",
       "Content-Length: 99999999999999999999\r\n\r\n{}",
       {"<bad header>"}},
      {"twice",
       "Content-Length: 1\r\nContent-Length: 1\r\n\r\n1",
       {"<bad header>"}},
      {"a line without a colon",
       "Content-Length 1\r\n\r\n1Content-Length: 1\r\n\r\n3",
       {"<bad header>", "3"}},
      {"past the limit",
       "Content-Length: 600000000\r\n\r\n{}",
       {"<too large>"}},
      {"cut short", "Content-Length: 10\r\n\r\n{}", {}},
      {"junk at the end",
       "Content-Length: 1\r\n\r\n1garbage",
       {"1", "<bad header>"}},
      {"a header without end",
       std::string(5000, 'h') + "Content-Length: 1\r\n\r\n4",
       {"<bad header>", "4"}},
      {"a header line of control bytes at the end",
       "Content-Length: 1\r\n\r\n5" +
           std::string("Content-\0\1ngth: 2\r\n\r\n{}", 24),
       {"5", "<bad header>"}},
      {"nothing", "", {}},
  };
  // Bad headers are told once per run of junk. With twenty digits, the header is refused and "{}"
  // remains, but resyncing_ is set, so the end gives no second event. In "junk at the end" a good
  // message came before and cleared resyncing_, so "garbage" is told.
  for (const Case& c : cases) {
    EXPECT_EQ(c.events, events_of(c.stream)) << c.name;
  }
}

// What input_waiting() says decides when the server checks its documents:
// only a header held or bytes to read count, not bytes that begin nothing.
TEST(MessageReader, InputWaiting) {
  int fds[2];
  ASSERT_EQ(0, pipe(fds));
  MessageReader reader(fds[0]);
  // The write end is open and nothing is written, so poll() with a zero timeout finds nothing; a
  // closed end would count as input.
  EXPECT_FALSE(reader.input_waiting());
  const std::string two =
      "Content-Length: 1\r\n\r\n1Content-Length: 1\r\n\r\n2xx";
  ASSERT_EQ(static_cast<ssize_t>(two.size()),
            write(fds[1], two.data(), two.size()));
  EXPECT_TRUE(reader.input_waiting());
  std::string_view body;
  ASSERT_EQ(MessageReader::Event::kMessage, reader.next(&body));
  EXPECT_EQ("1", body);
  // The first next() read everything written, so the pipe is empty and the answer comes from the
  // buffered header alone.
  EXPECT_TRUE(reader.input_waiting());  // the second message is held
  ASSERT_EQ(MessageReader::Event::kMessage, reader.next(&body));
  EXPECT_EQ("2", body);
  EXPECT_FALSE(reader.input_waiting());  // "xx" alone, and nothing to read
  ASSERT_EQ(1, write(fds[1], "C", 1));
  // One unread byte is enough, though "xxC" holds no header.
  EXPECT_TRUE(reader.input_waiting());
  // The reader's destructor frees only its buffer, so both ends are closed here.
  close(fds[0]);
  close(fds[1]);
}

TEST(WriteMessage, HeaderAndBody) {
  MemoryFile file("");
  ASSERT_EQ(0, write_message(file.fd(), "{\"a\":1}"));
  EXPECT_EQ("Content-Length: 7\r\n\r\n{\"a\":1}", read_all(file.fd()));
}

}  // namespace
