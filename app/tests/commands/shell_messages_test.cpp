// The window's shell bridge as data: page messages in, drag events out.
#include "platform/shell_messages.h"

#include <gtest/gtest.h>

namespace lumacel::host {
namespace {

using Op = ShellMessage::Op;

TEST(ShellMessages, PageMessages) {
  EXPECT_EQ(parse_shell_message(R"({"op":"show"})").op, Op::Show);

  const ShellMessage dark = parse_shell_message(R"({"op":"background","color":"#141414"})");
  EXPECT_EQ(dark.op, Op::Background);
  EXPECT_EQ(dark.color, (Rgb{0x14, 0x14, 0x14}));
  EXPECT_EQ(parse_shell_message(R"({"op":"background","color":"#F5f5F4"})").color,
            (Rgb{0xf5, 0xf5, 0xf4}));

  const ShellMessage zoom = parse_shell_message(R"({"op":"zoom","factor":1.25})");
  EXPECT_EQ(zoom.op, Op::Zoom);
  EXPECT_DOUBLE_EQ(zoom.factor, 1.25);
  EXPECT_DOUBLE_EQ(parse_shell_message(R"({"op":"zoom","factor":100})").factor, kMaxZoom);
  EXPECT_DOUBLE_EQ(parse_shell_message(R"({"op":"zoom","factor":0})").factor, kMinZoom);
}

TEST(ShellMessages, MalformedMessagesAreIgnored) {
  for (const char* text :
       {"", "show", "[]", R"({"op":5})", R"({"op":"close"})", R"({"op":"background"})",
        R"({"op":"background","color":"red"})", R"({"op":"background","color":"#12345"})",
        R"({"op":"background","color":"#12345g"})", R"({"op":"zoom","factor":"2"})",
        R"({"op":"zoom"})"}) {
    EXPECT_EQ(parse_shell_message(text).op, Op::Invalid) << text;
  }
}

TEST(ShellMessages, DragEventScripts) {
  DragEvent drop{
      DragEvent::Type::Drop, {"/home/u/a \"b\".xlsx", "/tmp/\xc3\xbc\xff.xls"}, std::pair{10, 20}};
  EXPECT_EQ(drag_event_script(drop),
            "window.lumacelShellEvent && window.lumacelShellEvent({\"type\":\"drop\","
            "\"paths\":[\"/home/u/a \\\"b\\\".xlsx\",\"/tmp/\\u00fc\\ufffd.xls\"],"
            "\"x\":10,\"y\":20});");
  EXPECT_EQ(drag_event_script(DragEvent{DragEvent::Type::Leave, {}, std::nullopt}),
            "window.lumacelShellEvent && window.lumacelShellEvent({\"type\":\"leave\","
            "\"paths\":[]});");
  // A path cannot close the script: line separators and "</script>" are escaped.
  const std::string tricky = drag_event_script(
      DragEvent{DragEvent::Type::Enter, {"/a\xe2\x80\xa8</script>"}, std::pair{0, 0}});
  EXPECT_NE(tricky.find("\\u2028"), std::string::npos);
  for (const char c : tricky) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

}  // namespace
}  // namespace lumacel::host
