// End-to-end runs of the built lumacel-cli program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "doc/document.h"
#include "doc/tsv_row.h"
#include "support/temp_file.h"
#include "support/workbook_builder.h"

#ifndef LUMACEL_CLI_PATH
#error "LUMACEL_CLI_PATH must name the lumacel-cli program"
#endif

namespace lumacel {
namespace {

using testing::corpus_files;
using testing::TempFile;
using testing::WorkbookBuilder;

struct CliRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};

std::string shell_quoted(const std::string& word) {
  std::string quoted = "'";
  for (char ch : word) quoted += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
  return quoted + "'";
}

// stdin_line: a line fed to the program's standard input, if any.
CliRun run_cli(const std::vector<std::string>& args,
               const std::optional<std::string>& stdin_line = std::nullopt) {
  const TempFile err_file("", ".txt");
  std::string command = shell_quoted(LUMACEL_CLI_PATH);
  if (stdin_line) command = "printf '%s\\n' " + shell_quoted(*stdin_line) + " | " + command;
  for (const std::string& arg : args) command += " " + shell_quoted(arg);
  command += " 2>" + shell_quoted(err_file.path());
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return run;
  }
  char buffer[65536];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(err_file.path(), std::ios::binary);
  std::stringstream err;
  err << in.rdbuf();
  run.err = err.str();
  return run;
}

TEST(Cli, Help) {
  const CliRun run = run_cli({"--help"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.rfind("Usage:", 0), 0u);
  EXPECT_TRUE(run.err.empty());
}

TEST(Cli, WrongCommandLines) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate", "book.xlsx"},
      {"cat"},
      {"cat", "book.xlsx", "--sheet"},
      {"cat", "book.xlsx", "--sheet", "two"},
      {"cat", "book.xlsx", "--sheet", "-1"},
      {"cat", "book.xlsx", "--bogus"},
      {"sheets", "a.xlsx", "b.xlsx"},
      {"sheets", "book.xlsx", "--raw"},
      {"cat", "book.xlsx", "--sort"},
      {"cat", "book.xlsx", "--sort", "1"},
      {"cat", "book.xlsx", "--sort", "XFE"},
      {"cat", "book.xlsx", "--filter", "B"},
      {"cat", "book.xlsx", "--filter", "2=x"},
      {"cat", "book.xlsx", "--quick"},
      {"sheets", "book.xlsx", "--sort", "A"},
  };
  for (const auto& args : cases) {
    const CliRun run = run_cli(args);
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.err.rfind("lumacel-cli: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

TEST(Cli, SheetsListsTheOfferedSheets) {
  const TempFile file(WorkbookBuilder()
                          .sheet("First", "")
                          .sheet("Secret", "", "veryHidden")
                          .sheet("Tucked away", "", "hidden")
                          .sheet("Last", "")
                          .build());
  const CliRun run = run_cli({"sheets", file.path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "0\tFirst\tvisible\n2\tTucked away\thidden\n3\tLast\tvisible\n");
}

// Sheet 0: a small table; sheet 1 (active): two numbers.
std::string cat_book() {
  return WorkbookBuilder()
      .shared_strings({"Name", "say \"hi\"", "two\nlines"})
      .styles({0, 9, 165}, {{165, "yyyy-mm-dd"}})
      .sheet("Table",
             "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"C1\" t=\"s\"><v>1</v></c></row>"
             "<row r=\"3\"><c r=\"A3\" s=\"1\"><v>0.1</v></c><c r=\"B3\" s=\"2\"><v>44927</v></c>"
             "<c r=\"C3\" t=\"s\"><v>2</v></c></row>"
             "<row r=\"4\"><c r=\"B4\" t=\"b\"><v>0</v></c></row>")
      .sheet("Numbers", "<row r=\"1\"><c r=\"A1\"><v>1e21</v></c><c r=\"B1\"><v>-7.5</v></c></row>")
      .active_tab(1)
      .build();
}

TEST(Cli, CatWritesTheSheetAsCopiedText) {
  const TempFile file(cat_book());
  const CliRun table = run_cli({"cat", file.path(), "--sheet", "0"});
  EXPECT_EQ(table.exit_code, 0) << table.err;
  EXPECT_EQ(table.out,
            "Name\t\t\"say \"\"hi\"\"\"\r\n"
            "\t\t\r\n"
            "10%\t2023-01-01\t\"two\nlines\"\r\n"
            "\tFALSE\t\r\n");
  EXPECT_TRUE(table.err.empty()) << table.err;

  const CliRun raw = run_cli({"cat", "--raw", file.path(), "--sheet", "0"});
  EXPECT_EQ(raw.exit_code, 0);
  EXPECT_EQ(raw.out,
            "Name\t\t\"say \"\"hi\"\"\"\r\n"
            "\t\t\r\n"
            "0.1\t44927\t\"two\nlines\"\r\n"
            "\tFALSE\t\r\n");
}

// A sheet long enough that rows are written before it has loaded, whose last
// row reaches further right than every row before it: the rows written early
// still carry a field for every column, and shared strings read late still
// show their text.
TEST(Cli, CatOfAGrowingSheetGivesEveryRowEveryColumn) {
  std::vector<std::string> strings;
  for (int i = 0; i < 2000; ++i) strings.push_back("text " + std::to_string(i));
  std::string rows;
  std::string expected;
  constexpr int kRows = 60'000;
  for (int r = 1; r <= kRows; ++r) {
    const std::string n = std::to_string(r);
    rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\"><v>" + n + "</v></c><c r=\"B" + n +
            "\" t=\"s\"><v>" + std::to_string(r % 2000) + "</v></c></row>";
    expected += n + "\ttext " + std::to_string(r % 2000) + "\t\t\r\n";
  }
  rows += "<row r=\"" + std::to_string(kRows + 1) + "\"><c r=\"D" + std::to_string(kRows + 1) +
          "\"><v>0.5</v></c></row>";
  expected += "\t\t\t0.5\r\n";
  const TempFile file(WorkbookBuilder().shared_strings(strings).sheet("S", rows).build());
  const CliRun run = run_cli({"cat", file.path()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(run.out == expected) << "output differs; " << run.out.size() << " bytes";
}

TEST(Cli, CatDefaultsToTheActiveSheet) {
  const TempFile file(cat_book());
  EXPECT_EQ(run_cli({"cat", file.path()}).out, "1E+21\t-7.5\r\n");
  EXPECT_EQ(run_cli({"cat", file.path(), "--raw"}).out, "1000000000000000000000\t-7.5\r\n");
}

// A header and five people: name, city (one missing), score.
std::string people_book() {
  const auto row = [](int r, const std::string& cells) {
    return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
  };
  const auto text = [](const std::string& ref, int index) {
    return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
  };
  const auto inline_text = [](const std::string& ref, const std::string& value) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
  };
  const auto number = [](const std::string& ref, const std::string& value) {
    return "<c r=\"" + ref + "\"><v>" + value + "</v></c>";
  };
  return WorkbookBuilder()
      .shared_strings({"Name", "City", "Score", "Paris", "Oslo", "ann", "Bob"})
      .sheet("People",
             row(1, text("A1", 0) + text("B1", 1) + text("C1", 2)) +
                 row(2, text("A2", 5) + text("B2", 3) + number("C2", "7")) +
                 row(3, text("A3", 6) + text("B3", 4) + number("C3", "9.5")) +
                 row(4, inline_text("A4", "cy") + number("C4", "7")) +
                 row(5, inline_text("A5", "Dee") + inline_text("B5", "paris") +
                            number("C5", "-1")) +
                 row(6, inline_text("A6", "eve") + text("B6", 3)))
      .build();
}

TEST(Cli, CatChoosesAndOrdersRowsAsAViewDoes) {
  const TempFile file(people_book());
  struct Case {
    std::vector<std::string> options;
    std::string out;
  };
  const Case cases[] = {
      {{"--sort", "C"},
       "Name\tCity\tScore\r\nDee\tparis\t-1\r\nann\tParis\t7\r\ncy\t\t7\r\n"
       "Bob\tOslo\t9.5\r\neve\tParis\t\r\n"},
      {{"--sort", "c", "--desc"},
       "Name\tCity\tScore\r\nBob\tOslo\t9.5\r\nann\tParis\t7\r\ncy\t\t7\r\n"
       "Dee\tparis\t-1\r\neve\tParis\t\r\n"},
      {{"--sort", "A", "--desc"},
       "Name\tCity\tScore\r\neve\tParis\t\r\nDee\tparis\t-1\r\ncy\t\t7\r\n"
       "Bob\tOslo\t9.5\r\nann\tParis\t7\r\n"},
      {{"--filter", "B=PARIS"},
       "Name\tCity\tScore\r\nann\tParis\t7\r\nDee\tparis\t-1\r\neve\tParis\t\r\n"},
      {{"--filter", "B=p*s", "--filter", "A=??e", "--sort", "C"},
       "Name\tCity\tScore\r\nDee\tparis\t-1\r\neve\tParis\t\r\n"},
      {{"--quick", "7"}, "Name\tCity\tScore\r\nann\tParis\t7\r\ncy\t\t7\r\n"},
      {{"--quick", "o", "--sort", "A", "--raw"}, "Name\tCity\tScore\r\nBob\tOslo\t9.5\r\n"},
      {{"--filter", "A=nobody"}, "Name\tCity\tScore\r\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"cat", file.path()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = run_cli(args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.options);
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
}

TEST(Cli, CatOfAnEmptySheetWritesNothing) {
  const TempFile file(WorkbookBuilder().sheet("Empty", "").build());
  const CliRun run = run_cli({"cat", file.path()});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_TRUE(run.out.empty());
}

TEST(Cli, FilesThatCannotBeOpened) {
  const CliRun missing = run_cli({"cat", "/nonexistent/book.xlsx"});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.err,
            "lumacel-cli: /nonexistent/book.xlsx: missing: No such file or directory\n");
  EXPECT_TRUE(missing.out.empty());

  const TempFile text("Name,Qty\n", ".xlsx");
  const CliRun unrecognised = run_cli({"sheets", text.path()});
  EXPECT_EQ(unrecognised.exit_code, 2);
  EXPECT_NE(unrecognised.err.find(": unrecognised: File starts with: 4E 61 6D 65"),
            std::string::npos);

  for (const auto& path : corpus_files("encrypted")) {
    // Excel's default password opens that one without asking.
    if (path.extension() != ".xlsx" || path.filename() == "poi__poifs_protect.xlsx") continue;
    const CliRun encrypted = run_cli({"cat", path.string()});
    EXPECT_EQ(encrypted.exit_code, 2) << path;
    EXPECT_NE(encrypted.err.find(": password: encrypted workbook"), std::string::npos) << path;
  }
}

// The password comes from the first line of standard input; the default
// password needs none; a wrong one is the password problem's text.
TEST(Cli, EncryptedWorkbooks) {
  if (corpus_files("encrypted").empty()) GTEST_SKIP() << "corpus not present";
  const std::string dir = corpus_files("encrypted").front().parent_path().string();
  const std::string xlsx = dir + "/poi__protected_passtika.xlsx";
  const CliRun opened = run_cli({"sheets", xlsx, "--password-stdin"}, "tika");
  EXPECT_EQ(opened.exit_code, 0) << opened.err;
  EXPECT_FALSE(opened.out.empty());

  const CliRun wrong = run_cli({"sheets", xlsx, "--password-stdin"}, "nope");
  EXPECT_EQ(wrong.exit_code, 2);
  EXPECT_EQ(wrong.err, "lumacel-cli: " + xlsx + ": password: That password is not correct\n");

  const CliRun xls = run_cli({"cat", dir + "/sheetjs__password_2002_40_xor.xls", "--password-stdin"},
                             "password");
  EXPECT_EQ(xls.exit_code, 0) << xls.err;
  EXPECT_NE(xls.out.find("10"), std::string::npos);

  const CliRun by_default = run_cli({"cat", dir + "/poi__poifs_protect.xlsx"});
  EXPECT_EQ(by_default.exit_code, 0) << by_default.err;

  const CliRun rc2 = run_cli({"cat", dir + "/exceldatareader__agile_RC2_SHA1_CBC_pwd_password.xlsx",
                              "--password-stdin"},
                             "password");
  EXPECT_EQ(rc2.exit_code, 2);
  EXPECT_NE(rc2.err.find(": password: encrypted workbook (Agile encryption with RC2)"),
            std::string::npos)
      << rc2.err;
}

TEST(Cli, LoadErrorsStillWriteTheRowsRead) {
  const TempFile file(WorkbookBuilder()
                          .sheet("S", "<row r=\"20001\"><c r=\"B20001\"><v>1</v></c></row>"
                                      "<row r=\"3\"><c r=\"A3\"><v>2</v></c></row>")
                          .build());
  const CliRun run = run_cli({"cat", file.path()});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "lumacel-cli: parse: rows out of order\n");
  std::string expected;
  for (int r = 0; r < 20000; ++r) expected += "\t\r\n";
  expected += "\t1\r\n";
  EXPECT_EQ(run.out, expected);

  const CliRun no_sheet = run_cli({"cat", file.path(), "--sheet", "1"});
  EXPECT_EQ(no_sheet.exit_code, 1);
  EXPECT_EQ(no_sheet.err, "lumacel-cli: parse: no such sheet\n");
}

// What copying the whole sheet gives, built from read_window's rendered
// cells: the reference cat must match.
struct Reference {
  std::string text;
  int exit_code = 0;
  bool too_large = false;
};

Reference reference_text(const std::string& path) {
  Reference reference;
  auto opened = open_file(path);
  if (!opened) {
    reference.exit_code = 2;
    return reference;
  }
  Document& document = **opened;
  const uint64_t sheet = document.active();
  EXPECT_TRUE(document.load_sheet(sheet));
  SheetStatus status = document.status(sheet, 0);
  while (!status.done) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    status = document.status(sheet, 0);
  }
  if (status.error || status.truncated) reference.exit_code = 1;
  if (document.shared_strings() && document.sheet_state(sheet)->read_store()->max_shared_index()) {
    if (!document.shared_strings()->pool().wait_all()) reference.exit_code = 1;
  }
  // The values' extent: cat writes the cells with values, not the formatted
  // empty ones beyond them.
  const uint32_t rows = status.value_rows;
  const uint32_t cols = status.value_cols;
  if (static_cast<uint64_t>(rows) * cols > 2'000'000) {
    reference.too_large = true;
    return reference;
  }
  for (uint32_t r = 0; r < rows; ++r) {
    const std::vector<uint8_t> window = document.read_window(sheet, r, r + 1, 0, cols);
    size_t pos = 0;
    for (uint32_t c = 0; c < cols; ++c) {
      const uint32_t length = window[pos + 1] | window[pos + 2] << 8 | window[pos + 3] << 16 |
                              static_cast<uint32_t>(window[pos + 4]) << 24;
      if (c != 0) reference.text += '\t';
      append_tsv_field(reference.text,
                       std::string_view(reinterpret_cast<const char*>(window.data()) + pos + 5,
                                        length));
      const bool marked = (window[pos] & 0x80) != 0;  // marks follow the text
      const bool styled = (window[pos] & 0x40) != 0;  // so does a style index, first
      pos += 5 + length + (styled ? 2 : 0);
      if (marked) {
        const uint8_t fill_size = window[pos + 1];
        pos += 2 + (fill_size != 0 ? fill_size + 4u : 0u);
      }
    }
    reference.text += "\r\n";
  }
  return reference;
}

TEST(Cli, CatMatchesTheRenderedWindowsOnCorpusFiles) {
  size_t compared = 0;
  for (const char* folder : {"xlsx", "xlsm", "xls", "odd"}) {
    for (const auto& path : corpus_files(folder)) {
      const std::string extension = path.extension().string();
      if (extension != ".xlsx" && extension != ".xlsm" && extension != ".xls") continue;
      SCOPED_TRACE(path.string());
      const Reference reference = reference_text(path.string());
      if (reference.too_large) continue;
      const CliRun run = run_cli({"cat", path.string()});
      EXPECT_EQ(run.exit_code, reference.exit_code) << run.err;
      EXPECT_TRUE(run.out == reference.text) << "output differs";
      ++compared;
    }
  }
  if (corpus_files("xlsx").empty()) GTEST_SKIP() << "corpus not present";
  EXPECT_GT(compared, 90u);
}

// A generated workbook for find: shared and inline texts, numbers through
// formats, and 10,001 rows of 2 in column B of its second sheet.
std::string find_book() {
  std::string many;
  for (int r = 1; r <= 10'001; ++r) {
    many += "<row r=\"" + std::to_string(r) + "\"><c r=\"B" + std::to_string(r) +
            "\"><v>2</v></c></row>";
  }
  return WorkbookBuilder()
      .shared_strings({"Alpha Beta", "tab\there", "gamma"})
      .styles({0, 10})
      .sheet("Data",
             "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
             "<c r=\"C1\" t=\"inlineStr\"><is><t>beta blocker</t></is></c></row>"
             "<row r=\"3\"><c r=\"AA3\" s=\"1\"><v>0.125</v></c><c r=\"AB3\"><v>-7.5</v></c>"
             "</row>")
      .sheet("Many", many)
      .build();
}

TEST(Cli, FindListsTheCellsThatShowTheText) {
  const TempFile file(find_book());
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string out;
  } cases[] = {
      {{"find", file.path(), "  BETA "}, 0, "A1\tAlpha Beta\nC1\tbeta blocker\n"},
      {{"find", file.path(), "here"}, 0, "B1\t\"tab\there\"\n"},
      {{"find", file.path(), "12.5"}, 0, "AA3\t12.50%\n"},
      {{"find", file.path(), "--", "-7.5"}, 0, "AB3\t-7.5\n"},
      {{"find", file.path(), "delta"}, 1, ""},
      {{"find", "--sheet", "0", file.path(), "gamma"}, 1, ""},  // a string no cell shows
  };
  for (const auto& c : cases) {
    const CliRun run = run_cli(c.args);
    EXPECT_EQ(run.exit_code, c.exit_code) << ::testing::PrintToString(c.args) << run.err;
    EXPECT_EQ(run.out, c.out) << ::testing::PrintToString(c.args);
    EXPECT_TRUE(run.err.empty()) << run.err;
  }
}

TEST(Cli, FindSaysWhenItListsOnlyTheFirstTenThousandCells) {
  const TempFile file(find_book());
  const CliRun run = run_cli({"find", file.path(), "2", "--sheet", "1"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.err, "lumacel-cli: only the first 10000 cells found are listed\n");
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 10'000);
  EXPECT_EQ(run.out.rfind("B10000\t2\n"), run.out.size() - 9);
}

TEST(Cli, FindErrorsExitWithTwo) {
  const TempFile file(find_book());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"find", file.path()},
                                             {"find", "/nonexistent/book.xlsx", "x"},
                                             {"find", file.path(), "x", "--sheet", "9"},
                                             {"find", file.path(), "x", "--raw"}}) {
    const CliRun run = run_cli(args);
    EXPECT_EQ(run.exit_code, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(run.err.rfind("lumacel-cli: ", 0), 0u) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
}

}  // namespace
}  // namespace lumacel
