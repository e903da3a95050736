// What a command answers and how it fails. A command answers JSON, or raw
// bytes for cell blocks; a failing command answers a rejection value: a JSON
// string with the error's display text, or the open failure record for the
// two opening commands.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "util/result.h"

namespace lumacel::host {

// Objects keep their keys in insertion order, so records go out on the wire
// in the order their builders write them.
using Json = nlohmann::ordered_json;

class Reply {
 public:
  static Reply json(Json value) { return Reply(std::move(value), {}, false); }
  static Reply bytes(std::vector<uint8_t> data) { return Reply(nullptr, std::move(data), true); }

  bool is_bytes() const { return is_bytes_; }
  const Json& value() const { return value_; }
  const std::vector<uint8_t>& data() const { return data_; }

 private:
  Reply(Json value, std::vector<uint8_t> data, bool is_bytes)
      : value_(std::move(value)), data_(std::move(data)), is_bytes_(is_bytes) {}

  Json value_;
  std::vector<uint8_t> data_;
  bool is_bytes_;
};

// A JSON string, or the open failure record {problem, detail}.
using Rejection = Json;

using CommandResult = Result<Reply, Rejection>;

// Shorthands for handlers.
inline CommandResult reply_null() { return Reply::json(nullptr); }
inline Failure<Rejection> reject(std::string text) { return fail(Rejection(std::move(text))); }

}  // namespace lumacel::host
