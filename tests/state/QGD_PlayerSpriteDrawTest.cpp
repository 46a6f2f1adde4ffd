#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_BattleMyCharacter.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/RuntimeData.h"
#include "media/VistrelSheet.h"
#include "state/QGD_Player.h"
#include "state/SceneServices.h"
#include "support/FakeBattleServices.h"
#include "support/GameStateFixture.h"
#include "support/Golden.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The demo game: Ari (hero 1) holds the short sword (item 3) and fights with the sword-fighter
// set, Sol (hero 3) with the spell-caster set.
class PlayerSpriteDrawTest : public THeadlessTest {
protected:
  void SetUp() override {
    THeadlessTest::SetUp();
    State = std::make_unique<TGameState>(DemoGameFolder());
    BattleSetup = TBattleSetup();
  }
  void TearDown() override {
    State.reset();
    THeadlessTest::TearDown();
  }
  static TQorgPlayerItem& Hero(int32_t id) { return *QorgPlayer->GetByID(id); }
  // A sheet of the demo's image file, loaded whole.
  static void LoadWhole(TVistrelSheet& sheet, const std::string& folder, const std::string& name) {
    sheet.AutoSize = true;
    sheet.LoadFromFile(FindResourceFile(name, folder, ImageExtensions), true);
  }
  // Every pixel of the strip equals the file's cells at the row, mirrored cell by cell when asked.
  static ::testing::AssertionResult StripMatches(const TVistrelSheet& strip,
                                                 const TVistrelSheet& file, int row, int cell,
                                                 bool mirrored) {
    if (strip.Width() != 3 * cell || strip.Height() != cell)
      return ::testing::AssertionFailure() << "size " << strip.Width() << "x" << strip.Height();
    for (int y = 0; y < cell; ++y)
      for (int x = 0; x < 3 * cell; ++x) {
        const int left = x / cell * cell;
        const int from = mirrored ? left + cell - 1 - (x - left) : x;
        if (strip.GetScanLine(y)[x] != file.GetScanLine(row * cell + y)[from])
          return ::testing::AssertionFailure() << "pixel " << x << "," << y;
      }
    return ::testing::AssertionSuccess();
  }

  std::unique_ptr<TGameState> State;
  TFakeBattleServices Battle;
};

TEST_F(PlayerSpriteDrawTest, GraphicsAreTheSetsStripsAndTheWeaponsMirroredByCell) {
  TQorgPlayerItem& ari = Hero(1);
  ari.LoadBattleGraphics();
  TVistrelSheet body, weapons;
  LoadWhole(body, "BattleCharSet", "Hero");
  LoadWhole(weapons, "BattleWeapon", "Weapons");
  for (int pose : {0, 1, 5, 11}) {
    EXPECT_TRUE(StripMatches(ari.PoseSheets[pose], body, pose, 48, false)) << pose;
    EXPECT_TRUE(StripMatches(ari.PoseSheets[pose + 32], body, pose, 48, true)) << pose;
  }
  EXPECT_EQ(ari.PoseSheets[12].Width(), 0) << "a pose without a file stays empty";
  EXPECT_TRUE(StripMatches(ari.WeaponSheets[0], weapons, 0, 64, false));
  EXPECT_TRUE(StripMatches(ari.WeaponSheets[1], weapons, 0, 64, true));
  EXPECT_EQ(ari.WeaponSheets[2].Width(), 0) << "the sword shoots nothing";
  EXPECT_EQ(ari.WeaponSheets[4].Width(), 0) << "a shield has no weapon strip";

  // A ranged entry loads its shot; a missing file leaves the strip empty without an error.
  TQorCBADataItem& bow = *DBItem->GetByID(3)->HeroAnimations.GetByID(1);
  bow.WeaponGraphic = 2;
  bow.Ranged = 1;
  bow.ProjectileGraphic = 3;
  DBAnimation2->GetByID(1)->Poses.GetItem(0)->FileName = "Missing";
  ari.LoadBattleGraphics();
  EXPECT_TRUE(StripMatches(ari.WeaponSheets[0], weapons, 2, 64, false));
  EXPECT_TRUE(StripMatches(ari.WeaponSheets[2], weapons, 3, 64, false));
  EXPECT_TRUE(StripMatches(ari.WeaponSheets[3], weapons, 3, 64, true));
  EXPECT_EQ(ari.PoseSheets[0].Width(), 144);
  EXPECT_TRUE(ari.PoseSheets[0].IsAreaTransparent(ari.PoseSheets[0].GetBoundsRect()));
}

TEST_F(PlayerSpriteDrawTest, PosesWeaponsAfterimagesAndShots) {
  TVistrelBoard board;
  board.SetSize(320, 240);
  board.FillRect({0, 0, 320, 240}, 0x4208);
  TQorgPlayerItem& ari = Hero(1);
  TQorgPlayerItem& sol = Hero(3);
  ari.LoadBattleGraphics();
  sol.LoadBattleGraphics();
  struct Shown {
    TQorgPlayerItem& hero;
    uint8_t pose;
    int32_t facing, cell, x, y;
  };
  // Top row: Ari idle, striking with the sword (behind him), the same facing right (the sword
  // in front), hit; below: Sol dead, defending, in victory.
  const Shown shown[] = {
      {ari, 0, 0, 1, 40, 40},    {ari, 1, 0, 1, 120, 40}, {ari, 1, 1, 2, 200, 40},
      {ari, 8, 0, 2, 280, 40},   {sol, 7, 0, 0, 40, 120}, {sol, 10, 1, 1, 120, 120},
      {sol, 14, 0, 2, 200, 120},
  };
  for (const Shown& s : shown) {
    s.hero.Pose = s.pose;
    s.hero.Facing = s.facing;
    s.hero.StripFrame = s.cell;
    s.hero.X = s.x;
    s.hero.Y = s.y;
    s.hero.Draw(board);
  }
  // Ari flashing red.
  ari.Pose = 0;
  ari.Facing = 0;
  ari.X = 280;
  ari.Y = 120;
  ari.StartFlash(31, 0, 0, 20, 10);
  ari.Draw(board);
  ari.StartFlash(0, 0, 0, 0, 0);

  // Sol running diagonally with afterimages: three positions drawn before the last.
  TVistrelBoard trail;
  trail.SetSize(320, 240);
  sol.Pose = 12;
  sol.Facing = 0;
  sol.MovementKind = 3;
  sol.AfterimageKind = 1;
  sol.StripFrame = 0;
  for (int step = 0; step < 4; ++step) {
    sol.X = 40 + step * 16;
    sol.Y = 180 + step * 8;
    trail.FillRect({0, 0, 320, 240}, 0);
    sol.Draw(trail);
  }
  board.DrawBoard(0, 160, trail, {0, 160, 160, 240});

  // Ari shooting: the bow with the strike, the arrow on its way at the counter's cell.
  TQorCBADataItem& bow = *DBItem->GetByID(3)->HeroAnimations.GetByID(1);
  bow.WeaponGraphic = 2;
  bow.Ranged = 1;
  bow.ProjectileGraphic = 3;
  ari.LoadBattleGraphics();
  ari.Action.Target = atOneMonster;
  ari.SelectHand(0);
  ari.Pose = 1;
  ari.X = 280;
  ari.Y = 200;
  ari.StripFrame = 1;
  ari.PoseCounter = 20;
  ari.ProjectileX[0] = 200;
  ari.ProjectileY[0] = 190;
  ari.Draw(board);
  EXPECT_TRUE(MatchesGoldenBoard("HeroBattlePoses.png", board));
}

TEST_F(PlayerSpriteDrawTest, PosesAndRowsOutsideTheSetDrawNothing) {
  TQorgPlayerItem& ari = Hero(1);
  // A strip row no image reaches, even in pixels past the integer range.
  DBAnimation2->GetByID(1)->Poses.GetItem(1)->Row = 50000000;
  ari.LoadBattleGraphics();
  EXPECT_TRUE(ari.PoseSheets[1].IsAreaTransparent(ari.PoseSheets[1].GetBoundsRect()));

  TVistrelBoard board, blank;
  board.SetSize(320, 240);
  blank.SetSize(320, 240);
  ari.X = 160;
  ari.Y = 120;
  DBSkill->GetByID(1)->HeroAnimations.GetByID(1)->Pose = 99;
  ari.Action.SkillID = 1;
  const struct {
    uint8_t pose;
    int32_t skillPose;
  } cases[] = {{5, 99}, {5, -1}, {5, 32}};
  for (const auto& c : cases) {
    DBSkill->GetByID(1)->HeroAnimations.GetByID(1)->Pose = c.skillPose;
    ari.Pose = c.pose;
    ari.Draw(board);
    EXPECT_EQ(std::vector<uint16_t>(board.GetBits(), board.GetBits() + 320 * 240),
              std::vector<uint16_t>(blank.GetBits(), blank.GetBits() + 320 * 240))
        << c.skillPose;
  }
  // A hand number other than 0 and 1 draws the first hand's weapon.
  ari.Pose = 1;
  ari.CurrentHand = 7;
  ari.Draw(board);
  EXPECT_NE(std::vector<uint16_t>(board.GetBits(), board.GetBits() + 320 * 240),
            std::vector<uint16_t>(blank.GetBits(), blank.GetBits() + 320 * 240));
}

TEST_F(PlayerSpriteDrawTest, AnimationsSitOnTheHero) {
  TQorgPlayerItem& ari = Hero(1);
  ari.X = 160;
  ari.Y = 120;
  TQorAnimationItem& slash = *DBAnimation->GetByID(1);
  TQorAnimationGraphic graphic;
  graphic.SetAnimation(&slash, 0, false);
  auto pixels = [](const TVistrelBoard& b) {
    return std::vector<uint16_t>(b.GetBits(), b.GetBits() + b.Width() * b.Height());
  };
  // A battle animation played on the hero: its top at the head, its bottom at the feet.
  const struct {
    uint8_t position;
    int y;
  } cases[] = {{0, 96}, {1, 120}, {2, 144}};
  TVistrelBoard blank;
  blank.SetSize(320, 240);
  for (const auto& c : cases) {
    slash.Position = c.position;
    TVistrelBoard drawn, expected;
    drawn.SetSize(320, 240);
    expected.SetSize(320, 240);
    ari.DrawAnimation(drawn, graphic, 1, 2);
    graphic.DrawFrame(expected, 160, c.y, 2, false);
    EXPECT_EQ(pixels(drawn), pixels(expected)) << int(c.position);
    EXPECT_NE(pixels(drawn), pixels(blank)) << int(c.position);
  }

  // A pose the set shows as an animation draws that animation's frame at the hero, flashing.
  TQorBattleMyCharacterItem& idle = *DBAnimation2->GetByID(1)->Poses.GetItem(0);
  idle.ShowsAnimation = 1;
  idle.AnimationID = 1;
  ari.LoadBattleGraphics();
  ari.Pose = 0;
  ari.SetPoseAnimation(1, 0);
  ari.PoseAnimationCounter = 5; // frame 2
  ari.StartFlash(31, 0, 0, 16, 10);
  ASSERT_TRUE(ari.UsesAnimationPose());
  TVistrelBoard drawn, expected;
  drawn.SetSize(320, 240);
  expected.SetSize(320, 240);
  ari.Draw(drawn);
  graphic.DrawFrameWithFlash(expected, 160, 120, 2, false, 31, 0, 0, 16);
  EXPECT_EQ(pixels(drawn), pixels(expected));
  EXPECT_NE(pixels(drawn), pixels(blank));
}

} // namespace
