#pragma once
// Reads a page call's arguments by key, for the program's commands (src/app/dispatcher) and the
// shell's services (src/shell/qt/services_*) alike.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "shell/shell.h"

namespace sv::shell {

// Every failure is the text "invalid args `KEY` for command `COMMAND`: REASON". The two kinds of
// callers word the reason as the pages have always read it:
// - Wording::Command (the program's commands): the arguments must be a JSON object (a raw byte
//   payload or another value fails); an absent key is "missing required key `KEY`"; null is a value
//   of the wrong type; the reason names what was expected and what came ("expected a string, got
//   null").
// - Wording::Service (the shell's services): arguments that are no JSON object have no keys; an
//   absent key and null are both "the value is missing"; the reason names what was expected only,
//   and a string is called a text ("expected a text").
// The lenient readers (textIfAny, booleanIfAny, flag, unsignedIfAny, value) never fail and read
// the same under both wordings: a key without a value of their type reads as none.
class ArgumentReader {
 public:
  enum class Wording { Command, Service };
  // What a reader expects, as each wording names it (defined with the readers).
  struct Kind;

  // Names call.command in its failures; the call must outlive the reader.
  ArgumentReader(const Invocation& call, Wording wording) : call_(call), wording_(wording) {}

  Result<std::string> text(std::string_view key) const;
  Result<bool> boolean(std::string_view key) const;
  Result<std::vector<std::string>> texts(std::string_view key) const;
  // Absent or null: no value.
  Result<std::optional<std::string>> optionalText(std::string_view key) const;
  Result<std::optional<bool>> optionalBoolean(std::string_view key) const;
  // Integers written without fraction or exponent, within the type's range.
  Result<std::optional<int32_t>> optionalInt32(std::string_view key) const;
  Result<std::optional<int64_t>> optionalInt64(std::string_view key) const;

  std::optional<std::string> textIfAny(std::string_view key) const;
  std::optional<bool> booleanIfAny(std::string_view key) const;
  // True only when the key holds true.
  bool flag(std::string_view key) const { return booleanIfAny(key).value_or(false); }
  // A non-negative integer (as the JSON text wrote it, without sign, fraction or exponent).
  std::optional<uint64_t> unsignedIfAny(std::string_view key) const;
  // The value under the key as sent (null included); nullptr when the key is absent.
  const json* value(std::string_view key) const;

  // The failure text for `key`, with the caller's own reason.
  Error invalid(std::string_view key, const std::string& reason) const;

 private:
  // The value under the key: nullptr when absent; an error when the arguments can have no keys
  // and the wording says so.
  Result<const json*> find(std::string_view key) const;
  // The value of a required key, or the failure for an absent one.
  Result<const json*> require(std::string_view key) const;
  Error wrongType(std::string_view key, const Kind& expected, const json& got) const;
  Result<std::optional<int64_t>> optionalInteger(std::string_view key, int64_t min, int64_t max,
                                                 const Kind& kind, const char* range) const;

  const Invocation& call_;
  Wording wording_;
};

}  // namespace sv::shell
