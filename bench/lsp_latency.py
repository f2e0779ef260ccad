#!/usr/bin/env python3
"""spellcheck-lsp as an editor drives it: the time from a didChange (one
character typed at the start of the document) to the publishDiagnostics
that answers it, on documents of 3 KB, 100 KB and 5 MB, and the server's
memory with 20 documents of 100 KB open; beside it, the time of
spellcheck-list on the same text (no language server of cspell's can be
installed from the npm registry to compare with).

Usage: bench/lsp_latency.py BUILD_DIR [TEXT_FILE]
The text is TEXT_FILE (the fortunes, or any prose) repeated to each size;
by default the Debian fortunes' "literature" file, else examples/letter.txt.
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

RUNS = 21


def frame(obj):
    body = json.dumps(obj).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


class Client:
    def __init__(self, server, dictionary):
        self.proc = subprocess.Popen([server], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.next_id = 1
        self.request("initialize", {"capabilities": {},
                                    "initializationOptions": {"dictionary": dictionary}})

    def send(self, obj):
        self.proc.stdin.write(frame(obj))
        self.proc.stdin.flush()

    def read(self):
        length = None
        while True:
            line = self.proc.stdout.readline()
            if line in (b"\r\n", b""):
                break
            name, _, value = line.decode().partition(":")
            if name.lower() == "content-length":
                length = int(value)
        return json.loads(self.proc.stdout.read(length))

    def request(self, method, params):
        self.send({"jsonrpc": "2.0", "id": self.next_id, "method": method,
                   "params": params})
        self.next_id += 1
        while "id" not in (message := self.read()):
            pass
        return message

    def notify(self, method, params):
        self.send({"jsonrpc": "2.0", "method": method, "params": params})

    def wait_published(self, uri):
        while True:
            message = self.read()
            if (message.get("method") == "textDocument/publishDiagnostics"
                    and message["params"]["uri"] == uri):
                return message["params"]["diagnostics"]

    def close(self):
        self.request("shutdown", None)
        self.notify("exit", None)
        self.proc.wait()


def text_of_size(source, size):
    text = source
    while len(text.encode()) < size:
        text += source
    return text.encode()[:size].decode(errors="ignore")


def memory_kib(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])


def latency(client, uri, text):
    client.notify("textDocument/didOpen", {"textDocument": {
        "uri": uri, "languageId": "plaintext", "version": 1, "text": text}})
    diagnostics = client.wait_published(uri)
    times = []
    for run in range(RUNS):
        # Typed, then taken back: the text alternates between two states.
        change = ({"range": {"start": {"line": 0, "character": 0},
                             "end": {"line": 0, "character": 0}}, "text": "x"}
                  if run % 2 == 0 else
                  {"range": {"start": {"line": 0, "character": 0},
                             "end": {"line": 0, "character": 1}}, "text": ""})
        start = time.perf_counter()
        client.notify("textDocument/didChange", {
            "textDocument": {"uri": uri, "version": run + 2},
            "contentChanges": [change]})
        client.wait_published(uri)
        times.append((time.perf_counter() - start) * 1000)
    client.notify("textDocument/didClose", {"textDocument": {"uri": uri}})
    client.wait_published(uri)
    return statistics.median(times), len(diagnostics)


def list_time(build, dictionary, text):
    with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
        f.write(text)
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        subprocess.run([os.path.join(build, "bin", "spellcheck-list"),
                        "--dict=" + dictionary, f.name],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        times.append((time.perf_counter() - start) * 1000)
    os.unlink(f.name)
    return statistics.median(times)


def main():
    build = sys.argv[1]
    here = os.path.dirname(os.path.abspath(__file__))
    source_path = (sys.argv[2] if len(sys.argv) > 2 else
                   "/usr/share/games/fortunes/literature")
    if not os.path.exists(source_path):
        source_path = os.path.join(here, "..", "examples", "letter.txt")
    with open(source_path, encoding="utf-8", errors="replace") as f:
        source = f.read()
    server = os.path.join(build, "bin", "spellcheck-lsp")
    dictionary = os.path.join(build, "share", "spelltools", "en_US.dict")
    client = Client(server, dictionary)
    print(f"text: {source_path}; median of {RUNS} runs")
    print("| document | didChange to publishDiagnostics (ms) | diagnostics |"
          " spellcheck-list on the same text (ms) |")
    print("|---|---:|---:|---:|")
    for name, size in (("3 KB", 3000), ("100 KB", 100_000), ("5 MB", 5_000_000)):
        text = text_of_size(source, size)
        ms, count = latency(client, "file:///bench/" + name.replace(" ", ""), text)
        print(f"| {name} | {ms:.2f} | {count} |"
              f" {list_time(build, dictionary, text):.2f} |")
    client.close()

    client = Client(server, dictionary)
    before, _ = memory_kib(client.proc.pid)
    text = text_of_size(source, 100_000)
    for i in range(20):
        uri = f"file:///bench/doc{i}.txt"
        client.notify("textDocument/didOpen", {"textDocument": {
            "uri": uri, "languageId": "plaintext", "version": 1,
            "text": text}})
        client.wait_published(uri)
    rss, peak = memory_kib(client.proc.pid)
    print(f"\nmemory: {before / 1024:.1f} MiB after initialize; with 20 documents"
          f" of 100 KB open: {rss / 1024:.1f} MiB resident, peak {peak / 1024:.1f} MiB")
    client.close()


if __name__ == "__main__":
    main()
