// The demo game folder the build makes: its database loads with the player's reader and every
// picture, music and sound its system settings name is found in the folder.
#include "data/DataBaseObj.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "data/RuntimeData.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

TEST(DemoGame, DatabaseNamesFilesTheFolderHolds) {
  const std::string saved = GameFolder;
  GameFolder = std::string(MOLVEN_BINARY_DIR) + "/demo/";
  {
    TQorDataBase db;
    db.Load();
    EXPECT_TRUE(IsFullPackage());
    EXPECT_EQ(DBVocabulary->GetTerm(114), "New Game");
    const TQorSystem& s = *DBSystem;
    struct TRef {
      std::string Name, Folder;
      const TExtensionList* Extensions;
    };
    std::vector<TRef> refs = {{s.TitleName, "Title", &ImageExtensions},
                              {s.GameOverName, "GameOver", &ImageExtensions},
                              {s.SystemName, "System", &ImageExtensions},
                              {s.System2Name, "System2", &ImageExtensions},
                              {s.FrameName, "Frame", &ImageExtensions},
                              {s.BattleTestBackground, "Backdrop", &ImageExtensions}};
    for (const TQorMusic& m : s.Musics)
      if (m.FileName != "(OFF)") refs.push_back({m.FileName, "Music", &MusicExtensions});
    for (const TQorSound& m : s.Sounds) refs.push_back({m.FileName, "Sound", &SoundExtensions});
    EXPECT_GE(refs.size(), 22u);
    for (const TRef& r : refs) {
      ASSERT_FALSE(r.Name.empty()) << r.Folder;
      std::string path = FindResourceFile(r.Name, r.Folder, *r.Extensions);
      EXPECT_EQ(path.rfind(GameFolder, 0), 0u) << r.Folder << "/" << r.Name << " is missing";
    }
  }
  GameFolder = saved;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The same steps as the build, run again into another folder, give the demo folder byte for byte.
TEST(DemoGame, ASecondBuildGivesTheSameBytes) {
  namespace fs = std::filesystem;
  const std::string bin = MOLVEN_BINARY_DIR, src = MOLVEN_SOURCE_DIR;
  const fs::path demo = bin + "/demo";
  TTempFolder temp;
  const std::string out = temp.Path() + "demo";
  const std::string steps[] = {
      bin + "/tools/molven-assets game " + out,
      "sox -D -R " + out + "/Sound/Heal.wav -e ms-adpcm " + out + "/Sound/Heal.adpcm.wav && mv " +
          out + "/Sound/Heal.adpcm.wav " + out + "/Sound/Heal.wav",
      bin + "/tools/molven-assets inn-tune " + temp.Path() + "tune.wav",
      "lame --quiet -b 64 " + temp.Path() + "tune.wav " + out + "/Music/InnTune.mp3",
      "cp " + src + "/demo/MOLVEN.ini " + out + "/MOLVEN.ini",
      bin + "/tools/molven-data build " + src + "/demo/data/Database.json " + out + "/MOLVEN.qdb",
  };
  for (const std::string& step : steps) ASSERT_EQ(std::system(step.c_str()), 0) << step;
  // Files a player writes there (saves) are not the build's and are left out.
  int compared = 0;
  for (const auto& entry : fs::recursive_directory_iterator(out)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), out);
    EXPECT_TRUE(ReadAll(entry.path()) == ReadAll(demo / relative)) << relative << " differs";
    ++compared;
  }
  EXPECT_GT(compared, 40);
}

} // namespace
