/*
 * Looks up one argument of a page call by key, checks how its JSON is stored and hands back a C++
 * value or a worded error. The readers that can fail start at find, directly when the key is
 * optional and through require when it is mandatory; a mismatch then goes to wrongType or invalid.
 * The lenient readers start at value and build no error. Between these steps only pointers into
 * the call's own JSON travel, and a reader copies the value out at the end.
 */
#include "shell/arguments.h"

#include <limits>

namespace sv::shell {

namespace {

// What came, in the program's commands' failures.
std::string describe(const json& value) {
  // Numbers are dumped into the text, so a failure shows 7 or 2.0; strings, arrays and objects are
  // named by kind only, which keeps their content out of the message.
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::string:
      return "a string";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "the integer " + value.dump();
    case json::value_t::number_float:
      return "the number " + value.dump();
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    case json::value_t::binary:
      return "binary data";
    default:
      return "no value";
  }
}

}  // namespace

// Both phrasings follow the word "expected" directly, so each brings its own article.
struct ArgumentReader::Kind {
  const char* command;
  const char* service;
};

namespace {

using Kind = ArgumentReader::Kind;
constexpr Kind kString{"a string", "a text"};
constexpr Kind kBoolean{"a boolean", "a boolean"};
constexpr Kind kStrings{"a list of strings", "a list of texts"};
constexpr Kind kOptionalString{"a string or null", "a text or null"};
constexpr Kind kOptionalBoolean{"a boolean or null", "a boolean or null"};
constexpr Kind kInt32{"a signed 32-bit integer or null", "a signed 32-bit integer or null"};
constexpr Kind kInt64{"a signed 64-bit integer or null", "a signed 64-bit integer or null"};

}  // namespace

Error ArgumentReader::invalid(std::string_view key, const std::string& reason) const {
  return error("invalid args `" + std::string(key) + "` for command `" + call_.command + "`: " + reason);
}

// With the key holding 2.0 and kInt32 expected, the command wording gives "expected a signed
// 32-bit integer or null, got the number 2.0".
Error ArgumentReader::wrongType(std::string_view key, const Kind& expected, const json& got) const {
  if (wording_ == Wording::Service) return invalid(key, std::string("expected ") + expected.service);
  return invalid(key, std::string("expected ") + expected.command + ", got " + describe(got));
}

// A JSON null under the key comes back as a non-null pointer, so callers that treat null as absent
// must test both the pointer and is_null().
Result<const json*> ArgumentReader::find(std::string_view key) const {
  const bool strict = wording_ == Wording::Command;
  if (call_.raw) {
    if (strict) return invalid(key, "expected a JSON object of arguments, got a raw byte payload");
    return static_cast<const json*>(nullptr);
  }
  const json& args = call_.args;
  // This comes before the object test so that, under the command wording, a call without arguments
  // reports a missing key and not a wrong shape.
  if (args.is_null()) return static_cast<const json*>(nullptr);  // no arguments at all
  if (!args.is_object()) {
    if (strict) return invalid(key, "expected a JSON object of arguments, got " + describe(args));
    return static_cast<const json*>(nullptr);
  }
  auto it = args.find(std::string(key));
  if (it == args.end()) return static_cast<const json*>(nullptr);
  // args refers to the call's JSON and is no copy, so this address stays good after the return.
  return &*it;
}

// Success means a non-null pointer, which the readers dereference untested. Under the command
// wording it may still point to a JSON null, which their type test then rejects.
Result<const json*> ArgumentReader::require(std::string_view key) const {
  auto v = find(key);
  if (!v) return Error{v.error()};
  if (wording_ == Wording::Service) {
    if (!*v || (*v)->is_null()) return invalid(key, "the value is missing");
  } else if (!*v) {
    return invalid(key, "missing required key `" + std::string(key) + "`");
  }
  return *v;
}

Result<std::string> ArgumentReader::text(std::string_view key) const {
  auto v = require(key);
  if (!v) return Error{v.error()};
  if (!(*v)->is_string()) return wrongType(key, kString, **v);
  return (*v)->get<std::string>();
}

Result<bool> ArgumentReader::boolean(std::string_view key) const {
  auto v = require(key);
  if (!v) return Error{v.error()};
  if (!(*v)->is_boolean()) return wrongType(key, kBoolean, **v);
  return (*v)->get<bool>();
}

// One element of another type fails the whole list: ["a", 7] gives "expected a list of strings,
// element 1 is the integer 7" under the command wording. An empty array is a valid, empty list.
Result<std::vector<std::string>> ArgumentReader::texts(std::string_view key) const {
  auto v = require(key);
  if (!v) return Error{v.error()};
  if (!(*v)->is_array()) return wrongType(key, kStrings, **v);
  std::vector<std::string> out;
  out.reserve((*v)->size());
  for (size_t i = 0; i < (*v)->size(); ++i) {
    // The first star opens the Result, the second follows the pointer in it.
    const json& element = (**v)[i];
    if (!element.is_string()) {
      if (wording_ == Wording::Service) return wrongType(key, kStrings, element);
      return invalid(key, std::string("expected ") + kStrings.command + ", element " + std::to_string(i) +
                              " is " + describe(element));
    }
    out.push_back(element.get<std::string>());
  }
  return out;
}

Result<std::optional<std::string>> ArgumentReader::optionalText(std::string_view key) const {
  auto v = find(key);
  if (!v) return Error{v.error()};
  if (!*v || (*v)->is_null()) return std::optional<std::string>{};
  if (!(*v)->is_string()) return wrongType(key, kOptionalString, **v);
  return std::optional<std::string>{(*v)->get<std::string>()};
}

Result<std::optional<bool>> ArgumentReader::optionalBoolean(std::string_view key) const {
  auto v = find(key);
  if (!v) return Error{v.error()};
  if (!*v || (*v)->is_null()) return std::optional<bool>{};
  if (!(*v)->is_boolean()) return wrongType(key, kOptionalBoolean, **v);
  return std::optional<bool>{(*v)->get<bool>()};
}

// nlohmann keeps how a number was written: integers without fraction or exponent are stored
// as number_integer (negative) or number_unsigned; everything else (2.0, 1e3, and integers too
// large for 64 bits) as number_float, which is never an integer argument.
Result<std::optional<int64_t>> ArgumentReader::optionalInteger(std::string_view key, int64_t min, int64_t max,
                                                               const Kind& kind, const char* range) const {
  auto v = find(key);
  if (!v) return Error{v.error()};
  if (!*v || (*v)->is_null()) return std::optional<int64_t>{};
  const json& value = **v;
  // This test must come first: is_number_integer() is true for unsigned values too, and
  // get<int64_t>() would wrap 9223372036854775808 to a negative number that passes the 64-bit
  // range.
  if (value.is_number_unsigned()) {
    uint64_t u = value.get<uint64_t>();
    // Both callers pass a positive max, so the cast keeps its value, and a negative min, so no
    // lower check is needed. For 32 bits, 2147483648 fails here and 2147483647 passes.
    if (u > uint64_t(max)) return invalid(key, value.dump() + " is out of the " + range + " range");
    return std::optional<int64_t>{int64_t(u)};
  }
  if (value.is_number_integer()) {
    int64_t i = value.get<int64_t>();
    // Parsed text brings only negative numbers this far, but JSON built in code from a signed
    // integer is stored as signed even when positive, so the upper bound counts as well.
    if (i < min || i > max) return invalid(key, value.dump() + " is out of the " + range + " range");
    return std::optional<int64_t>{i};
  }
  // An integer too large for 64 bits also ends here, since it is stored as a float: it is reported
  // as a wrong type, not as out of range.
  return wrongType(key, kind, value);
}

Result<std::optional<int32_t>> ArgumentReader::optionalInt32(std::string_view key) const {
  auto v = optionalInteger(key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), kInt32,
                           "signed 32-bit");
  if (!v) return Error{v.error()};
  if (!*v) return std::optional<int32_t>{};
  // The bounds passed above make this narrowing lossless.
  return std::optional<int32_t>{int32_t(**v)};
}

Result<std::optional<int64_t>> ArgumentReader::optionalInt64(std::string_view key) const {
  return optionalInteger(key, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), kInt64,
                         "signed 64-bit");
}

// Unlike find, this treats a raw payload or arguments that are no object as an absent key whatever
// the wording.
const json* ArgumentReader::value(std::string_view key) const {
  if (call_.raw || !call_.args.is_object()) return nullptr;
  auto it = call_.args.find(std::string(key));
  return it == call_.args.end() ? nullptr : &*it;
}

std::optional<std::string> ArgumentReader::textIfAny(std::string_view key) const {
  const json* v = value(key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

std::optional<bool> ArgumentReader::booleanIfAny(std::string_view key) const {
  const json* v = value(key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<uint64_t> ArgumentReader::unsignedIfAny(std::string_view key) const {
  const json* v = value(key);
  // The storage decides, not the sign alone: a positive number that code put into the JSON as a
  // signed int reads as none.
  if (!v || !v->is_number_unsigned()) return std::nullopt;
  return v->get<uint64_t>();
}

}  // namespace sv::shell
