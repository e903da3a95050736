// What the window's end-to-end tests need to watch it from outside: a line
// on standard output for every asset and command served and every shell
// message, a script injected into the page to drive it, and a way for that
// script to end the program. Only builds configured with the tests contain
// an implementation, and it is switched on by LUMACEL_TEST_PROBE; other
// builds have no hooks at all.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace lumacel::host {

class TestHooks {
 public:
  virtual ~TestHooks() = default;

  // Prints "lumacel-test: <line>" on standard output.
  virtual void note(std::string_view line) = 0;
  // The page's "show" is ignored, so the watchdog has to show the window.
  virtual bool ignore_page_show() const = 0;
  // A script to run in the page after it has loaded ("" for none).
  virtual std::string page_script() const = 0;
  // Handles the messages meant for the hooks ({"op": "probe"} is printed,
  // {"op": "quit"} ends the main loop); false for every other message.
  virtual bool handle_message(std::string_view json) = 0;
};

// The hooks LUMACEL_TEST_PROBE asks for; null when it is unset, and always
// null in builds without the tests.
std::unique_ptr<TestHooks> test_hooks_from_environment();

}  // namespace lumacel::host
