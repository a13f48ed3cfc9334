// The command line and the choice of the interface folder.
#include "app/options.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "app/ui_folder.h"

namespace pf::server {
namespace {

namespace fs = std::filesystem;

TEST(CommandLine, ListensOnLoopbackUnlessToldOtherwise) {
  const auto plain = parseCommandLine({});
  EXPECT_EQ(plain.config.bind, "127.0.0.1");
  EXPECT_FALSE(plain.uiGiven);
  const auto all = parseCommandLine({"--bind", "0.0.0.0", "--ui", "web"});
  EXPECT_EQ(all.config.bind, "0.0.0.0");
  EXPECT_TRUE(all.uiGiven);
  EXPECT_EQ(all.config.uiDir, "web");
  EXPECT_NE(usageText().find("--bind ADRESSE    adresse d'écoute (127.0.0.1"), std::string::npos);
}

// The pid in the folder name keeps concurrent runs apart. A folder is chosen in this order, each
// only once it holds an index.html: the given path, then work/ui/dist, then the installed folder.
TEST(UiFolder, GivenThenWorkingFolderThenInstalled) {
  const fs::path dir = fs::temp_directory_path() / ("pf-ui-" + std::to_string(::getpid()));
  const fs::path work = dir / "work", installed = dir / "share" / "ui";
  fs::create_directories(work / "ui" / "dist");
  fs::create_directories(installed);
  const auto index = [](const fs::path& d) { std::ofstream(d / "index.html") << "<p>"; };

  // Neither holds an index.html yet.
  auto none = chooseUiFolder(std::nullopt, work, installed);
  // With no index.html anywhere the path is empty, and origin still names the installed folder it
  // looked in.
  EXPECT_TRUE(none.path.empty());
  EXPECT_NE(none.origin.find(installed.string()), std::string::npos);

  index(installed);
  EXPECT_EQ(chooseUiFolder(std::nullopt, work, installed).path, installed);
  EXPECT_EQ(chooseUiFolder(std::nullopt, work, installed).origin, "interface installée");

  index(work / "ui" / "dist");
  EXPECT_EQ(chooseUiFolder(std::nullopt, work, installed).path, work / "ui" / "dist");
  // --ui wins, even over folders that exist.
  EXPECT_EQ(chooseUiFolder(fs::path("mine"), work, installed).path, "mine");
  fs::remove_all(dir);
}

}  // namespace
}  // namespace pf::server
