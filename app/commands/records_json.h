// The core document's records as the JSON the window reads, with the wire names
// and in the wire order (hence ordered_json). Every text is made valid UTF-8
// on the way, so dumping the result never fails.
//
//   nlohmann::ordered_json json = document->open_result();
#pragma once

#include <nlohmann/json.hpp>

#include "doc/records.h"
#include "look/cell_look.h"

namespace lumacel {

// {"index", "name", "hidden"}
void to_json(nlohmann::ordered_json& json, const SheetInfo& sheet);
// {"path", "file_name", "size", "modified_ms", "sheets", "active",
//  "basic_formats", "protected"}
void to_json(nlohmann::ordered_json& json, const OpenResult& result);
// {"problem", "detail"}
void to_json(nlohmann::ordered_json& json, const OpenFailure& failure);
// {"rows", "cols", "estimated_rows", "done", "cancelled", "truncated", "error",
//  "cells", "not_cached", "hidden_rows", "hidden_rows_total", "hidden_cols",
//  "col_widths" (as [first, last, width]), "from_cache", "gridlines",
//  "merges" (as [r0, c0, r1, c1]), "default_row_height" (points, 0 when the
//  file says none), "row_heights_total"}
void to_json(nlohmann::ordered_json& json, const SheetStatus& status);
// {"state", "modified_ms", "size"}
void to_json(nlohmann::ordered_json& json, const FileState& state);
// Only what differs from a plain cell: {"bold", "italic", "underline",
// "strike", "size", "color", "fill", "h", "v", "wrap", "indent"}
// (docs/window-buffer.md).
void to_json(nlohmann::ordered_json& json, const CellLook& look);

}  // namespace lumacel
