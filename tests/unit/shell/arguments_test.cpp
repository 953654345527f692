/*
 * Checks how ArgumentReader turns the JSON arguments of an Invocation into typed values or failure
 * texts. The strict readers run from a table: each Row is turned into an Invocation, its named
 * reader is looked up and called for key `k`, and the result is flattened into an Outcome that can
 * be compared whatever the reader's type. The two wordings differ in their failure texts and in
 * how they treat arguments that are no object. The lenient readers and the shared message prefix
 * have tests of their own below the table.
 */
#include "shell/arguments.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace sv::shell {
namespace {

using Wording = ArgumentReader::Wording;

// An empty optional becomes JSON null, which equals the expected value parsed from the answer
// "null" in the table.
json opt(const auto& v) { return v ? json(*v) : json(nullptr); }

// One reader's outcome: its value as JSON (no value: null), or its failure text.
struct Outcome {
  // Keeps a success apart from a failure whose text happens to equal the value: both would hold
  // the same JSON string.
  bool ok;
  json value;
  // JSON numbers compare by value, so a signed 2147483647 from a reader equals the unsigned number
  // that parsing the same digits gives.
  friend bool operator==(const Outcome&, const Outcome&) = default;
  // GoogleTest prints a mismatch through this operator. The dump keeps the JSON quotes, so the
  // text "5" and the number 5 look different in the output.
  friend std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << (o.ok ? "ok " : "failed ") << o.value.dump();
  }
};

// Serves plain and optional results alike, so one table can hold readers of different types. A
// failure is checked first, because the value may be dereferenced only on success.
template <class T>
Outcome outcome(const Result<T>& r) {
  if (!r) return {false, json(r.error())};
  // Decided at compile time by whether the value type has has_value(). An optional goes through
  // opt(); a string, a boolean or a list is given to the JSON constructor directly.
  if constexpr (requires { r->has_value(); })
    return {true, opt(*r)};
  else
    return {true, json(*r)};
}

using Read = std::function<Outcome(const ArgumentReader&, std::string_view key)>;

// Maps the names used in Row::reader to calls. The lambdas wrap each reader's own return type in
// outcome(), which gives them the one signature of Read. The table is built on the first call and
// then shared by the rows.
const std::map<std::string, Read>& readers() {
  static const std::map<std::string, Read> table{
      {"text", [](auto& r, auto key) { return outcome(r.text(key)); }},
      {"boolean", [](auto& r, auto key) { return outcome(r.boolean(key)); }},
      {"texts", [](auto& r, auto key) { return outcome(r.texts(key)); }},
      {"optionalText", [](auto& r, auto key) { return outcome(r.optionalText(key)); }},
      {"optionalBoolean", [](auto& r, auto key) { return outcome(r.optionalBoolean(key)); }},
      {"optionalInt32", [](auto& r, auto key) { return outcome(r.optionalInt32(key)); }},
      {"optionalInt64", [](auto& r, auto key) { return outcome(r.optionalInt64(key)); }},
  };
  return table;
}

// One case of the table. The pointers refer to string literals, which live as long as the program,
// so GoogleTest may copy rows freely.
struct Row {
  const char* name;
  Wording wording;
  // Must be a key of readers(); for another name, at() in read() throws std::out_of_range and the
  // test fails.
  const char* reader;
  const char* args;  // JSON text; "raw" for a raw byte payload
  bool ok;
  // A text value needs its own JSON quotes here, as in R"("v")", while a failure text is written
  // without them.
  const char* answer;  // the value as JSON, or the whole failure text
};

// Builds the call a row describes and runs its reader. The command is `cmd` and the key is `k` for
// the whole table, which is why the failure texts name these two.
Outcome read(const Row& row) {
  Invocation call;
  call.command = "cmd";
  // Comparing as string_view compares the characters, not the pointers. The bare word raw is not
  // valid JSON, so the marker cannot collide with real argument text.
  if (std::string_view(row.args) == "raw")
    call.raw = true;
  else
    call.args = json::parse(row.args);
  // The temporary reader and `call` need to live only for this statement, since the returned
  // Outcome owns its JSON value.
  return readers().at(row.reader)(ArgumentReader(call, row.wording), "k");
}

class ArgumentReaderTable : public ::testing::TestWithParam<Row> {};

// The whole failure text is compared, not a part of it, so a change to a message in the reader
// needs the same change in the table.
TEST_P(ArgumentReaderTable, ReadsOrWordsTheFailureAsItsCallerDoes) {
  const Row& row = GetParam();
  // A successful answer is parsed as JSON, and a failure text is wrapped unparsed as a JSON
  // string. Parsing a failure text would throw, because it is not JSON.
  const Outcome expected = row.ok ? Outcome{true, json::parse(row.answer)} : Outcome{false, json(row.answer)};
  EXPECT_EQ(read(row), expected);
}

constexpr auto C = Wording::Command;
constexpr auto S = Wording::Service;

// Each row becomes a test of its own, named by the lambda at the end, so names must be unique and
// hold only letters, digits and underscores. Some rows pin finer rules: keys are case-sensitive
// (`K` does not serve for `k`), list elements are counted from 0 (in ["a",false] the boolean is
// element 1), and 3.0 is no integer although it is whole. 2147483648 is one above the 32-bit
// maximum, and 18446744073709551615 fits only an unsigned 64-bit integer.
INSTANTIATE_TEST_SUITE_P(
    Readers, ArgumentReaderTable,
    ::testing::Values(
        // Values of the right type read the same under both wordings.
        Row{"command_text", C, "text", R"({"k":"v","other":1})", true, R"("v")"},
        Row{"service_text", S, "text", R"({"k":"v"})", true, R"("v")"},
        Row{"command_boolean", C, "boolean", R"({"k":false})", true, "false"},
        Row{"service_boolean", S, "boolean", R"({"k":true})", true, "true"},
        Row{"command_texts", C, "texts", R"({"k":["a",""]})", true, R"(["a",""])"},
        // A key that is not there.
        Row{"command_text_absent", C, "text", "{}", false, "invalid args `k` for command `cmd`: missing required key `k`"},
        Row{"service_text_absent", S, "text", "{}", false, "invalid args `k` for command `cmd`: the value is missing"},
        Row{"command_boolean_absent", C, "boolean", R"({"K":true})", false,
            "invalid args `k` for command `cmd`: missing required key `k`"},
        Row{"service_boolean_absent", S, "boolean", "{}", false,
            "invalid args `k` for command `cmd`: the value is missing"},
        Row{"command_texts_absent", C, "texts", "{}", false,
            "invalid args `k` for command `cmd`: missing required key `k`"},
        Row{"command_optional_absent", C, "optionalText", "{}", true, "null"},
        Row{"command_int_absent", C, "optionalInt32", "{}", true, "null"},
        // null as the value: of the wrong type for the commands, missing for the services.
        Row{"command_text_null", C, "text", R"({"k":null})", false,
            "invalid args `k` for command `cmd`: expected a string, got null"},
        Row{"service_text_null", S, "text", R"({"k":null})", false,
            "invalid args `k` for command `cmd`: the value is missing"},
        Row{"command_boolean_null", C, "boolean", R"({"k":null})", false,
            "invalid args `k` for command `cmd`: expected a boolean, got null"},
        Row{"command_optional_text_null", C, "optionalText", R"({"k":null})", true, "null"},
        Row{"command_optional_boolean_null", C, "optionalBoolean", R"({"k":null})", true, "null"},
        Row{"command_int64_null", C, "optionalInt64", R"({"k":null})", true, "null"},
        // A value of another type.
        Row{"command_text_number", C, "text", R"({"k":5})", false,
            "invalid args `k` for command `cmd`: expected a string, got the integer 5"},
        Row{"service_text_number", S, "text", R"({"k":5})", false,
            "invalid args `k` for command `cmd`: expected a text"},
        Row{"command_text_object", C, "text", R"({"k":{"a":1}})", false,
            "invalid args `k` for command `cmd`: expected a string, got an object"},
        Row{"service_text_list", S, "text", R"({"k":["v"]})", false,
            "invalid args `k` for command `cmd`: expected a text"},
        Row{"command_boolean_text", C, "boolean", R"({"k":"true"})", false,
            "invalid args `k` for command `cmd`: expected a boolean, got a string"},
        Row{"service_boolean_number", S, "boolean", R"({"k":1})", false,
            "invalid args `k` for command `cmd`: expected a boolean"},
        Row{"command_texts_text", C, "texts", R"({"k":"a"})", false,
            "invalid args `k` for command `cmd`: expected a list of strings, got a string"},
        Row{"command_texts_element", C, "texts", R"({"k":["a",false]})", false,
            "invalid args `k` for command `cmd`: expected a list of strings, element 1 is a boolean"},
        Row{"service_texts_element", S, "texts", R"({"k":["a",2]})", false,
            "invalid args `k` for command `cmd`: expected a list of texts"},
        Row{"command_optional_text_number", C, "optionalText", R"({"k":1.5})", false,
            "invalid args `k` for command `cmd`: expected a string or null, got the number 1.5"},
        Row{"service_optional_text_number", S, "optionalText", R"({"k":1})", false,
            "invalid args `k` for command `cmd`: expected a text or null"},
        Row{"command_optional_boolean_text", C, "optionalBoolean", R"({"k":"no"})", false,
            "invalid args `k` for command `cmd`: expected a boolean or null, got a string"},
        // Integers: range and spelling.
        Row{"command_int32_min", C, "optionalInt32", R"({"k":-2147483648})", true, "-2147483648"},
        Row{"command_int32_max", C, "optionalInt32", R"({"k":2147483647})", true, "2147483647"},
        Row{"command_int32_over", C, "optionalInt32", R"({"k":2147483648})", false,
            "invalid args `k` for command `cmd`: 2147483648 is out of the signed 32-bit range"},
        Row{"command_int32_under", C, "optionalInt32", R"({"k":-2147483649})", false,
            "invalid args `k` for command `cmd`: -2147483649 is out of the signed 32-bit range"},
        Row{"command_int64_min", C, "optionalInt64", R"({"k":-9223372036854775808})", true,
            "-9223372036854775808"},
        Row{"command_int64_over", C, "optionalInt64", R"({"k":18446744073709551615})", false,
            "invalid args `k` for command `cmd`: 18446744073709551615 is out of the signed 64-bit range"},
        Row{"command_int64_fraction", C, "optionalInt64", R"({"k":3.0})", false,
            "invalid args `k` for command `cmd`: expected a signed 64-bit integer or null, got the number 3.0"},
        Row{"command_int32_boolean", C, "optionalInt32", R"({"k":true})", false,
            "invalid args `k` for command `cmd`: expected a signed 32-bit integer or null, got a boolean"},
        Row{"service_int32_text", S, "optionalInt32", R"({"k":"1"})", false,
            "invalid args `k` for command `cmd`: expected a signed 32-bit integer or null"},
        // No arguments at all (null): every key is absent.
        Row{"command_null_args", C, "text", "null", false,
            "invalid args `k` for command `cmd`: missing required key `k`"},
        Row{"service_null_args", S, "text", "null", false,
            "invalid args `k` for command `cmd`: the value is missing"},
        Row{"command_null_args_optional", C, "optionalBoolean", "null", true, "null"},
        // Arguments that are no object: refused by the commands, without keys for the services.
        Row{"command_list_args", C, "text", R"(["k"])", false,
            "invalid args `k` for command `cmd`: expected a JSON object of arguments, got an array"},
        Row{"command_text_args_optional", C, "optionalText", R"("k")", false,
            "invalid args `k` for command `cmd`: expected a JSON object of arguments, got a string"},
        Row{"service_list_args", S, "text", R"(["k"])", false,
            "invalid args `k` for command `cmd`: the value is missing"},
        Row{"service_number_args", S, "optionalText", "3", true, "null"},
        Row{"command_raw", C, "optionalInt64", "raw", false,
            "invalid args `k` for command `cmd`: expected a JSON object of arguments, got a raw byte payload"},
        Row{"service_raw", S, "text", "raw", false, "invalid args `k` for command `cmd`: the value is missing"}),
    [](const auto& info) { return std::string(info.param.name); });

// The lenient readers never fail: a value of their type, or none; the same under both wordings.
TEST(ArgumentReaderLenient, ReadsOnlyValuesOfTheirType) {
  for (Wording wording : {C, S}) {
    Invocation call;
    call.command = "cmd";
    // One key for each kind of value the checks below need. `none` is left out on purpose of the
    // lookups for an absent key, and `s` holds the text "true", not a boolean.
    call.args = json::parse(R"({"t":"x","b":true,"f":false,"n":null,"u":7,"neg":-7,"frac":7.0,"s":"true"})");
    ArgumentReader args(call, wording);
    EXPECT_EQ(args.textIfAny("t"), "x");
    // A value of another type reads as no value, just like an absent key.
    EXPECT_EQ(args.textIfAny("b"), std::nullopt);
    EXPECT_EQ(args.textIfAny("none"), std::nullopt);
    EXPECT_EQ(args.booleanIfAny("b"), true);
    // An optional holding false, which differs from the empty one that the text in `s` gives on
    // the next line.
    EXPECT_EQ(args.booleanIfAny("f"), false);
    EXPECT_EQ(args.booleanIfAny("s"), std::nullopt);
    // flag() folds the three other cases into false: a stored false, a value of another type and
    // an absent key.
    EXPECT_TRUE(args.flag("b"));
    EXPECT_FALSE(args.flag("f"));
    EXPECT_FALSE(args.flag("s"));
    EXPECT_FALSE(args.flag("none"));
    EXPECT_EQ(args.unsignedIfAny("u"), 7u);
    // A negative number gives no value instead of wrapping round to a large unsigned one.
    EXPECT_EQ(args.unsignedIfAny("neg"), std::nullopt);
    // 7.0 is parsed as a floating-point number, so it does not count as unsigned even though it
    // equals 7.
    EXPECT_EQ(args.unsignedIfAny("frac"), std::nullopt);
    // value() returns a pointer, which tells a key holding null (pointer to a JSON null) from an
    // absent key (null pointer). The check is an ASSERT because the next line dereferences the
    // pointer.
    ASSERT_NE(args.value("n"), nullptr);
    EXPECT_TRUE(args.value("n")->is_null());
    EXPECT_EQ(*args.value("u"), json(7));
    EXPECT_EQ(args.value("none"), nullptr);
  }
  // Arguments that are null, a list or a text have no keys, so lookups find nothing and do not
  // throw. The streamed text shows which of the three failed.
  for (const char* noObject : {"null", "[1]", "\"t\""}) {
    Invocation call;
    call.args = json::parse(noObject);
    ArgumentReader args(call, S);
    EXPECT_EQ(args.value("t"), nullptr) << noObject;
    EXPECT_FALSE(args.flag("t")) << noObject;
  }
}

// invalid() lets a caller give its own reason and puts the key and the command in front of it. The
// result is the same under both wordings, and no arguments need to be set for it.
TEST(ArgumentReaderLenient, CallersOwnReasonHasTheSamePrefix) {
  Invocation call;
  call.command = "plugin:fs|write_file";
  EXPECT_EQ(ArgumentReader(call, S).invalid("data", "expected base64 text").message,
            "invalid args `data` for command `plugin:fs|write_file`: expected base64 text");
  EXPECT_EQ(ArgumentReader(call, C).invalid("data", "expected base64 text").message,
            "invalid args `data` for command `plugin:fs|write_file`: expected base64 text");
}

}  // namespace
}  // namespace sv::shell
