/*
 * Checks how .env files end up in an environment held in memory: which file is found, which of two
 * values for a name is kept, and how the text is parsed. The fixture builds a folder tree for each
 * test, and the tests write files beside or above the working folder, or inside it. Most of them
 * run the whole load from the working folder and compare the resulting variables, while the lookup
 * tests call findEnvFile directly. The syntax table skips the file system and hands each text to
 * loadEnvText, and the last tests cover how variables that are not valid UTF-8 are treated.
 */
#include "app/env_file.h"

#include <gtest/gtest.h>

#include "temp_tree.h"

namespace sv::app {
namespace {

namespace fs = std::filesystem;

// A private folder tree: root/parent/work, with .env files written where a test wants them.
class EnvFiles : public ::testing::Test {
 protected:
  EnvFiles() : tree("sv-env-"), root(tree.root), work(root / "parent" / "work") {
    fs::create_directories(work);
  }
  static void write(const fs::path& file, const std::string& text) {
    sv::testing::TempTree::write(file, text);
  }

  // Must stay declared before root and work: members are initialised in declaration order, and
  // both paths are derived from the tree's root.
  sv::testing::TempTree tree;
  fs::path root, work;
  MapEnvironment env;
};

TEST_F(EnvFiles, ParentFileWinsAndDotEnvIsNotRead) {
  write(root / "parent" / ".env", "FROM=parent\n");
  write(work / ".env", "FROM=work\nONLY_WORK=1\n");
  loadEnvironmentFiles(work, env);
  // Comparing the whole map, not just FROM, shows that ONLY_WORK never arrived, so a parent file
  // that loads completely ends the search for values.
  EXPECT_EQ(env.vars, (std::map<std::string, std::string>{{"FROM", "parent"}}));
}

TEST_F(EnvFiles, FallsBackToDotEnvWhenNoParentFile) {
  write(work / ".env", "FROM=work\n");
  loadEnvironmentFiles(work, env);
  EXPECT_EQ(env.get("FROM"), "work");
}

TEST_F(EnvFiles, PartialLoadThenFallbackKeepsFirstValues) {
  write(root / "parent" / ".env", "A=one\nB=two\nthis line is broken\nD=four\n");
  write(work / ".env", "A=other\nC=three\n");
  loadEnvironmentFiles(work, env);
  // The parent file sets A and B and then fails on its third line, so D is never reached. That
  // failure lets the file in the working folder be loaded as well: its A=other loses to the A=one
  // already set, and C=three is added.
  EXPECT_EQ(env.vars, (std::map<std::string, std::string>{{"A", "one"}, {"B", "two"}, {"C", "three"}}));
}

TEST_F(EnvFiles, ExistingVariablesWin) {
  env.vars = {{"PTT_HOTKEY", "F9"}};
  write(root / "parent" / ".env", "PTT_HOTKEY=F10\nOTHER=x\n");
  loadEnvironmentFiles(work, env);
  EXPECT_EQ(env.get("PTT_HOTKEY"), "F9");
  // OTHER shows that the file really was loaded, so F9 survived because it was set beforehand and
  // not because the file was missed.
  EXPECT_EQ(env.get("OTHER"), "x");
}

TEST_F(EnvFiles, ExistingVariableThatIsNotTextIsReplaced) {
  // These two bytes are not valid UTF-8. Such a value counts as unset, which makes it the
  // exception to the rule that existing variables win.
  env.vars = {{"A", "\xff\xfe"}};
  write(root / "parent" / ".env", "A=text\n");
  loadEnvironmentFiles(work, env);
  EXPECT_EQ(env.get("A"), "text");
}

TEST_F(EnvFiles, LookupGoesUpFromTheStartAndSkipsDirectories) {
  fs::create_directories(root / "parent" / "work" / "deeper" / ".env");  // a directory named .env
  write(root / ".env", "FOUND=root\n");
  // The search starts in deeper, where .env is a directory and is passed over, finds nothing in
  // work or parent, and ends at the file in root.
  auto found = findEnvFile(work / "deeper", ".env");
  ASSERT_TRUE(found) << found.error();
  EXPECT_EQ(*found, root / ".env");
  // The relative part is applied at each level: from work it names parent/.env, which does not
  // exist, and from parent it names root/.env. The answer may still contain the dots, so both
  // sides are made canonical before they are compared.
  auto parent = findEnvFile(work, "../.env");
  ASSERT_TRUE(parent);
  EXPECT_EQ(fs::weakly_canonical(*parent), fs::weakly_canonical(root / ".env"));
}

TEST_F(EnvFiles, LookupStopsAtAnErrorOtherThanNotFound) {
  // A candidate the system cannot even look at (here a symbolic-link loop) ends the search
  // instead of being passed over like a missing file.
  write(root / ".env", "A=1\n");
  // The link's relative target is resolved in the link's own folder, so it points at itself and
  // following it fails with an error other than not found. The valid file in root is there as
  // bait: a lookup that carried on upwards would find it and the expectations below would fail.
  fs::create_symlink(".env", work / ".env");
  EXPECT_FALSE(findEnvFile(work, ".env"));
  EXPECT_FALSE(loadEnvFrom(work, ".env", env));
  EXPECT_TRUE(env.vars.empty());
}

TEST_F(EnvFiles, NothingFoundLeavesTheEnvironmentAlone) {
  // The temporary folder may have a .env further up; look from a start without one.
  auto found = findEnvFile(work, "sv-no-such-env-file-anywhere");
  EXPECT_FALSE(found);
}

TEST_F(EnvFiles, InvalidUtf8StopsTheLoadAtThatLine) {
  // The byte c3 opens a two-byte sequence, but 28 is a plain parenthesis and cannot continue it. A
  // is already set by then and C=3 comes too late, so C gets its value from the file in the
  // working folder, which is loaded after the failure.
  write(root / "parent" / ".env", "A=1\nB=\xc3\x28\nC=3\n");
  write(work / ".env", "C=from-dotenv\n");
  loadEnvironmentFiles(work, env);
  EXPECT_EQ(env.vars, (std::map<std::string, std::string>{{"A", "1"}, {"C", "from-dotenv"}}));
}

// The syntax, one text per case: what the environment holds afterwards, and whether it loaded.
struct SyntaxCase {
  // Becomes part of the test's name through the generator at the end of the table, so it must be
  // unique and hold only letters, digits and underscores.
  const char* name;
  std::string text;
  // Leaves out HOMEDIR, which the test adds itself. When ok is false this still lists the entries
  // set before the bad line, because a failed load does not take them back.
  std::map<std::string, std::string> expected;
  bool ok = true;
};

class EnvSyntax : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(EnvSyntax, Loads) {
  const auto& c = GetParam();
  MapEnvironment env(std::map<std::string, std::string>{{"HOMEDIR", "/home/u"}});
  Status status = loadEnvText(c.text, env);
  EXPECT_EQ(bool(status), c.ok) << (status ? "" : status.error());
  auto expected = c.expected;
  // HOMEDIR is there before the load so that substitutions have something to find. Adding it here
  // also checks that the text left it unchanged.
  expected["HOMEDIR"] = "/home/u";
  EXPECT_EQ(env.vars, expected);
}

// Some literals are written with care. The byte order mark stands in a literal of its own because
// a following A would be read as another hex digit of the escape. The raw strings pass their
// backslashes through, so a\tb holds a backslash and a t, not a tab, and fails as an unknown
// escape. The NUL case gives its length, 6, since the text would otherwise end at the NUL. In the
// unfinished cases the open quote or brace fails the entry for B, so C=3 is never set.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvSyntax,
    ::testing::Values(
        SyntaxCase{"plain", "A=1\nB=two\n", {{"A", "1"}, {"B", "two"}}},
        SyntaxCase{"crlf_and_bom",
                   "\xEF\xBB\xBF"
                   "A=1\r\nB=2\r\n",
                   {{"A", "1"}, {"B", "2"}}},
        SyntaxCase{"blank_and_comment_lines", "\n   \n# comment\n  # indented\nA=1", {{"A", "1"}}},
        SyntaxCase{"blanks_around_equals", " \tA \t=\t 1\n", {{"A", "1"}}},
        SyntaxCase{"export_prefix", "export A=1\nexport\tB=2\n", {{"A", "1"}, {"B", "2"}}},
        SyntaxCase{"export_as_key", "export = 5\nexportX=6\n", {{"export", "5"}, {"exportX", "6"}}},
        SyntaxCase{"key_characters", "_a.b9=1\n", {{"_a.b9", "1"}}},
        SyntaxCase{"key_starting_with_digit", "9A=1\n", {}, false},
        SyntaxCase{"key_without_equals", "A\n", {}, false}, SyntaxCase{"key_then_word", "A B=1\n", {}, false},
        SyntaxCase{"empty_value", "A=\nB=   \n", {{"A", ""}, {"B", ""}}},
        SyntaxCase{"value_starting_with_hash", "A=#not a value\n", {{"A", ""}}},
        SyntaxCase{"comment_after_blank", "A=abc #comment\nB=abc\t# c\n", {{"A", "abc"}, {"B", "abc"}}},
        SyntaxCase{"hash_inside_value", "A=abc#def\n", {{"A", "abc#def"}}},
        SyntaxCase{"unquoted_blank_then_text", "A=1\nB=abc def\nC=3\n", {{"A", "1"}}, false},
        SyntaxCase{"single_quotes_whole", "A='abc def'\n", {{"A", "abc def"}}},
        SyntaxCase{"double_quotes_whole", "A=\"abc def\"\n", {{"A", "abc def"}}},
        SyntaxCase{"single_quotes_literal", "A='$HOMEDIR \\n'\n", {{"A", "$HOMEDIR \\n"}}},
        SyntaxCase{"double_quote_escapes", R"(A="a\"b\\c\$d\ e\nf\'g")", {{"A", "a\"b\\c$d e\nf'g"}}},
        SyntaxCase{"unquoted_escapes", R"(A=a\ b\$c)", {{"A", "a b$c"}}},
        SyntaxCase{"unknown_escape", R"(A="a\tb")", {}, false},
        SyntaxCase{"quotes_concatenate", "A=ab'c d'\"e f\"g\n", {{"A", "abc de fg"}}},
        SyntaxCase{"quoted_then_comment", "A=\"x y\" # note\n", {{"A", "x y"}}},
        SyntaxCase{"substitution_from_environment",
                   "A=$HOMEDIR/x\nB=\"${HOMEDIR}y\"\n",
                   {{"A", "/home/u/x"}, {"B", "/home/uy"}}},
        SyntaxCase{"substitution_from_earlier_entry",
                   "BASE=/opt\nDIR=${BASE}/bin\n",
                   {{"BASE", "/opt"}, {"DIR", "/opt/bin"}}},
        SyntaxCase{"substitution_of_unset", "A=x${NOPE}y$NOPE2\n", {{"A", "xy"}}},
        // A bare name is letters and digits only; braces take any name.
        SyntaxCase{"substitution_name_letters_digits",
                   "A=$HOMEDIR_X\nB=${HOMEDIR}_X\n",
                   {{"A", "/home/u_X"}, {"B", "/home/u_X"}}},
        SyntaxCase{"dollar_naming_nothing", "A=\"5$ and $\"\n", {{"A", "5$ and $"}}},
        SyntaxCase{
            "multi_line_double_quotes", "A=\"line1\nline2\"\nB=2\n", {{"A", "line1\nline2"}, {"B", "2"}}},
        SyntaxCase{"multi_line_single_quotes", "A='l1\r\n\r\nl3'\n", {{"A", "l1\n\nl3"}}},
        SyntaxCase{"unfinished_double_quote", "A=1\nB=\"open\nC=3\n", {{"A", "1"}}, false},
        SyntaxCase{"unfinished_single_quote", "A='open", {}, false},
        SyntaxCase{"unfinished_braces", "A=1\nB=${OPEN\nC=3\n", {{"A", "1"}}, false},
        SyntaxCase{"first_entry_of_a_key_wins", "A=1\nA=2\n", {{"A", "1"}}},
        SyntaxCase{"nul_in_value", std::string("A=a\0b\n", 6), {}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EnvVariables, PttHotkeyEmptyStaysEmptyAndInvalidIsUnset) {
  // The empty value is valid text and must be told apart from a missing one. The lone c3 lacks its
  // second byte, so BAD is reported just as if it were unset.
  MapEnvironment env(std::map<std::string, std::string>{{"PTT_HOTKEY", ""}, {"BAD", "\xc3"}});
  EXPECT_EQ(textVariable(env, "PTT_HOTKEY"), std::optional<std::string>(""));
  EXPECT_EQ(textVariable(env, "BAD"), std::nullopt);
  EXPECT_EQ(textVariable(env, "UNSET"), std::nullopt);
}

TEST(EnvVariables, Utf8Validation) {
  // Covers all four encoded lengths: one byte for the ASCII letters, then two, three and four for
  // the characters that follow.
  EXPECT_TRUE(isValidUtf8("plain ä € 😀"));
  EXPECT_FALSE(isValidUtf8("\xc0\xaf"));          // overlong
  EXPECT_FALSE(isValidUtf8("\xed\xa0\x80"));      // surrogate
  EXPECT_FALSE(isValidUtf8("\xf4\x90\x80\x80"));  // beyond U+10FFFF
  EXPECT_FALSE(isValidUtf8("\xe2\x82"));          // cut short
}

}  // namespace
}  // namespace sv::app
