// The demo game folder the build makes: its database loads with the player's reader and every
// picture, music and sound its system settings name is found in the folder.
#include "data/DataBaseObj.h"
#include "data/QD_System.h"
#include "data/QD_Vocabulary.h"
#include "data/RuntimeData.h"

#include <gtest/gtest.h>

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

} // namespace
