/*
 * Finds an environment file by walking up the directories, parses it and sets the variables that
 * are not set yet. Lines hands out physical lines, and EntryParser turns them into entries, taking
 * further lines from the same cursor when a quoted value spans several. Each entry is applied
 * before the next one is parsed, so later values can refer to earlier ones, and an error leaves
 * the earlier entries in place. All reads and writes of variables go through Environment.
 */
#include "app/env_file.h"

#include "common/utf8.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace sv::app {

std::optional<std::string> ProcessEnvironment::get(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  // Copied at once, because a later setenv may invalidate the pointer from getenv. A variable set
  // to nothing gives an empty string, not none.
  return std::string(value);
}

// The 1 makes setenv overwrite; the rule that existing variables win is kept by loadEnvText, not
// here.
void ProcessEnvironment::set(const std::string& name, const std::string& value) {
  ::setenv(name.c_str(), value.c_str(), 1);
}

std::optional<std::string> MapEnvironment::get(const std::string& name) const {
  auto it = vars.find(name);
  if (it == vars.end()) return std::nullopt;
  return it->second;
}

bool isValidUtf8(std::string_view text) { return utf8::valid(text); }

// A value that is not valid UTF-8 counts as unset, so a file entry may replace it.
std::optional<std::string> textVariable(const Environment& env, const std::string& name) {
  auto value = env.get(name);
  if (!value || !utf8::valid(*value)) return std::nullopt;
  return value;
}

Result<std::filesystem::path> findEnvFile(const std::filesystem::path& start, const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path dir = fs::absolute(start, ec);
  if (ec) return error("cannot resolve " + start.string() + ": " + ec.message());
  // "/a/b/" has no file name and its parent is "/a/b"; without this step the first move upward
  // would search the same directory again.
  if (!dir.has_filename() && dir.has_parent_path() && dir != dir.root_path()) dir = dir.parent_path();
  while (true) {
    fs::path candidate = dir / name;
    fs::file_status st = fs::status(candidate, ec);
    if (st.type() == fs::file_type::regular) return candidate;
    // A missing path can set `ec` too, so the file type is what separates "go on upward" from a
    // real error.
    if (st.type() != fs::file_type::not_found && ec) return error(candidate.string() + ": " + ec.message());
    fs::path parent = dir.parent_path();
    // The root is its own parent, which ends the walk.
    if (parent == dir || parent.empty()) return error(name + " not found");
    dir = parent;
  }
}

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The physical lines of a file: each ends at a line feed, with a carriage return before it removed.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {
    // A byte order mark left in place would make the first key fail the letter-or-underscore
    // check.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") text_.remove_prefix(3);
  }
  // None at the end of the text; an error for a line that is not valid UTF-8.
  Result<std::optional<std::string_view>> next() {
    if (pos_ >= text_.size()) return std::optional<std::string_view>{};
    size_t end = text_.find('\n', pos_);
    std::string_view line =
        text_.substr(pos_, end == std::string_view::npos ? std::string_view::npos : end - pos_);
    pos_ = end == std::string_view::npos ? text_.size() : end + 1;
    ++number_;
    // Only a carriage return followed by a line feed is dropped; on a last line without a line
    // feed it stays in the text.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!utf8::valid(line)) return error("line " + std::to_string(number_) + ": not valid UTF-8");
    return std::optional<std::string_view>{line};
  }
  size_t number() const { return number_; }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  size_t number_ = 0;
};

struct Entry {
  std::string key;
  std::string value;
};

// One parser serves the whole file. It shares the line cursor and the map of earlier values with
// loadEnvText, which updates that map between calls to parse.
class EntryParser {
 public:
  EntryParser(Lines& lines, const Environment& env, const std::map<std::string, std::string>& given)
      : lines_(lines), env_(env), given_(given) {}

  // Parses the logical line that starts with `line`; none for a blank or comment line.
  Result<std::optional<Entry>> parse(std::string_view line) {
    line_ = line;
    i_ = 0;
    skipBlanks();
    if (atEnd() || line_[i_] == '#') return std::optional<Entry>{};

    Entry entry;
    // "export A=1" gives the key A, while "export = 1" gives a variable called export. "export=1"
    // and "exported=1" have no blank after the word and take the normal key path below.
    if (line_.substr(i_, 6) == "export" && i_ + 6 < line_.size() && isBlank(line_[i_ + 6])) {
      size_t after = i_ + 6;
      while (after < line_.size() && isBlank(line_[after])) ++after;
      if (after < line_.size() && line_[after] == '=') {
        entry.key = "export";
        i_ = after;
      } else {
        i_ = after;
      }
    }
    if (entry.key.empty()) {
      if (atEnd() || !(isAsciiLetter(line_[i_]) || line_[i_] == '_'))
        return fail("a key must start with a letter or '_'");
      size_t start = i_;
      while (!atEnd() &&
             (isAsciiLetter(line_[i_]) || isAsciiDigit(line_[i_]) || line_[i_] == '_' || line_[i_] == '.'))
        ++i_;
      entry.key = std::string(line_.substr(start, i_ - start));
    }
    skipBlanks();
    if (atEnd() || line_[i_] != '=') return fail("expected '=' after the key");
    ++i_;
    skipBlanks();
    // "A=" and "A= # note" both give an entry with an empty value, unlike a blank line, which
    // gives none.
    if (atEnd() || line_[i_] == '#') return std::optional<Entry>{std::move(entry)};

    auto value = parseValue();
    if (!value) return Error{value.error()};
    entry.value = std::move(*value);
    // setenv takes a C string and would cut the value at the NUL.
    if (entry.value.find('\0') != std::string::npos) return fail("a value cannot hold a NUL character");
    return std::optional<Entry>{std::move(entry)};
  }

 private:
  enum class Quote { None, Single, Double };

  bool atEnd() const { return i_ >= line_.size(); }
  void skipBlanks() {
    while (!atEnd() && isBlank(line_[i_])) ++i_;
  }
  Error fail(const std::string& why) const {
    return error("line " + std::to_string(lines_.number()) + ": " + why);
  }

  // The environment comes first, so references agree with the value that won: with A=1 already
  // set, a file holding A=2 and B=$A gives B the value 1. An unknown name expands to nothing.
  std::string lookup(const std::string& name) const {
    if (auto v = textVariable(env_, name)) return *v;
    if (auto it = given_.find(name); it != given_.end()) return it->second;
    return {};
  }

  // Handles one piece of the value per turn. The order of the tests is the grammar: single quotes
  // come before escapes and dollar signs, so both are plain text inside them, and an open "${"
  // takes everything up to "}" as the name.
  Result<std::string> parseValue() {
    std::string out, braced;
    Quote quote = Quote::None;
    bool inBraces = false;      // inside "${...}"
    bool expectingEnd = false;  // an unquoted blank ended the value
    while (true) {
      if (atEnd()) {
        if (quote == Quote::None) break;
        // An open quote carries the value over to the next line, the line break kept.
        auto next = lines_.next();
        if (!next) return Error{next.error()};
        if (!*next) return fail("quote still open at the end of the file");
        (inBraces ? braced : out) += '\n';
        // The line is consumed from the shared cursor, so loadEnvText later resumes after the last
        // line of this value.
        line_ = **next;
        i_ = 0;
        continue;
      }
      char c = line_[i_];
      if (expectingEnd) {
        if (isBlank(c)) {
          ++i_;
          continue;
        }
        // "A=b # note" gives b and "A=b c" is an error, but in "A=b#c" the # belongs to the value
        // because no blank precedes it.
        if (c == '#') break;
        return fail("unexpected text after a blank in an unquoted value");
      }
      if (quote == Quote::Single) {
        if (c == '\'')
          quote = Quote::None;
        else
          out += c;
        ++i_;
        continue;
      }
      if (inBraces) {
        if (c == '}') {
          out += lookup(braced);
          braced.clear();
          inBraces = false;
        } else {
          braced += c;
        }
        ++i_;
        continue;
      }
      // Escapes work the same unquoted and in double quotes. A backslash at the end of a line is
      // an error, not a continuation.
      if (c == '\\') {
        if (i_ + 1 >= line_.size()) return fail("unfinished escape");
        char e = line_[i_ + 1];
        if (e == '\\' || e == '\'' || e == '"' || e == '$' || e == ' ')
          out += e;
        else if (e == 'n')
          out += '\n';
        else
          return fail(std::string("unknown escape \\") + e);
        i_ += 2;
        continue;
      }
      if (c == '$') {
        if (i_ + 1 < line_.size() && line_[i_ + 1] == '{') {
          inBraces = true;
          i_ += 2;
          continue;
        }
        // Without braces a name takes letters and digits only: $A_B expands A and keeps "_B" as
        // text, whereas ${A_B} looks up the full name.
        size_t start = i_ + 1, end = start;
        while (end < line_.size() && (isAsciiLetter(line_[end]) || isAsciiDigit(line_[end]))) ++end;
        if (end == start) {
          out += '$';  // a dollar sign that names nothing stays as written
          ++i_;
          continue;
        }
        out += lookup(std::string(line_.substr(start, end - start)));
        i_ = end;
        continue;
      }
      if (quote == Quote::Double) {
        if (c == '"')
          quote = Quote::None;
        else
          out += c;
        ++i_;
        continue;
      }
      // Quotes may open and close in mid-value: a"b c"d gives "ab cd".
      if (c == '\'')
        quote = Quote::Single;
      else if (c == '"')
        quote = Quote::Double;
      else if (isBlank(c))
        expectingEnd = true;
      else
        out += c;
      ++i_;
    }
    if (inBraces) return fail("\"${\" still open at the end of the entry");
    return out;
  }

  Lines& lines_;
  const Environment& env_;
  const std::map<std::string, std::string>& given_;
  std::string_view line_;
  size_t i_ = 0;
};

}  // namespace

Status loadEnvText(std::string_view text, Environment& env) {
  Lines lines(text);
  std::map<std::string, std::string> given;  // values earlier entries of this file gave
  EntryParser parser(lines, env, given);
  while (true) {
    auto line = lines.next();
    if (!line) return Error{line.error()};
    if (!*line) return {};
    auto entry = parser.parse(**line);
    if (!entry) return Error{entry.error()};
    if (!*entry) continue;
    auto& [key, value] = **entry;
    // Recorded even when the environment's own value wins. With a key listed twice, the first
    // entry sets the variable and the second then finds it set.
    given[key] = value;
    // A variable that is already set (as text) wins, so a file never overrides the caller.
    if (!textVariable(env, key)) env.set(key, value);
  }
}

Status loadEnvFile(const std::filesystem::path& file, Environment& env) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return error("cannot open " + file.string() + ": " + std::strerror(errno));
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return error("cannot read " + file.string());
  // The temporary string lives until loadEnvText returns, so the views into it stay valid.
  return loadEnvText(content.str(), env);
}

Status loadEnvFrom(const std::filesystem::path& start, const std::string& name, Environment& env) {
  auto file = findEnvFile(start, name);
  if (!file) return Error{file.error()};
  return loadEnvFile(*file, env);
}

void loadEnvironmentFiles(const std::filesystem::path& start, Environment& env) {
  // From /a/b the first search tries /a/.env and then /.env, so /a/b/.env is reached only by the
  // second. If the first file fails halfway, the entries it already applied stay and win over
  // those of the second.
  if (!loadEnvFrom(start, "../.env", env)) (void)loadEnvFrom(start, ".env", env);
}

}  // namespace sv::app
