// The document registry and the commands on the current document, through
// the router: ids, switching, closing (also while a command still holds the
// document), the open failure record and the cell window as bytes.
#include "documents/document_commands.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/test_host.h"

namespace lumacel::host {
namespace {

using testing::TempFolder;
using testing::TestHost;

class DocumentCommands : public ::testing::Test {
 protected:
  std::string workbook(const std::string& name = "book.xlsx") {
    return testing::write_file(files_.path(), name, testing::sample_workbook());
  }

  // Polls status until the sheet is done (bounded, so a stuck load fails).
  Json wait_done(uint64_t sheet) {
    Json status;
    for (int i = 0; i < 2000; ++i) {
      status = host_.ok("status", {{"sheet", sheet}, {"from", 0}});
      if (status["done"] == true) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << "sheet " << sheet << " never finished loading";
    return status;
  }

  TempFolder files_;
  TestHost host_;
};

TEST_F(DocumentCommands, CommandsNeedAnOpenDocument) {
  const Json no_file("No file is open");
  EXPECT_EQ(host_.rejected("status", {{"sheet", 0}, {"from", 0}}), no_file);
  EXPECT_EQ(host_.rejected("load_sheet", {{"sheet", 0}}), no_file);
  EXPECT_EQ(host_.rejected("cancel_load", {{"sheet", 0}}), no_file);
  EXPECT_EQ(host_.rejected("file_state"), no_file);
  EXPECT_EQ(
      host_.rejected("read_window", {{"sheet", 0}, {"r0", 0}, {"r1", 1}, {"c0", 0}, {"c1", 1}}),
      no_file);
}

TEST_F(DocumentCommands, OpenAnswersTheRecordWithTabsCountingFromOne) {
  const std::string path = workbook();
  const Json first = host_.ok("open_file", {{"path", path}});
  EXPECT_EQ(first["path"], path);
  EXPECT_EQ(first["file_name"], "book.xlsx");
  EXPECT_EQ(first["active"], 0);
  EXPECT_EQ(first["basic_formats"], false);
  EXPECT_EQ(first["protected"], false);
  EXPECT_EQ(first["tab"], 1);
  ASSERT_EQ(first["sheets"].size(), 2u);
  EXPECT_EQ(first["sheets"][1], Json({{"index", 2}, {"name", "Notes"}, {"hidden", true}}));
  // The record keeps its wire order, with the host's tab last.
  std::vector<std::string> keys;
  for (const auto& item : first.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"path", "file_name", "size", "modified_ms", "sheets",
                                            "active", "basic_formats", "protected", "tab"}));

  // The same path again is a second document; ids are never reused.
  EXPECT_EQ(host_.ok("open_file", {{"path", path}})["tab"], 2);
  EXPECT_EQ(host_.ok("close_doc", {{"id", 2}}), Json(nullptr));
  EXPECT_EQ(host_.ok("open_file", {{"path", path}})["tab"], 3);
  EXPECT_EQ(host_.context().app.ids(), (std::vector<uint32_t>{1, 3}));
}

TEST_F(DocumentCommands, OpenFailureIsTheRecordNotAString) {
  const Json failure =
      host_.rejected("open_file", {{"path", (files_.path() / "gone.xlsx").string()}});
  ASSERT_TRUE(failure.is_object());
  EXPECT_EQ(failure["problem"], "missing");
  EXPECT_TRUE(failure["detail"].is_string());

  const std::string text = testing::write_file(files_.path(), "notes.txt", "just some text");
  EXPECT_EQ(host_.rejected("open_file", {{"path", text}})["problem"], "unrecognised");
  // A failed open changes nothing.
  EXPECT_TRUE(host_.context().app.ids().empty());
  EXPECT_FALSE(std::filesystem::exists(host_.recent_file()));
}

TEST_F(DocumentCommands, SwitchAndCloseDecideTheCurrentDocument) {
  const std::string a = workbook("a.xlsx");
  const std::string b = workbook("b.xlsx");
  host_.ok("open_file", {{"path", a}});
  host_.ok("open_file", {{"path", b}});
  EXPECT_EQ(host_.context().app.current().value()->path(), b);

  EXPECT_EQ(host_.ok("switch_doc", {{"id", 1}}), Json(nullptr));
  EXPECT_EQ(host_.context().app.current().value()->path(), a);

  // Closing the current document leaves none current until a switch.
  host_.ok("close_doc", {{"id", 1}});
  EXPECT_EQ(host_.rejected("status", {{"sheet", 0}, {"from", 0}}), Json("No file is open"));
  EXPECT_EQ(host_.rejected("switch_doc", {{"id", 1}}), Json("That file is closed"));
  EXPECT_EQ(host_.rejected("status", {{"sheet", 0}, {"from", 0}}), Json("No file is open"));
  host_.ok("switch_doc", {{"id", 2}});
  EXPECT_EQ(host_.ok("status", {{"sheet", 0}, {"from", 0}})["done"], false);

  // Closing another document keeps the current one; unknown ids change nothing.
  EXPECT_EQ(host_.ok("close_doc", {{"id", 99}}), Json(nullptr));
  EXPECT_EQ(host_.context().app.ids(), (std::vector<uint32_t>{2}));
}

TEST_F(DocumentCommands, LoadStatusAndWindowBytes) {
  host_.ok("open_file", {{"path", workbook()}});
  const Json unloaded = host_.ok("status", {{"sheet", 0}, {"from", 0}});
  EXPECT_EQ(unloaded["rows"], 0);
  EXPECT_EQ(unloaded["done"], false);
  EXPECT_EQ(unloaded["error"], nullptr);
  EXPECT_EQ(unloaded["from_cache"], false);

  EXPECT_EQ(host_.ok("load_sheet", {{"sheet", 0}}), Json(nullptr));
  EXPECT_EQ(host_.ok("load_sheet", {{"sheet", 0}}), Json(nullptr));
  const Json done = wait_done(0);
  EXPECT_EQ(done["rows"], 4);
  EXPECT_EQ(done["cols"], 2);
  EXPECT_EQ(done["error"], nullptr);

  const auto window =
      host_.call("read_window", {{"sheet", 0}, {"r0", 1}, {"r1", 2}, {"c0", 0}, {"c1", 2}});
  ASSERT_TRUE(window.has_value());
  ASSERT_TRUE(window->is_bytes());
  const std::vector<uint8_t> expected = {2,   5, 0, 0, 0, 'a', 'l', 'p', 'h',
                                         'a', 1, 3, 0, 0, 0,   '1', '.', '5'};
  EXPECT_EQ(window->data(), expected);

  const auto empty =
      host_.call("read_window", {{"sheet", 0}, {"r0", 3}, {"r1", 3}, {"c0", 0}, {"c1", 9}});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->data().empty());

  EXPECT_EQ(host_.rejected("load_sheet", {{"sheet", 3}}), Json("parse: no such sheet"));
  EXPECT_EQ(host_.ok("cancel_load", {{"sheet", 1}}), Json(nullptr));
}

TEST_F(DocumentCommands, WindowLargerThanTheCapIsRefused) {
  host_.ok("open_file", {{"path", workbook()}});
  const Json args = {{"sheet", 0}, {"r0", 0}, {"r1", 4294967295u}, {"c0", 0}, {"c1", 16384}};
  EXPECT_EQ(host_.rejected("read_window", args),
            Json("read_window: at most 4194304 cells can be read at once"));
  // Exactly the cap is still served (an unloaded sheet: blank entries).
  const Json at_cap = {{"sheet", 1}, {"r0", 0}, {"r1", 4096}, {"c0", 0}, {"c1", 1024}};
  const auto window = host_.call("read_window", at_cap);
  ASSERT_TRUE(window.has_value());
  EXPECT_EQ(window->data().size(), kMaxWindowCells * 5);
}

TEST_F(DocumentCommands, FileStateFollowsTheFileOnDisk) {
  const std::string path = workbook();
  host_.ok("open_file", {{"path", path}});
  EXPECT_EQ(host_.ok("file_state")["state"], "same");
  std::filesystem::remove(path);
  EXPECT_EQ(host_.ok("file_state"),
            Json({{"state", "unavailable"}, {"modified_ms", nullptr}, {"size", nullptr}}));
}

TEST_F(DocumentCommands, ClosedDocumentStaysUsableForCommandsHoldingIt) {
  host_.ok("open_file", {{"path", workbook()}});
  host_.ok("load_sheet", {{"sheet", 0}});
  // A running command took its reference before the close.
  const std::shared_ptr<Document> held = host_.context().app.current().value();
  host_.ok("close_doc", {{"id", 1}});
  EXPECT_EQ(host_.rejected("status", {{"sheet", 0}, {"from", 0}}), Json("No file is open"));

  // It finishes normally on the closed document: the load ends (done, and
  // cancelled unless it had finished before the close), and what it read
  // stays readable.
  SheetStatus status;
  for (int i = 0; i < 2000 && !status.done; ++i) {
    status = held->status(0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(status.done);
  EXPECT_FALSE(status.error.has_value());
  EXPECT_GE(held->read_window(0, 0, 1, 0, 1).size(), 5u);
}

TEST_F(DocumentCommands, SetShowHiddenStoresTheFlag) {
  std::atomic<bool>& flag = host_.context().app.show_hidden;
  EXPECT_TRUE(flag.load());
  EXPECT_EQ(host_.ok("set_show_hidden", {{"on", false}}), Json(nullptr));
  EXPECT_FALSE(flag.load());
  host_.rejected("set_show_hidden", {{"on", 1}});
  EXPECT_FALSE(flag.load());
  host_.ok("set_show_hidden", {{"on", true}});
  EXPECT_TRUE(flag.load());
}

}  // namespace
}  // namespace lumacel::host
