#include "store/cell_value.h"

#include <array>

namespace lumacel {
namespace {

constexpr std::array<std::string_view, ERROR_CODE_COUNT> ERROR_TEXTS = {
    "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#GETTING_DATA",
};

}  // namespace

std::string_view error_text(ErrorCode code) {
  const auto index = static_cast<uint8_t>(code);
  return index < ERROR_TEXTS.size() ? ERROR_TEXTS[index] : std::string_view();
}

std::optional<ErrorCode> error_code_from_text(std::string_view text) {
  for (uint8_t i = 0; i < ERROR_TEXTS.size(); ++i) {
    if (ERROR_TEXTS[i] == text) return static_cast<ErrorCode>(i);
  }
  return std::nullopt;
}

}  // namespace lumacel
