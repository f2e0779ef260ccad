// The JSON libraries of Debian that spellcheck-lsp could use, side by
// side on the server's own messages: parse a textDocument/didChange of a
// 100 KB and a 5 MB document, print a publishDiagnostics of 1,000
// diagnostics, and what each does with a message cut short and when memory
// runs out. Built and run by bench/json_libraries.sh, one process a
// measurement:
//   json_libraries LIBRARY parse SIZE     median parse time, peak RSS
//   json_libraries LIBRARY print          median time to print
//   json_libraries LIBRARY start          parse one small message (timed
//                                         from outside, as a start-up)
//   json_libraries LIBRARY cut            a message cut short
//   json_libraries LIBRARY memory         parse 64 MB under a 96 MB limit
// LIBRARY is cjson, rapidjson, simdjson or nlohmann, or none for the
// baseline of the message alone. Built with exceptions,
// which nlohmann needs to tell anything at all.
#include <cjson/cJSON.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <simdjson.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

std::string did_change(std::size_t size) {
  std::string text;
  const std::string line = "The quick brown fox jumps over teh lazy dog.\\n";
  while (text.size() < size) text += line;
  return R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":)"
         R"({"textDocument":{"uri":"file:///home/me/letter.txt","version":7},)"
         R"("contentChanges":[{"text":")" +
         text + "\"}]}}";
}

// The length of the text parsed, so that the parse is not optimized away.
std::size_t parse(const std::string& library, const std::string& message,
                  std::string* error) {
  if (library == "none") return message.size();
  if (library == "cjson") {
    cJSON* tree = cJSON_ParseWithLength(message.data(), message.size());
    if (tree == nullptr) {
      *error = "null result";
      return 0;
    }
    const cJSON* changes = cJSON_GetObjectItemCaseSensitive(
        cJSON_GetObjectItemCaseSensitive(tree, "params"), "contentChanges");
    const cJSON* text = cJSON_GetObjectItemCaseSensitive(
        cJSON_GetArrayItem(changes, 0), "text");
    const std::size_t n = std::strlen(text->valuestring);
    cJSON_Delete(tree);
    return n;
  }
  if (library == "rapidjson") {
    rapidjson::Document doc;
    doc.Parse(message.data(), message.size());
    if (doc.HasParseError()) {
      *error = "parse error code " + std::to_string(doc.GetParseError()) +
               " at " + std::to_string(doc.GetErrorOffset());
      return 0;
    }
    return doc["params"]["contentChanges"][0]["text"].GetStringLength();
  }
  if (library == "simdjson") {
    static simdjson::ondemand::parser parser;
    simdjson::padded_string padded(message);
    auto doc = parser.iterate(padded);
    std::string_view text;
    auto e =
        doc["params"]["contentChanges"].at(0)["text"].get_string().get(text);
    if (e) {
      *error = std::string("error code: ") + simdjson::error_message(e);
      return 0;
    }
    return text.size();
  }
  auto doc = nlohmann::json::parse(message, nullptr, false);
  if (doc.is_discarded()) {
    *error = "discarded value";
    return 0;
  }
  return doc["params"]["contentChanges"][0]["text"]
      .get_ref<std::string&>()
      .size();
}

std::size_t print_diagnostics(const std::string& library) {
  constexpr int kCount = 1000;
  if (library == "cjson") {
    cJSON* list = cJSON_CreateArray();
    for (int i = 0; i < kCount; ++i) {
      cJSON* d = cJSON_CreateObject();
      cJSON* range = cJSON_AddObjectToObject(d, "range");
      cJSON* s = cJSON_AddObjectToObject(range, "start");
      cJSON_AddNumberToObject(s, "line", i);
      cJSON_AddNumberToObject(s, "character", 30);
      cJSON* e = cJSON_AddObjectToObject(range, "end");
      cJSON_AddNumberToObject(e, "line", i);
      cJSON_AddNumberToObject(e, "character", 33);
      cJSON_AddNumberToObject(d, "severity", 3);
      cJSON_AddStringToObject(d, "source", "spellcheck");
      cJSON_AddStringToObject(d, "message", "Unknown word: teh");
      cJSON_AddItemToArray(list, d);
    }
    char* text = cJSON_PrintUnformatted(list);
    const std::size_t n = std::strlen(text);
    cJSON_free(text);
    cJSON_Delete(list);
    return n;
  }
  if (library == "rapidjson") {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartArray();
    for (int i = 0; i < kCount; ++i) {
      w.StartObject();
      w.Key("range");
      w.StartObject();
      w.Key("start");
      w.StartObject();
      w.Key("line");
      w.Int(i);
      w.Key("character");
      w.Int(30);
      w.EndObject();
      w.Key("end");
      w.StartObject();
      w.Key("line");
      w.Int(i);
      w.Key("character");
      w.Int(33);
      w.EndObject();
      w.EndObject();
      w.Key("severity");
      w.Int(3);
      w.Key("source");
      w.String("spellcheck");
      w.Key("message");
      w.String("Unknown word: teh");
      w.EndObject();
    }
    w.EndArray();
    return buffer.GetSize();
  }
  if (library == "simdjson") return 0;  // parses only
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < kCount; ++i) {
    list.push_back({{"range",
                     {{"start", {{"line", i}, {"character", 30}}},
                      {"end", {{"line", i}, {"character", 33}}}}},
                    {"severity", 3},
                    {"source", "spellcheck"},
                    {"message", "Unknown word: teh"}});
  }
  return list.dump().size();
}

double median_ms(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

long peak_rss_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string library = argv[1];
  const std::string test = argv[2];
  std::string error;
  if (test == "parse") {
    const std::size_t size = std::stoul(argv[3]);
    const std::string message = did_change(size);
    const long before = peak_rss_kib();
    std::vector<double> times;
    std::size_t n = 0;
    for (int i = 0; i < 21; ++i) {
      const auto start = std::chrono::steady_clock::now();
      n += parse(library, message, &error);
      times.push_back(std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - start)
                          .count());
    }
    (void)before;
    std::printf("%.3f ms, %.1f MiB peak (%zu)\n", median_ms(times),
                peak_rss_kib() / 1024.0, n);
  } else if (test == "print") {
    std::vector<double> times;
    std::size_t n = 0;
    for (int i = 0; i < 21; ++i) {
      const auto start = std::chrono::steady_clock::now();
      n += print_diagnostics(library);
      times.push_back(std::chrono::duration<double, std::milli>(
                          std::chrono::steady_clock::now() - start)
                          .count());
    }
    std::printf("%.3f ms (%zu)\n", median_ms(times), n);
  } else if (test == "start") {
    parse(library, did_change(100), &error);
  } else if (test == "cut") {
    std::string message = did_change(1000);
    message.resize(message.size() / 2);
    parse(library, message, &error);
    std::printf("%s\n", error.c_str());
  } else if (test == "memory") {
    const std::string message = did_change(std::size_t{64} << 20);
    // Room for 16 MB more than is mapped now: not for a copy of the text.
    unsigned long pages = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
      std::fclose(statm);
    }
    const rlim_t room = pages * 4096 + (rlim_t{16} << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    const std::size_t n = parse(library, message, &error);
    std::printf("%s\n", n == 0 ? error.c_str() : "parsed");
  }
  return 0;
}
