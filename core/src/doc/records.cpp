#include "doc/records.h"

namespace lumacel {

std::string_view open_problem_text(OpenProblem problem) {
  switch (problem) {
    case OpenProblem::Missing: return "missing";
    case OpenProblem::Password: return "password";
    case OpenProblem::Nasca: return "nasca";
    case OpenProblem::Unrecognised: return "unrecognised";
    case OpenProblem::Corrupt: return "corrupt";
    case OpenProblem::ExcelFailed: return "excel_failed";
  }
  return "corrupt";
}

std::string_view file_state_text(FileStateKind state) {
  switch (state) {
    case FileStateKind::Same: return "same";
    case FileStateKind::Changed: return "changed";
    case FileStateKind::Unavailable: return "unavailable";
  }
  return "unavailable";
}

}  // namespace lumacel
