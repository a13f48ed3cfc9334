/*
 * Checks how the host picks its folders from environment tables built with test::envOf and a
 * temporary folder. The data and cache folders come from the XDG variables, with a fallback under
 * HOME. The web view's folders derive from those two. The engine is found beside the target of a
 * link. The documents folder is read from user-dirs.dirs.
 */
#include "paths.h"

#include <gtest/gtest.h>

#include <map>

#include "test_support.h"

namespace pawnforge {
namespace {

namespace fs = std::filesystem;

// An absolute XDG_DATA_HOME wins. An unset, empty or relative one falls back to HOME/.local/share.
// The program's folder name is appended in every case.
TEST(PathsTest, StoreFolderFollowsXdgDataHome) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {{{"HOME", "/home/zoe"}, {"XDG_DATA_HOME", "/data/zoe"}}, "/data/zoe/com.pawnforge.desktop"},
      {{{"HOME", "/home/zoe"}}, "/home/zoe/.local/share/com.pawnforge.desktop"},
      {{{"HOME", "/home/zoe"}, {"XDG_DATA_HOME", ""}},
       "/home/zoe/.local/share/com.pawnforge.desktop"},
      // A relative XDG_DATA_HOME is invalid and ignored.
      {{{"HOME", "/home/zoe"}, {"XDG_DATA_HOME", "rel/data"}},
       "/home/zoe/.local/share/com.pawnforge.desktop"},
  };
  for (const auto& c : cases) {
    auto folder = storeFolder(test::envOf(c.env));
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(folder.value(), fs::path(c.folder));
  }
}

// Follows the same rule as the data folder, with HOME/.cache as the fallback.
TEST(PathsTest, CacheFolderFollowsXdgCacheHome) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string folder;
  };
  const std::vector<Case> cases = {
      {{{"HOME", "/home/zoe"}, {"XDG_CACHE_HOME", "/cache/zoe"}},
       "/cache/zoe/com.pawnforge.desktop"},
      {{{"HOME", "/home/zoe"}}, "/home/zoe/.cache/com.pawnforge.desktop"},
      {{{"HOME", "/home/zoe"}, {"XDG_CACHE_HOME", "rel/cache"}},
       "/home/zoe/.cache/com.pawnforge.desktop"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cacheFolder(test::envOf(c.env)).value(), fs::path(c.folder));
}

// Data goes in a webkit subfolder of the store folder, while the cache is the cache folder itself.
// Each side falls back on its own, so a relative cache variable leaves the data path as it is.
TEST(PathsTest, WebViewFilesStayInTheProgramsOwnFolders) {
  struct Case {
    std::map<std::string, std::string> env;
    std::string data, cache;
  };
  const std::vector<Case> cases = {
      {{{"HOME", "/home/zoe"}},
       "/home/zoe/.local/share/com.pawnforge.desktop/webkit",
       "/home/zoe/.cache/com.pawnforge.desktop"},
      {{{"HOME", "/home/zoe"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c"}},
       "/d/com.pawnforge.desktop/webkit",
       "/c/com.pawnforge.desktop"},
      // A relative XDG_CACHE_HOME is invalid and ignored.
      {{{"HOME", "/home/zoe"}, {"XDG_CACHE_HOME", "cache"}},
       "/home/zoe/.local/share/com.pawnforge.desktop/webkit",
       "/home/zoe/.cache/com.pawnforge.desktop"},
  };
  for (const auto& c : cases) {
    auto folders = webDataFolders(test::envOf(c.env));
    ASSERT_TRUE(folders.ok());
    EXPECT_EQ(folders.value().data, fs::path(c.data));
    EXPECT_EQ(folders.value().cache, fs::path(c.cache));
  }
}

// The engine is looked for beside the link's target, not beside the link, and the target need not
// exist: /opt/pawnforge/pawnforge gives /opt/pawnforge/stockfish. Errors are the system's own
// messages: a missing link, or a regular file that is no link.
TEST(PathsTest, EnginePathIsBesideTheExecutableOrTheSystemsError) {
  test::TempDir tmp;
  fs::create_symlink("/opt/pawnforge/pawnforge", tmp.path() / "exe");
  EXPECT_EQ(enginePath(tmp.path() / "exe").value(), fs::path("/opt/pawnforge/stockfish"));
  // Never a bare "stockfish" that the search path or the working folder would resolve.
  auto lost = enginePath(tmp.path() / "missing");
  ASSERT_FALSE(lost.ok());
  EXPECT_EQ(lost.error(), "No such file or directory");
  test::writeFile(tmp.path() / "plain", "not a link");
  EXPECT_EQ(enginePath(tmp.path() / "plain").error(), "Invalid argument");
  EXPECT_TRUE(enginePath().value().is_absolute());
}

// Only a line whose key is exactly the one asked for counts. $HOME is replaced by the given home
// and escaped quotes become plain ones. A non-absolute value or no matching line gives no path.
TEST(PathsTest, UserDirsEntriesTable) {
  const fs::path home = "/home/zoe";
  struct Case {
    std::string text;
    std::optional<fs::path> documents;
  };
  const std::vector<Case> cases = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", home / "Documents"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n",
       home / "Mes documents"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", fs::path("/srv/docs")},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a \\\"b\\\"\"\n", home / "a \"b\""},
      {"#XDG_DOCUMENTS_DIR=\"/nope\"\n", std::nullopt},
      {"XDG_DOCUMENTS_DIRX=\"/nope\"\n", std::nullopt},
      {"XDG_DOCUMENTS_DIR=\"relative\"\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(parseUserDirs(c.text, "XDG_DOCUMENTS_DIR", home), c.documents);
  }
}

// The same environment gives two answers. Without user-dirs.dirs under XDG_CONFIG_HOME the answer
// is HOME/Documents, and once the file is written its entry is used.
TEST(PathsTest, DocumentsFolderComesFromUserDirsOrFallsBack) {
  test::TempDir tmp;
  const std::string home = (tmp.path() / "home").string();
  const std::string config = (tmp.path() / "config").string();
  auto env = test::envOf({{"HOME", home}, {"XDG_CONFIG_HOME", config}});
  EXPECT_EQ(documentsDir(env).value(), fs::path(home) / "Documents");
  fs::create_directories(config);
  test::writeFile(fs::path(config) / "user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(documentsDir(env).value(), fs::path(home) / "Dokumente");
}

}  // namespace
}  // namespace pawnforge
