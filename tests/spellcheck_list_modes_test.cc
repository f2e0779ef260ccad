// spellcheck-list reading files in their modes, through the built program
// and the installed dictionary of the build tree (with the words of code
// beside it): a fixture of each kind of file with an unknown word in each
// region that its mode checks and one in each region that it skips; the
// mode chosen by --mode; names cut into their parts; runs that look
// random; the directives in the text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using testing_support::read_file;
using testing_support::RunOptions;
using testing_support::RunResult;
using testing_support::TempDir;

const std::string kList = SPELLCHECK_LIST_PATH;
const std::string kModes = std::string(FIXTURE_DIR) + "/spellcheck-list/modes";
const std::string kBuiltDict = BUILT_DEFAULT_DICT;

class ListModesTest : public ::testing::Test {
 protected:
  // Runs spellcheck-list with the built dictionary in the fixtures of the
  // modes, with no personal list.
  RunResult run(std::vector<std::string> args, const std::string& input = "") {
    args.insert(args.begin(), "--dict=" + kBuiltDict);
    RunOptions options;
    options.cwd = kModes;
    options.input = input;
    options.environment = {"HOME=" + home_.path(), "SPELLCHECK_DICT"};
    return run_program(kList, args, options);
  }

  TempDir home_;
};

// Each fixture read in the mode that its name chooses: what is listed,
// "LINE:COLUMN: WORD" after the file's name. The words of the regions
// skipped (code, markup, commands, math, front matter keys, ...) are
// unknown too, and never listed; outside text no word of three letters
// or fewer is listed (cel, kee, tst).
TEST_F(ListModesTest, EachKindOfFileInItsMode) {
  struct Case {
    std::string file;
    std::string list;
  };
  const Case cases[] = {
      {"sample.c",
       "1:12: coment\n"
       "3:11: comennt\n"
       "4:12: recieve\n"
       "4:38: sorce\n"
       "5:11: Helllo\n"
       "5:25: itmes\n"
       "5:35: sorce\n"
       "5:50: trailng\n"
       "6:17: sorce\n"
       "6:25: tesst\n"},
      {"sample.py",
       "2:4: Modul\n"
       "2:10: docstrng\n"
       "6:5: proccess\n"
       "6:14: valeu\n"
       "7:9: coment\n"
       "8:14: Totl\n"
       "8:20: valeu\n"
       "8:31: itemz\n"
       "8:44: nmae\n"
       "8:51: wrold\n"},
      {"sample.sh",
       "2:3: Commnt\n"
       "2:17: scrpt\n"
       "3:7: Strng\n"
       "3:20: singel\n"
       "3:33: PATHH\n"
       "3:42: endd\n"},
      {"Makefile",
       "1:3: Buld\n"
       "1:12: progam\n"
       "2:6: mian\n"
       "3:11: progrm\n"
       "3:18: mian\n"
       "3:28: linkk\n"},
      {"sample.sql",
       "1:4: Selekt\n"
       "2:8: naem\n"
       "2:18: tabel\n"
       "2:27: blok\n"
       "2:46: Vlaue\n"},
      {"sample.lua",
       "1:11: comentary\n"
       "2:12: lins\n"
       "3:7: vaule\n"
       "3:16: Strng\n"
       "3:26: trailng\n"},
      {"sample.hs",
       "1:4: Nestd\n"
       "1:22: coment\n"
       "2:1: mian\n"
       "2:18: Helllo\n"
       "2:29: endd\n"},
      {"sample.el",
       "1:4: Commnt\n"
       "2:11: funcion\n"
       "2:23: Docstrng\n"
       "2:40: quotd\n"},
      {"sample.ini",
       "1:3: Commnt\n"
       "2:2: sectoin\n"
       "3:7: Vlaue\n"
       "3:18: wrods\n"
       "4:3: anothr\n"},
      {"sample.css",
       "1:4: Stlye\n"
       "2:2: headr\n"
       "2:10: colr\n"
       "2:31: Contnt\n"},
      {"sample.json",
       "1:3: nmae\n"
       "1:11: Valeu\n"
       "1:24: tyop\n"
       "1:40: itme\n"
       "1:86: plac\n"},
      {"sample.md",
       "2:8: Somm\n"
       "4:3: Headng\n"
       "6:28: lnkk\n"
       "6:33: txet\n"
       "6:72: txet\n"
       "7:19: elemnt\n"
       "15:5: lsit\n"
       "16:3: tabel\n"
       "17:8: commnt\n"},
      {"sample.tex",
       "4:10: Introductoin\n"
       "5:23: txet\n"
       "10:5: comentary\n"
       "14:30: txet\n"},
      {"sample.html",
       "2:30: Titel\n"
       "5:22: Paragrph\n"
       "5:49: entty\n"
       "5:87: txet\n"
       "6:8: comentt\n"
       "7:26: nmae\n"
       "7:52: Titl\n"},
      {"sample.svg",
       "1:68: Circel\n"
       "1:121: Lable\n"},
      {"sample.1",
       "3:1: spellchk\n"
       "3:15: chekcer\n"
       "5:4: spellchk\n"
       "6:10: fiels\n"
       "6:26: lsts\n"
       "6:43: wrods\n"
       "6:58: smal\n"
       "7:7: comennt\n"},
      {"script",
       "2:8: Helllo\n"
       "2:20: coment\n"},
      {"plain.txt",
       "1:9: tekst\n"
       "1:21: backticks\n"
       "1:66: HTTPServr\n"},
  };
  for (const Case& c : cases) {
    std::string expected;
    for (std::size_t start = 0; start < c.list.size();) {
      const std::size_t end = c.list.find('\n', start) + 1;
      expected += c.file + ":" + c.list.substr(start, end - start);
      start = end;
    }
    const RunResult r = run({c.file});
    EXPECT_EQ(expected, r.out) << c.file;
    EXPECT_EQ("", r.err) << c.file;
    EXPECT_EQ(1, r.status) << c.file;
  }
}

// The mode of --mode: for every file and standard input, else for the
// names that a glob matches, the last that matches winning; standard input
// is text without it. --strict reads every file as spellcheck reads it.
TEST_F(ListModesTest, ModeChosenByOption) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  const std::string tag = "<p title=\"Titl\">Helllo</p>\n";
  const Case cases[] = {
      {{}, tag, "(standard input):1:11: Titl\n(standard input):1:17: Helllo\n"},
      {{"--mode=html"},
       tag,
       "(standard input):1:11: Titl\n(standard input):1:17: Helllo\n"},
      {{"--mode=code"},
       tag,
       "(standard input):1:11: Titl\n(standard input):1:17: Helllo\n"},
      {{"--mode=tex"},
       "\\textbf{Boldd} \\lable{x}\n",
       "(standard input):1:9: Boldd\n"},
      {{"--mode=markdown"}, tag, "(standard input):1:17: Helllo\n"},
      // A glob names no standard input.
      {{"--mode=markdown:*"},
       tag,
       "(standard input):1:11: Titl\n(standard input):1:17: Helllo\n"},
      {{"--mode=markdown:*.txt", "plain.txt"},
       "",
       "plain.txt:1:9: tekst\nplain.txt:1:66: HTTPServr\n"},
      {{"--mode=code", "plain.txt"},
       "",
       "plain.txt:1:9: tekst\nplain.txt:1:21: backticks\n"
       "plain.txt:1:70: Servr\n"},
      // --mode=MODE over the globs; the last glob that matches.
      {{"--mode=text", "--mode=code:*.txt", "plain.txt"},
       "",
       "plain.txt:1:9: tekst\nplain.txt:1:21: backticks\n"
       "plain.txt:1:66: HTTPServr\n"},
      {{"--mode=code:*.txt", "--mode=text", "plain.txt"},
       "",
       "plain.txt:1:9: tekst\nplain.txt:1:21: backticks\n"
       "plain.txt:1:66: HTTPServr\n"},
      {{"--mode=text:*.txt", "--mode=code:plain.*", "plain.txt"},
       "",
       "plain.txt:1:9: tekst\nplain.txt:1:21: backticks\n"
       "plain.txt:1:70: Servr\n"},
      {{"--mode=tex:modes/*.c", "sample.css"},
       "",
       "sample.css:1:4: Stlye\nsample.css:2:2: headr\n"
       "sample.css:2:10: colr\nsample.css:2:31: Contnt\n"},
      // --strict: every word, as spellcheck marks them.
      {{"--strict", "--mode=code"},
       "/* tesst */ int x = 1; // getElemnt\n",
       "(standard input):1:4: tesst\n(standard input):1:21: 1\n"
       "(standard input):1:27: getElemnt\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run(c.args, c.input);
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    EXPECT_EQ(c.out, r.out) << shown;
    EXPECT_EQ("", r.err) << shown;
    EXPECT_EQ(1, r.status) << shown;
  }
  const RunResult bad = run({"--mode=python", "sample.py"});
  EXPECT_EQ("", bad.out);
  EXPECT_EQ(
      "spellcheck-list: --mode takes text, markdown, tex, html, roff or code, "
      "alone or as MODE:GLOB, not 'python'\n"
      "Try 'spellcheck-list --help' for more information.\n",
      bad.err);
  EXPECT_EQ(2, bad.status);
}

// Names cut into their parts, each looked up alone and listed at its own
// column; parts of three letters or fewer are not listed in names. In code
// a run of capitals before a small letter is cut before its last capital,
// and digits and _ cut too; in text only a small letter before a capital
// cuts, and _ and digits separate words as ever.
TEST_F(ListModesTest, NamesCutIntoParts) {
  struct Case {
    std::string name;
    std::string text;  // the columns listed, as text reads the name
    std::string code;  // as code reads it
  };
  const Case cases[] = {
      {"getRecieveBuffer", "4: Recieve", "4: Recieve"},
      {"HTTPServr", "1: HTTPServr", "5: Servr"},
      // Two known words run together are known: XMLHttp, getmalloc; not
      // with an ending alone after a word (funcion).
      {"XMLHttpRequst", "8: Requst", "8: Requst"},
      {"getmalloc", "1: getmalloc", ""},
      {"ptr_funcion", "1: ptr 5: funcion", "5: funcion"},
      {"getHTTPRespnse", "4: HTTPRespnse", "8: Respnse"},
      {"ABCDefgh", "1: ABCDefgh", "4: Defgh"},
      {"parse_confgi_file", "7: confgi", "7: confgi"},
      {"utf8_encodre", "6: encodre", "6: encodre"},
      // css in lower case is not the dictionary's CSS in text.
      {"css-proprety", "1: css 5: proprety", "5: proprety"},
      {"kMaxWrod", "5: Wrod", "5: Wrod"},
      {"m_bufer", "3: bufer", "3: bufer"},
      {"SCREAMING_SNAKE_CAES", "17: CAES", "17: CAES"},
      // Short parts alone, and words of code.
      {"getX", "", ""},
      {"fooBarBaz", "", ""},
      {"x86_64", "", ""},
      {"__init__", "3: init", ""},
      {"Isnt", "1: Isnt", "1: Isnt"},
  };
  for (const Case& c : cases) {
    for (const bool code : {false, true}) {
      const RunResult r = run(code ? std::vector<std::string>{"--mode=code"}
                                   : std::vector<std::string>{},
                              c.name + "\n");
      std::string listed;
      for (std::size_t start = 0; start < r.out.size();) {
        const std::size_t end = r.out.find('\n', start);
        const std::string line = r.out.substr(start, end - start);
        // "(standard input):1:COLUMN: WORD"
        if (!listed.empty()) listed += ' ';
        listed += line.substr(19);
        start = end + 1;
      }
      EXPECT_EQ(code ? c.code : c.text, listed)
          << c.name << (code ? " in code" : " in text");
    }
  }
}

// Runs that look random are no words: hashes, keys, base64, UUIDs; a word
// with its vowels left out, one letter over and over, or a run of
// capitals (abbreviations) is listed, and in text any word without a
// capital after a small letter.
TEST_F(ListModesTest, RandomRunsAreNoWords) {
  const std::string text =
      "x = \"cxKTWyWUwvSTriiZz deadbeefcafebabe qwrtzplk Docstrng zzzzzzzzz "
      "aBcDeFgHiJ QmFzZTY0IGVuY29kZWQ= 123e4567-e89b-12d3-a456-426614174000 "
      "HTMLHTTPXMLParsr\"\n";
  const std::string listed =
      "(standard input):1:50: Docstrng\n(standard input):1:59: zzzzzzzzz\n";
  EXPECT_EQ(listed +
                "(standard input):1:138: HTMLHTTPXML\n"
                "(standard input):1:149: Parsr\n",
            run({"--mode=code"}, text).out);
  // In text, a word with no capital after a small letter is judged as a
  // word.
  EXPECT_EQ(
      "(standard input):1:24: deadbeefcafebabe\n"
      "(standard input):1:41: qwrtzplk\n" +
          listed + "(standard input):1:138: HTMLHTTPXMLParsr\n",
      run({"--mode=text"}, text).out);
}

// The directives, in the checked text of any mode: their own words are
// not listed, and a word of code or markup does not make one.
TEST_F(ListModesTest, Directives) {
  struct Case {
    std::string input;
    std::string mode;
    std::string out;
  };
  const Case cases[] = {
      {"spellcheck:ignore teh wrold\nteh wrold mispel\n", "text",
       "2:11: mispel\n"},
      // From the directive on.
      {"teh before\n# spellcheck:ignore teh\nteh\n", "text", "1:1: teh\n"},
      {"spellcheck:disable\nteh\nspellcheck:enable\nwrold\n", "text",
       "4:1: wrold\n"},
      {"spellcheck:disable-next-line\nteh\nwrold\n", "text", "3:1: wrold\n"},
      {"spellcheck:disabel teh\n", "text", "1:12: disabel\n1:20: teh\n"},
      // A name is ignored whole; its parts are judged as ever.
      {"spellcheck:ignore getRecieveBuffer\ngetRecieveBuffer getRecieveBufr\n",
       "text", "2:21: Recieve\n2:28: Bufr\n"},
      {"// spellcheck:ignore recieve\nint recieveBufr;\n", "code",
       "2:12: Bufr\n"},
      {"int x; /* spellcheck:disable */\nint tehh;\n// spellcheck:enable\n"
       "int wrold;\n",
       "code", "4:5: wrold\n"},
      // In a comment of markup; not in code of markup.
      {"<!-- spellcheck:disable -->\nteh\n<!-- spellcheck:enable -->\n"
       "wrold `spellcheck:disable`\nmispel\n",
       "markdown", "4:1: wrold\n5:1: mispel\n"},
      {"% spellcheck:ignore tehh\ntehh \\label{spellcheck:disable} wrold\n",
       "tex", "2:33: wrold\n"},
  };
  for (const Case& c : cases) {
    const RunResult r = run({"--mode=" + c.mode}, c.input);
    std::string expected;
    for (std::size_t start = 0; start < c.out.size();) {
      const std::size_t end = c.out.find('\n', start) + 1;
      expected += "(standard input):" + c.out.substr(start, end - start);
      start = end;
    }
    EXPECT_EQ(expected, r.out) << c.input;
  }
}

// The plural with -s of a word of code is known where the word is: of a
// stem of four letters or more in any case, of a shorter one only in
// capitals (APIs, not lins), not of one whose plural takes -es or -ies.
TEST_F(ListModesTest, PluralsOfWordsOfCode) {
  TempDir dir;
  dir.write("dict", "a\nthe\n");
  dir.write("code.words", "lookup\napi\nlin\nclass\nproxy\nhash\njourney\n");
  dir.write("code.c",
            "// lookups Lookups APIs apis lins lookupz classs proxys hashs "
            "journeys\n");
  RunOptions options;
  options.cwd = dir.path();
  options.environment = {"HOME=" + dir.path(), "SPELLCHECK_DICT"};
  const RunResult r =
      run_program(kList, {"-w", "--dict=dict", "code.c"}, options);
  EXPECT_EQ("apis\nlins\nlookupz\nclasss\nproxys\nhashs\n", r.out);
}

// A file that can be read again gives words to itself before it is
// listed: spellcheck:ignore accepts its words in the whole file (written
// after them, and across the file's first block of reading), and a part
// of a name that its code uses twice is known in it, but not one that is
// one edit from a word of the dictionary (a typo made twice).
TEST_F(ListModesTest, WordsThatAFileGivesItself) {
  TempDir dir;
  dir.write("notes.txt", "teh before\n# spellcheck:ignore teh\nteh\n");
  // "spellcheck:ignore" across the first 65,536 bytes.
  std::string big = "teh wrold\n";
  while (big.size() < 65536 - 10) big += "the ";
  big.resize(65536 - 5, ' ');
  big += "spellcheck:ignore wrold teh\n";
  dir.write("big.txt", big);
  dir.write("names.c",
            "// qwzpart, flobber and sorce\n"
            "int qwzpart_count(int qwzpart);\n"
            "int flobber;\n"
            "int sorce, sorce_two;\n");
  RunOptions options;
  options.cwd = dir.path();
  options.environment = {"HOME=" + home_.path(), "SPELLCHECK_DICT"};
  const RunResult r = run_program(
      kList, {"--dict=" + kBuiltDict, "notes.txt", "big.txt", "names.c"},
      options);
  EXPECT_EQ(
      "names.c:1:13: flobber\n"
      "names.c:1:25: sorce\n"
      "names.c:3:5: flobber\n"
      "names.c:4:5: sorce\n"
      "names.c:4:12: sorce\n",
      r.out);
  EXPECT_EQ(1, r.status);
  // Standard input is read once: the directive applies from its line on.
  const RunResult piped = run({}, read_file(dir.path() + "/notes.txt"));
  EXPECT_EQ("(standard input):1:1: teh\n", piped.out);
}

// The words of code come from code.words beside the dictionary: known in
// code and in names, not in the prose of text (and no word of three
// letters or fewer is listed in code); a code.words that cannot be read
// is trouble.
TEST_F(ListModesTest, WordsOfCodeBesideTheDictionary) {
  TempDir dir;
  dir.write("dict", "a\nthe\n");
  dir.write("text.txt", "the printf and strlen; the printfFormat\n");
  dir.write("code.c", "// the printf and strlen\n");
  RunOptions options;
  options.cwd = dir.path();
  options.environment = {"HOME=" + dir.path(), "SPELLCHECK_DICT"};
  const std::vector<std::string> args = {"-w", "--dict=dict", "text.txt",
                                         "code.c"};
  RunResult r = run_program(kList, args, options);
  EXPECT_EQ("printf\nand\nstrlen\nprintf\nFormat\nprintf\nstrlen\n", r.out);
  dir.write("code.words", "# words of code\nprintf\nstrlen\n");
  r = run_program(kList, args, options);
  EXPECT_EQ("printf\nand\nstrlen\nFormat\n", r.out);
  EXPECT_EQ("", r.err);
  std::filesystem::remove(dir.path() + "/code.words");
  std::filesystem::create_directory(dir.path() + "/code.words");
  // The words of code are read when first asked for: a list that cannot be
  // read then is told after the list, which it could not shorten, and the
  // run fails.
  r = run_program(kList, args, options);
  EXPECT_EQ("printf\nand\nstrlen\nprintf\nFormat\nprintf\nstrlen\n", r.out);
  EXPECT_EQ("spellcheck-list: code.words: Is a directory\n", r.err);
  EXPECT_EQ(2, r.status);
  // A text that asks for no word of code does not read them.
  dir.write("prose.txt", "the the\n");
  r = run_program(kList, {"--dict=dict", "prose.txt"}, options);
  EXPECT_EQ("", r.out + r.err);
  EXPECT_EQ(0, r.status);
}

// A file's list does not depend on the files listed before it: a name
// part judged one edit from a word (objectid, near objected) is judged as
// spelt, so that OBJECTID, which the case rules take for no such word, is
// still a word of the file that uses it twice.
TEST_F(ListModesTest, AFileIsListedAsAloneAfterOthers) {
  TempDir dir;
  dir.write("dict", "a\nint\nobjected\nthe\n");
  dir.write("first.c", "int objectid; int objectid;\n");
  dir.write("second.c", "int OBJECTID;\nint a = OBJECTID;\n");
  RunOptions options;
  options.cwd = dir.path();
  options.environment = {"HOME=" + dir.path(), "SPELLCHECK_DICT"};
  const RunResult alone =
      run_program(kList, {"--dict=dict", "second.c"}, options);
  const RunResult first =
      run_program(kList, {"--dict=dict", "first.c"}, options);
  for (const char* jobs : {"-j1", "-j2"}) {
    const RunResult both = run_program(
        kList, {jobs, "--dict=dict", "first.c", "second.c"}, options);
    EXPECT_EQ(first.out + alone.out, both.out) << jobs;
  }
}

// The pipe protocol reads its lines in a mode only when --mode asks.
TEST_F(ListModesTest, PipeProtocolInAMode) {
  const std::string input = "<p title=\"Titl\">Helo</p>\n";
  const RunResult text = run({"-a"}, input);
  EXPECT_NE(std::string::npos, text.out.find("\n*\n*\n& Titl "));
  const RunResult html = run({"-a", "--mode=html"}, input);
  EXPECT_NE(std::string::npos, html.out.find("\n& Titl 10 10: "));
  EXPECT_NE(std::string::npos, html.out.find("\n& Helo 10 16: "));
  EXPECT_EQ(std::string::npos, html.out.find("\n*\n"));
  const RunResult code = run({"-a", "--mode=code"}, "// the coment\nint x;\n");
  EXPECT_NE(std::string::npos, code.out.find("\n*\n& coment 10 7: "));
}

}  // namespace
