// Parses arbitrary format codes and renders values through them: nothing
// may crash or hang, and the text must stay proportional to the code. A
// format's plan, when it has one, must give exactly the text the general
// renderer gives for every value it takes, and the General form's shortcut
// exactly what its digits give.
//
// Input: one flag byte (bit 0: 1904 date system), eight bytes of a double,
// then the code. Shorter inputs are all code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include "format/format_parser.h"
#include "format/general_form.h"
#include "format/number_plan.h"
#include "format/render_number.h"
#include "format/search_prefilter.h"

namespace {

constexpr double kValues[] = {
    0, -0.0, 1, -1.5, 0.5, 2.675, 1.0 / 3, 45000.75, -45000.75, 2958465.9999999,
    2958466, 1e15, 123456789012.0, 1e-10, 5e-324, 1.7976931348623157e308, -1e300,
    std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
};

void check_plan(const lumacel::NumberPlan& plan, const lumacel::NumberFormat& format, double v,
                bool date1904) {
  char buf[lumacel::NumberPlan::kMaxText];
  uint8_t color = 0;
  const size_t n = plan.write(buf, v, date1904, color);
  if (n != 0 && std::string_view(buf, n) != lumacel::render_number(format, v, date1904)) {
    std::abort();
  }
}

void check_bounded(const std::string& text, size_t code_size) {
  // Every code byte yields a few characters at most (a General token a
  // little more); the value itself adds at most a few hundred digits.
  if (text.size() > 8 * code_size + 1024) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  bool date1904 = false;
  double fuzzed = 0;
  std::string_view code(reinterpret_cast<const char*>(data), size);
  if (size >= 9) {
    date1904 = (data[0] & 1) != 0;
    std::memcpy(&fuzzed, data + 1, sizeof fuzzed);
    code.remove_prefix(9);
  }
  std::string text = lumacel::render_general(fuzzed);
  if (text.size() > 32) std::abort();
  char digits[lumacel::kMaxGeneralLength];
  if (std::string_view(digits, lumacel::write_general_by_digits(digits, fuzzed)) != text) {
    std::abort();
  }

  const auto format = lumacel::parse_format(code);
  if (!format) return 0;
  // A code of only a text section has no number sections; a conditional
  // code may add a General section to its three.
  if (format->sections.size() > 4) std::abort();
  if (format->sections.empty() && !format->text_section) std::abort();
  std::string shown;
  lumacel::append_text(shown, *format, "text");
  check_bounded(shown, code.size());
  check_bounded(lumacel::render_number(*format, fuzzed, date1904), code.size());
  for (double v : kValues) {
    check_bounded(lumacel::render_number(*format, v, date1904), code.size());
  }
  if (const auto plan = lumacel::NumberPlan::make(*format)) {
    check_plan(*plan, *format, fuzzed, date1904);
    for (double v : kValues) check_plan(*plan, *format, v, date1904);
  }
  // The code's own text as a search query exercises the pre-filter.
  (void)lumacel::could_contain(&*format, code.substr(0, 64));
  return 0;
}
