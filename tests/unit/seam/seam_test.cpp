// The platform seam: outside the Qt shell, the X11 layer and the Secret Service layer, no file
// reaches a Qt, X11, libsecret or GIO header, neither directly nor through the project's own
// headers (a header of an allowed folder that includes one counts against the file that includes
// it). The whole source tree is read, so a new include that crosses the seam fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "../services/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Folders whose files may include the toolkit and the system's headers.
const std::vector<std::string> kAllowed = {"src/shell/qt", "src/platform/x11", "src/platform/secret"};

bool forbiddenHeader(const std::string& name) {
  static const std::regex pattern(R"(^(Qt[A-Za-z]*/|Q[A-Z][A-Za-z]*(\.h)?$|X11/|xcb/|libsecret/|gio/|glib|gobject/))");
  return std::regex_search(name, pattern);
}

struct Include {
  std::string name;
  bool quoted;
};

std::vector<Include> includesOf(const fs::path& file) {
  static const std::regex line(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
  std::vector<Include> out;
  std::ifstream in(file);
  std::string text;
  std::smatch m;
  while (std::getline(in, text)) {
    if (std::regex_search(text, m, line)) out.push_back({m[2].str(), m[1].str() == "\""});
  }
  return out;
}

class SeamCheck {
 public:
  SeamCheck(fs::path root, std::vector<fs::path> includeDirs) : root_(std::move(root)), dirs_(std::move(includeDirs)) {}

  // The first chain from `file` to a forbidden header, as "a → b → <Header>", if any.
  std::optional<std::string> breach(const fs::path& file) {
    std::set<fs::path> seen;
    return walk(fs::weakly_canonical(file), seen);
  }

  // Every breach of the files below `root_` outside the allowed folders.
  std::vector<std::string> breaches(const std::vector<std::string>& folders) {
    std::vector<std::string> out;
    for (const auto& folder : folders) {
      if (!fs::exists(root_ / folder)) continue;
      for (const auto& entry : fs::recursive_directory_iterator(root_ / folder)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h" && ext != ".hpp" && ext != ".in") continue;
        const std::string rel = fs::relative(entry.path(), root_).generic_string();
        bool allowed = false;
        for (const auto& a : kAllowed) allowed = allowed || rel.rfind(a + "/", 0) == 0;
        if (allowed) continue;
        if (auto chain = breach(entry.path())) out.push_back(*chain);
      }
    }
    return out;
  }

 private:
  std::optional<std::string> walk(const fs::path& file, std::set<fs::path>& seen) {
    if (!seen.insert(file).second) return std::nullopt;
    const std::string here = fs::relative(file, root_).generic_string();
    for (const auto& inc : includesOf(file)) {
      if (forbiddenHeader(inc.name)) return here + " → <" + inc.name + ">";
      if (!inc.quoted) continue;
      const auto next = resolve(file.parent_path(), inc.name);
      if (!next) continue;  // a generated header of the build folder
      if (auto rest = walk(*next, seen)) return here + " → " + *rest;
    }
    return std::nullopt;
  }

  std::optional<fs::path> resolve(const fs::path& from, const std::string& name) const {
    if (fs::exists(from / name)) return fs::weakly_canonical(from / name);
    for (const auto& d : dirs_) {
      if (fs::exists(d / name)) return fs::weakly_canonical(d / name);
    }
    return std::nullopt;
  }

  fs::path root_;
  std::vector<fs::path> dirs_;
};

void write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

}  // namespace

TEST(Seam, NoFileOutsideTheToolkitLayersReachesAToolkitOrSystemHeader) {
  const fs::path root = SV_SOURCE_DIR;
  SeamCheck check(root, {root / "src", root});
  const auto found = check.breaches({"src", "config"});
  std::string report;
  for (const auto& chain : found) report += "\n  " + chain;
  EXPECT_TRUE(found.empty()) << "the platform seam is crossed:" << report;
}

TEST(Seam, FindsAHeaderReachedThroughTheProjectsOwnHeaders) {
  sv::services::testing::TempFolder tmp;
  const fs::path root = tmp.path();
  write(root / "src/main.cpp", "#include <memory>\n#include \"platform/x11/base.h\"\n");
  write(root / "src/platform/x11/base.h", "#pragma once\n#  include <X11/Xlib.h>\n");
  write(root / "src/app/a.cpp", "#include \"b.h\"\n#include <vector>\n");
  write(root / "src/app/b.h", "#include \"shell/qt/view.h\"\n");
  write(root / "src/shell/qt/view.h", "#include <QtWebEngineWidgets/QWebEngineView>\n");
  write(root / "src/shell/qt/app.cpp", "#include <QApplication>\n");  // allowed where it is
  write(root / "src/credentials/c.cpp", "#include <libsecret/secret.h>\n");
  write(root / "src/insertion/d.cpp", "#include \"generated_only.h\"\n#include <nlohmann/json.hpp>\n#include <queue>\n");
  write(root / "src/hotkeys/e.cpp", "#include \"e.h\"\n");
  write(root / "src/hotkeys/e.h", "#include \"e.h\"\n#include <QString>\n");  // a cycle, then Qt
  SeamCheck check(root, {root / "src", root});
  auto found = check.breaches({"src"});
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "src/app/a.cpp → src/app/b.h → src/shell/qt/view.h → <QtWebEngineWidgets/QWebEngineView>",
                       "src/app/b.h → src/shell/qt/view.h → <QtWebEngineWidgets/QWebEngineView>",
                       "src/credentials/c.cpp → <libsecret/secret.h>",
                       "src/hotkeys/e.cpp → src/hotkeys/e.h → <QString>",
                       "src/hotkeys/e.h → <QString>",
                       "src/main.cpp → src/platform/x11/base.h → <X11/Xlib.h>",
                   }));
}

TEST(Seam, ForbiddenHeaderNames) {
  for (const char* name : {"QString", "QtCore/QObject", "QWebChannel", "X11/Xlib.h", "X11/extensions/XTest.h",
                           "xcb/xcb.h", "libsecret/secret.h", "gio/gio.h", "glib.h", "glib-object.h"}) {
    EXPECT_TRUE(forbiddenHeader(name)) << name;
  }
  for (const char* name : {"queue", "nlohmann/json.hpp", "windows.h", "gtest/gtest.h", "png.h", "sodium.h"}) {
    EXPECT_FALSE(forbiddenHeader(name)) << name;
  }
}
