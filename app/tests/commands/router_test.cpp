// The command surface as the page sees it: which commands exist and on which
// thread kind they run, the argument errors, and the rejection convention.
#include <gtest/gtest.h>

#include <map>

#include "support/temp_file.h"
#include "support/test_host.h"

namespace lumacel::host {
namespace {

using testing::TestHost;

TEST(Router, RegistersEveryCommandWithItsThreadKind) {
  const std::map<std::string, CommandKind> expected = {
      {"initial_path", CommandKind::Quick},    {"pick_file", CommandKind::Long},
      {"open_default", CommandKind::Quick},    {"recent_list", CommandKind::Quick},
      {"open_file", CommandKind::Long},        {"open_via_excel", CommandKind::Long},
      {"switch_doc", CommandKind::Quick},      {"close_doc", CommandKind::Quick},
      {"stat_path", CommandKind::Long},        {"file_state", CommandKind::Long},
      {"load_sheet", CommandKind::Quick},      {"cancel_load", CommandKind::Quick},
      {"status", CommandKind::Long},           {"read_window", CommandKind::Long},
      {"cell_looks", CommandKind::Long},       {"row_heights", CommandKind::Long},
      {"set_show_hidden", CommandKind::Quick}, {"excel_available", CommandKind::Quick},
      {"excel_stage", CommandKind::Quick},     {"excel_cancel", CommandKind::Quick},
      {"window_visible", CommandKind::Quick},  {"send_mail", CommandKind::Quick},
      {"find", CommandKind::Long},             {"stats", CommandKind::Long},
      {"edge", CommandKind::Long},             {"longest_texts", CommandKind::Long},
      {"cell_info", CommandKind::Long},        {"copy", CommandKind::Long},
      {"copy_progress", CommandKind::Quick},   {"cancel_copy", CommandKind::Quick},
      {"copied_text", CommandKind::Quick},     {"set_view", CommandKind::Long},
      {"clear_view", CommandKind::Quick},      {"read_view", CommandKind::Long},
      {"view_position", CommandKind::Long},    {"column_values", CommandKind::Long},
  };
  TestHost host;
  std::vector<std::string> names;
  for (const auto& [name, kind] : expected) names.push_back(name);
  EXPECT_EQ(host.router().names(), names);
  for (const auto& [name, kind] : expected) {
    const CommandEntry* entry = host.router().find(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(entry->kind, kind) << name;
  }
}

TEST(Router, ArgumentErrorsNameTheCommandAndTheArgument) {
  struct Case {
    std::string command;
    Json args;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"open_file", Json::object(),
       "invalid args `path` for command `open_file`: missing required key"},
      {"open_file",
       {{"path", 5}},
       "invalid args `path` for command `open_file`: expected a string"},
      {"status",
       {{"sheet", -1}, {"from", 0}},
       "invalid args `sheet` for command `status`: expected an unsigned integer"},
      {"status",
       {{"sheet", 0}, {"from", 1.5}},
       "invalid args `from` for command `status`: expected an unsigned integer"},
      {"status",
       {{"sheet", "0"}, {"from", 0}},
       "invalid args `sheet` for command `status`: expected an unsigned integer"},
      {"read_window",
       {{"sheet", 0}, {"r0", 0}, {"r1", 4294967296ull}, {"c0", 0}, {"c1", 1}},
       "invalid args `r1` for command `read_window`: expected an unsigned 32-bit integer"},
      {"switch_doc",
       {{"id", nullptr}},
       "invalid args `id` for command `switch_doc`: expected an unsigned 32-bit integer"},
      {"set_show_hidden",
       {{"on", "yes"}},
       "invalid args `on` for command `set_show_hidden`: expected a boolean"},
      {"open_via_excel",
       {{"path", "x.xlsx"}, {"password", 12}},
       "invalid args `password` for command `open_via_excel`: expected a string or null"},
      {"load_sheet", Json::object(),
       "invalid args `sheet` for command `load_sheet`: missing required key"},
  };
  TestHost host;
  for (const auto& c : cases) {
    EXPECT_EQ(host.rejected(c.command, c.args), Json(c.error)) << c.command << " " << c.args;
  }
}

// The table's argument names are the truth: a handler that reads a name its
// row does not declare stops in test builds instead of drifting silently.
TEST(Router, ReadingAnUndeclaredArgumentIsCaught) {
  static constexpr CommandArgNames kDeclared = {"sheet"};
  CommandRouter router;
  router.add(
      "probe", CommandKind::Quick,
      [](const CommandArgs& args) -> CommandResult {
        (void)args.u32("sheet");
        (void)args.u32("row");
        return reply_null();
      },
      &kDeclared);
  const Json args = {{"sheet", 0}, {"row", 1}};
  EXPECT_DEBUG_DEATH((void)router.call("probe", args), "argument missing from the command table");
}

TEST(Router, ArgumentsMustBeAnObject) {
  TestHost host;
  EXPECT_EQ(host.rejected("initial_path", Json::array()),
            Json("invalid args for command `initial_path`: expected a JSON object of arguments"));
}

TEST(Router, UnknownCommandIsRejectedByName) {
  TestHost host;
  EXPECT_EQ(host.rejected("paste"), Json("unknown command: paste"));
}

TEST(Router, ExtraArgumentsAreIgnored) {
  TestHost host;
  EXPECT_EQ(host.ok("excel_stage", {{"unused", true}}), Json("idle"));
}

TEST(Router, ExcelCommandsWithoutExcel) {
  TestHost host;
  EXPECT_EQ(host.ok("excel_available"), Json(false));
  EXPECT_EQ(host.ok("excel_stage"), Json("idle"));
  EXPECT_EQ(host.ok("excel_cancel"), Json(nullptr));
  // Without Excel, the command is served by our own readers: a missing file
  // is missing, whether the password is null, left out or given.
  const Json failure =
      host.rejected("open_via_excel", {{"path", "/x.xlsx"}, {"password", nullptr}});
  EXPECT_EQ(failure["problem"], "missing");
  EXPECT_EQ(host.rejected("open_via_excel", {{"path", "/x.xlsx"}})["problem"], "missing");
  EXPECT_EQ(host.rejected("open_via_excel", {{"path", "/x.xlsx"}, {"password", "pw"}})["problem"],
            "missing");
  EXPECT_TRUE(host.context().app.ids().empty());
}

// A workbook saved with a password to open: no password asks for one, a
// wrong one says so, the right one opens a protected document; the recent
// list never holds the password.
TEST(Router, OpenViaExcelDecryptsWithThePassword) {
  const auto corpus = lumacel::testing::corpus_dir();
  if (corpus.empty()) GTEST_SKIP() << "no corpus";
  const std::string path =
      (corpus / "encrypted" / "exceldatareader__agile_AES128_SHA1_CBC_pwd_password.xlsx").string();
  TestHost host;
  const Json missing = host.rejected("open_file", {{"path", path}});
  EXPECT_EQ(missing["problem"], "password");
  EXPECT_EQ(missing["detail"], "encrypted workbook");
  EXPECT_EQ(missing["decryptable"], true);
  const Json wrong = host.rejected("open_via_excel", {{"path", path}, {"password", "nope"}});
  EXPECT_EQ(wrong["problem"], "password");
  EXPECT_EQ(wrong["detail"], "That password is not correct");
  EXPECT_TRUE(host.context().app.ids().empty());

  const Json opened = host.ok("open_via_excel", {{"path", path}, {"password", "password"}});
  EXPECT_EQ(opened["protected"], true);
  EXPECT_EQ(opened["path"], path);
  EXPECT_EQ(host.context().app.ids().size(), 1u);
  EXPECT_EQ(host.ok("recent_list").dump().find("\"password\""), std::string::npos);
}

TEST(Router, APasswordArgumentIsClearedAfterUse) {
  Json args = {{"path", "/tmp/book.xlsx"}, {"password", "open sesame, longer than inline"}};
  forget_secret_args(args);
  const std::string& password = args["password"].get_ref<const std::string&>();
  EXPECT_EQ(password, std::string(password.size(), '\0'));
  EXPECT_EQ(args["path"], "/tmp/book.xlsx");  // nothing else is touched
}

}  // namespace
}  // namespace lumacel::host
