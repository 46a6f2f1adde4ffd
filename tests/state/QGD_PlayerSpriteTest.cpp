/*
 * Pins down the hero sprite's battle arithmetic by setting counters and positions by hand and
 * calling one step at a time. Walks, jumps, strip cells and shot positions are computed from
 * PoseCounter rather than added up between calls, so a test can jump to any counter value.
 * SelectHand works one stage earlier: it turns equipment and item data into the strike count,
 * flight time and shot target that the flight code then reads. The heroes are local objects, but
 * the database, the troop and BattleSetup are globals that the fixtures have to prepare.
 */
#include "data/DataBaseObj.h"
#include "data/QD_Item.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "state/QGD_Monster.h"
#include "state/QGD_Player.h"
#include "state/SceneServices.h"
#include "support/GameStateFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Heroes need the system state for their popup; the shots need the troop.
class PlayerSpriteTest : public TGameStateTest {
protected:
  // BattleSetup is a global that the row test writes, so it is reset here; a battle condition left
  // over from another test could reverse the direction of a row step.
  void SetUp() override {
    TGameStateTest::SetUp();
    EmptyDataBase();
    BattleSetup = TBattleSetup();
  }
};

// A hero at home (100, 50) whose target is (200, 50).
void SetMoving(TQorgPlayerItem& hero, int32_t movementKind) {
  hero.HomeX = hero.X = 100;
  hero.HomeY = hero.Y = 50;
  hero.MotionX = 200;
  hero.MotionY = 50;
  hero.MovementKind = movementKind;
}

// X is interpolated from home: 100 + 100 * 10 / 25 = 140 at counter 10 and 196 at 24. Counter 25
// leaves X alone, and arrival at 26 writes the exact target and clears both counters for the next
// pose.
TEST_F(PlayerSpriteTest, StepForwardReachesTheTargetAfterTwentySixFrames) {
  TQorgPlayerItem hero(1);
  SetMoving(hero, 1);
  const struct { int32_t counter, x; } frames[] = {{0, 100}, {10, 140}, {24, 196}};
  for (const auto& f : frames) {
    hero.PoseCounter = f.counter;
    EXPECT_FALSE(hero.StepForward()) << f.counter;
    EXPECT_EQ(hero.X, f.x) << f.counter;
    EXPECT_EQ(hero.Y, 50) << f.counter;
  }
  hero.PoseCounter = 25; // holds in place for one frame
  EXPECT_FALSE(hero.StepForward());
  EXPECT_EQ(hero.X, 196);
  hero.PoseCounter = 26;
  hero.PoseAnimationCounter = 7;
  EXPECT_TRUE(hero.StepForward());
  EXPECT_EQ(hero.X, 200);
  EXPECT_EQ(hero.PoseCounter, 0);
  EXPECT_EQ(hero.PoseAnimationCounter, 0);
}

// The lift is the size of the sine times 16 with the fraction dropped, so the negative half of the
// wave on the way back raises the hero too. It is subtracted because a smaller Y is higher on the
// screen.
TEST_F(PlayerSpriteTest, JumpRisesOnTheWayThereAndBack) {
  TQorgPlayerItem hero(1);
  SetMoving(hero, 2);
  hero.PoseCounter = 10; // angle 51: sin 0.9495 * 16 = 15.19
  hero.StepForward();
  EXPECT_EQ(hero.Y, 50 - 15);
  hero.PoseCounter = 30; // angle 153: sin -0.5949 * 16 = -9.52
  hero.StepBack();
  EXPECT_EQ(hero.X, 180);
  EXPECT_EQ(hero.Y, 50 - 9);
}

// The return runs on counters 25 to 50 with X = 200 - 100 * (counter - 25) / 25, which gives 120
// at 45. Standing at home at 50 still returns false; the next step reports the arrival.
TEST_F(PlayerSpriteTest, StepBackStartsAtTwentyFiveAndArrivesHome) {
  TQorgPlayerItem hero(1);
  SetMoving(hero, 3);
  hero.X = 200;
  const struct { int32_t counter, x; } frames[] = {{25, 200}, {30, 180}, {45, 120}, {50, 100}};
  for (const auto& f : frames) {
    hero.PoseCounter = f.counter;
    EXPECT_FALSE(hero.StepBack()) << f.counter;
    EXPECT_EQ(hero.X, f.x) << f.counter;
  }
  // A position off the path shows that arrival writes the home coordinates outright.
  hero.X = 123;
  hero.PoseCounter = 51;
  EXPECT_TRUE(hero.StepBack());
  EXPECT_EQ(hero.X, 100);
  EXPECT_EQ(hero.Y, 50);
  EXPECT_EQ(hero.PoseCounter, 0);
}

// The cell follows from counter / period. Pose 0 runs 0, 1, 2, 1 and repeats, so 60 / 20 = 3 gives
// cell 1; pose 8 holds cell 2 for two periods before it wraps. Poses 1, 2 and 10 stay on cell 2
// once they reach it.
TEST_F(PlayerSpriteTest, StripFramesFollowThePose) {
  const struct {
    uint8_t pose;
    int32_t period;
    std::array<int32_t, 6> counters, cells;
  } cases[] = {
      {0, 20, {0, 19, 20, 40, 60, 80}, {0, 0, 1, 2, 1, 0}},
      {8, 20, {0, 19, 20, 40, 60, 80}, {0, 0, 1, 2, 2, 0}},
      {10, 20, {0, 20, 40, 60, 80, 400}, {0, 1, 2, 2, 2, 2}},
      {1, 20, {0, 19, 20, 40, 60, 100}, {0, 0, 1, 2, 2, 2}},
      {2, 10, {0, 9, 10, 15, 20, 35}, {0, 0, 1, 1, 2, 2}},
  };
  TQorgPlayerItem hero(1);
  for (const auto& c : cases) {
    hero.Pose = c.pose;
    for (size_t i = 0; i < c.counters.size(); ++i) {
      hero.PoseCounter = c.counters[i];
      hero.UpdateStripFrame(c.period);
      EXPECT_EQ(hero.StripFrame, c.cells[i]) << int(c.pose) << " at " << c.counters[i];
    }
  }
}

// For facing 0, row 0 lies to the left of row 1, and facing 1 mirrors the step. A back attack or a
// surrounded party drops the mirroring: facing 1 with row 0 requested gives -24 there but +24 in a
// normal battle.
TEST_F(PlayerSpriteTest, ChangeRowStepsTwentyFourPixels) {
  const struct {
    int32_t facing;
    TBattleCondition condition;
    int32_t requested, dx;
  } cases[] = {
      {0, bcNormal, 0, -24},         {0, bcNormal, 1, 24},         {1, bcNormal, 0, 24},
      {1, bcNormal, 1, -24},         {1, bcBackAttack, 0, -24},    {1, bcPartySurrounded, 0, -24},
      {0, bcPartySurrounded, 1, 24}, {1, bcPartySurrounds, 0, 24},
  };
  for (const auto& c : cases) {
    BattleSetup.BattleCondition = c.condition;
    TQorgPlayerItem hero(1);
    hero.Facing = c.facing;
    hero.X = hero.HomeX = 150;
    hero.Row = 1 - c.requested;
    hero.RequestedRow = c.requested;
    hero.ChangeRow();
    EXPECT_EQ(hero.X, 150 + c.dx) << c.facing << " " << int(c.condition) << " " << c.requested;
    // Home moves along with the sprite; otherwise the next walk back would end in the old row.
    EXPECT_EQ(hero.HomeX, hero.X);
    EXPECT_EQ(hero.Row, c.requested);
    hero.ChangeRow(); // nothing more once in the row
    EXPECT_EQ(hero.X, 150 + c.dx);
  }
}

// Each coordinate is start + (target - start) * counter / ProjectileFrames, so at 20 of 40 x is
// 100 - 80 / 2 = 60.
TEST_F(PlayerSpriteTest, StraightShotFliesToTheTarget) {
  TQorgPlayerItem hero(1);
  hero.X = 100;
  hero.Y = 100;
  hero.ProjectileFrames = 40;
  const struct {
    int32_t counter, x, y;
  } frames[] = {{0, 100, 100}, {20, 60, 80}, {30, 40, 70}, {40, 20, 60}};
  for (const auto& f : frames) {
    hero.PoseCounter = f.counter;
    hero.SetProjectile(3, 20, 60);
    EXPECT_EQ(hero.ProjectileX[3], f.x) << f.counter;
    EXPECT_EQ(hero.ProjectileY[3], f.y) << f.counter;
  }
  hero.SetProjectile(8, 0, 0); // past the eight shots: ignored
  EXPECT_EQ(hero.ProjectileX[0], 0);
}

// The arc is a closed loop around the point halfway to the target, flown once in ProjectileFrames.
// It is flatter than a circle: 40 pixels to either side, but 19 up at counter 10 and 19 down at
// 30. The expected 21 and 99 stop a pixel short of the exact ends, so coordinates cannot serve as
// an arrival test.
TEST_F(PlayerSpriteTest, ArcShotReachesTheTargetAtHalfTimeAndReturns) {
  TQorgPlayerItem hero(1);
  hero.X = 100;
  hero.Y = 100;
  hero.ProjectileFrames = 40;
  hero.ProjectileArc = 1;
  // Target (20, 100): radius 40 around (60, 100).
  const struct {
    int32_t counter, x, y;
  } frames[] = {{0, 100, 100}, {10, 60, 81}, {20, 21, 100}, {30, 60, 119}, {40, 99, 100}};
  for (const auto& f : frames) {
    hero.PoseCounter = f.counter;
    hero.SetProjectile(0, 20, 100);
    EXPECT_EQ(hero.ProjectileX[0], f.x) << f.counter;
    EXPECT_EQ(hero.ProjectileY[0], f.y) << f.counter;
  }
  // A target to the right mirrors the arc.
  hero.PoseCounter = 20;
  hero.SetProjectile(0, 180, 100);
  EXPECT_EQ(hero.ProjectileX[0], 179);
}

// AdvanceTrail puts the current position at the front of the trail and tells which afterimages to
// draw. An image shows when it differs from its neighbour in both X and Y; the trail is kept up
// even when nothing shows.
TEST_F(PlayerSpriteTest, AfterimagesNeedBothCoordinatesToChange) {
  TQorgPlayerItem hero(1);
  for (int step = 0; step < 4; ++step) { // purely horizontal
    hero.X = step * 10;
    EXPECT_EQ(hero.AdvanceTrail(), (std::array<bool, 3>{})) << step;
  }
  EXPECT_EQ(hero.TrailX, (std::array<int32_t, 3>{30, 20, 10}));
  EXPECT_EQ(hero.TrailY, (std::array<int32_t, 3>{0, 0, 0}));

  TQorgPlayerItem diagonal(1);
  // The trail starts as zeros, like the hero's position, so the first call finds no difference and
  // each further step adds one distinct position.
  const std::array<std::array<bool, 3>, 4> shown = {
      {{false, false, false}, {true, false, false}, {true, true, false}, {true, true, true}}};
  for (int step = 0; step < 4; ++step) {
    diagonal.X = step * 10;
    diagonal.Y = step * 5;
    EXPECT_EQ(diagonal.AdvanceTrail(), shown[step]) << step;
  }
}

// ProjectileTarget 0 aims at the monster at Action.TargetIndex, 1 at a common middle point, and 2
// sends one shot per troop slot, the absent monster's included. At counter 20 of 40 the results
// are midpoints: (200 + 40) / 2 = 120 for the second monster.
TEST_F(PlayerSpriteTest, ShotsFlyTowardTheChosenTargets) {
  // The absent third monster counts in the troop size but not in the sums.
  const struct {
    bool Present;
    int32_t X, Y;
  } monsters[] = {{true, 20, 60}, {true, 40, 120}, {false, 500, 500}};
  for (const auto& m : monsters) {
    TQorgMonsterItem& member = *QorgMonster->GetOrCreate(QorgMonster->GetCount() + 1);
    member.Present = m.Present ? 1 : 0;
    member.X = m.X;
    member.Y = m.Y;
  }
  TQorgPlayerItem hero(1);
  hero.X = 200;
  hero.Y = 100;
  hero.ProjectileFrames = 40;
  hero.PoseCounter = 20;

  hero.ProjectileTarget = 0;
  hero.Action.TargetIndex = 1;
  EXPECT_FALSE(hero.FlyProjectiles());
  EXPECT_EQ(hero.ProjectileX[0], 120);
  EXPECT_EQ(hero.ProjectileY[0], 110);

  hero.ProjectileTarget = 1; // toward (60 / 3, 180 / 3)
  hero.FlyProjectiles();
  EXPECT_EQ(hero.ProjectileX[0], 110);
  EXPECT_EQ(hero.ProjectileY[0], 80);

  hero.ProjectileTarget = 2;
  hero.FlyProjectiles();
  EXPECT_EQ(hero.ProjectileX[0], 110);
  EXPECT_EQ(hero.ProjectileX[1], 120);
  EXPECT_EQ(hero.ProjectileX[2], 350);

  // Flight cells change every flight time; the shot lands after it.
  hero.PoseCounter = 39;
  EXPECT_FALSE(hero.FlyProjectiles());
  EXPECT_EQ(hero.StripFrame, 0);
  hero.PoseCounter = 40;
  EXPECT_TRUE(hero.FlyProjectiles());
  EXPECT_EQ(hero.StripFrame, 1);
}

// ProjectileFrames goes back to 20 and not to 0, because shot positions are a fraction of it.
TEST_F(PlayerSpriteTest, ClearForgetsTheBattle) {
  TQorgPlayerItem hero(1);
  hero.ProjectileFrames = 120;
  hero.ProjectileX[5] = 9;
  hero.TrailY[2] = 4;
  hero.MovementKind = hero.StrikeCount = 3;
  hero.Ranged = 1;
  hero.Clear();
  EXPECT_EQ(hero.ProjectileFrames, 20);
  EXPECT_EQ(hero.ProjectileX[5], 0);
  EXPECT_EQ(hero.TrailY[2], 0);
  EXPECT_EQ(hero.MovementKind, 0);
  EXPECT_EQ(hero.StrikeCount, 0);
  EXPECT_EQ(hero.Ranged, 0);
}

// Items 1 and 2 are weapons whose first hero entry (hero 1) the cases fill in; item 3 a shield.
class PlayerSpriteHandTest : public TGameStateTest {
protected:
  void SetUp() override {
    TGameStateTest::SetUp();
    EmptyDataBase();
    DBItem->Reset(3);
    for (int32_t id = 1; id <= 2; ++id) DBItem->GetByID(id)->Kind = ikWeapon;
    DBItem->GetByID(3)->Kind = ikShield;
  }
  // Returns the database record itself, so a case has to fill it in before SelectHand copies its
  // values to the hero.
  static TQorCBADataItem& Entry(int32_t item) {
    return *DBItem->GetByID(item)->HeroAnimations.GetByID(1);
  }
};

// SelectHand returns whether that hand strikes. StrikeCount 0 still means one blow, as it counts
// the repeats, and the planted 5 and 1 show that an earlier weapon's values do not survive.
TEST_F(PlayerSpriteHandTest, BareHandsStrikeOnceWithTheFirstHand) {
  TQorgPlayerItem hero(1);
  hero.StrikeCount = 5;
  hero.Ranged = 1;
  EXPECT_TRUE(hero.SelectHand(0));
  EXPECT_EQ(hero.StrikeCount, 0);
  EXPECT_EQ(hero.Ranged, 0);
  EXPECT_EQ(hero.ProjectileFrames, 40);
  // Only the second hand holds something: it strikes instead.
  hero.Equipment[esShield] = 3;
  EXPECT_FALSE(hero.SelectHand(0));
  EXPECT_TRUE(hero.SelectHand(1));
  EXPECT_EQ(hero.CurrentHand, 1);
}

// Flight time is 40 * (speed + 1), so speed 2 gives 120. With AttacksAll the action widens to all
// monsters and shot mode 2 stays. Without it a monster target narrows to one and modes 1 and 2
// become 0, while mode 3 is kept. The action aimed at a hero keeps its target and mode 1.
TEST_F(PlayerSpriteHandTest, WeaponGivesStrikesShotAndTarget) {
  const struct {
    uint8_t attacksAll, ranged;
    int32_t speed, targets, frames, projectileTarget;
    uint8_t targetBefore, targetAfter;
  } cases[] = {
      {0, 1, 2, 2, 120, 0, atAllMonsters, atOneMonster},
      {0, 1, 1, 1, 80, 0, atOneMonster, atOneMonster},
      {1, 1, 0, 2, 40, 2, atOneMonster, atAllMonsters},
      {0, 1, 0, 3, 40, 3, atOneMonster, atOneMonster},
      {0, 0, 0, 1, 40, 1, atOneHero, atOneHero},
  };
  for (const auto& c : cases) {
    TQorItemItem& weapon = *DBItem->GetByID(2);
    weapon.AttacksAll = c.attacksAll;
    weapon.ProjectilePath = 1;
    weapon.ProjectileTargets = c.targets;
    Entry(2).Ranged = c.ranged;
    Entry(2).ProjectileSpeed = c.speed;
    Entry(2).Repeats = 2;
    TQorgPlayerItem hero(1);
    hero.Equipment[esShield] = 2;
    hero.Action.Target = c.targetBefore;
    EXPECT_TRUE(hero.SelectHand(1));
    EXPECT_EQ(hero.StrikeCount, 2);
    EXPECT_EQ(hero.Ranged, c.ranged);
    EXPECT_EQ(hero.ProjectileArc, 1);
    EXPECT_EQ(hero.ProjectileFrames, c.frames);
    EXPECT_EQ(hero.ProjectileTarget, c.projectileTarget) << c.targets;
    EXPECT_EQ(hero.Action.Target, c.targetAfter) << c.targets;
  }
}

// Battle poses are steps of an action, set poses are pictures of the character set. Facing swaps
// the two strikes: pose 1 shows picture 2 when facing is 1, and pose 2 shows picture 1. Other
// poses share a picture, such as 4 and 12 with 8.
TEST_F(PlayerSpriteHandTest, BattlePosesShowTheirSetPoses) {
  TQorgPlayerItem hero(1);
  const struct {
    uint8_t pose;
    int32_t facing, setPose;
  } cases[] = {{0, 0, 0},  {1, 0, 1},  {1, 1, 2},   {2, 0, 2},  {2, 1, 1},  {3, 0, 0},
               {4, 0, 8},  {6, 0, 11}, {7, 0, 4},   {8, 0, 5},  {10, 0, 7}, {11, 0, 0},
               {12, 1, 8}, {13, 0, 9}, {14, 0, 10}, {15, 0, 0}, {16, 0, 9}, {17, 0, 0}};
  for (const auto& c : cases) {
    hero.Pose = c.pose;
    hero.Facing = c.facing;
    EXPECT_EQ(hero.GetSetPose(), c.setPose) << int(c.pose) << " facing " << c.facing;
  }

  // A skill shows its entry's pose; without an entry for the hero, the skill pose.
  DBSkill->Reset(2);
  DBSkill->GetByID(1)->HeroAnimations.GetByID(1)->Pose = 23;
  DBSkill->GetByID(2)->HeroAnimations.Clear();
  hero.Pose = 5;
  hero.Action.SkillID = 1;
  EXPECT_EQ(hero.GetSetPose(), 23);
  hero.Action.SkillID = 2;
  EXPECT_EQ(hero.GetSetPose(), 3);

  // A condition shows its own battle pose.
  DBStatus->Reset(2);
  DBStatus->GetByID(2)->BattlePose = 12;
  hero.HP = 10;
  hero.AddCondition(2);
  hero.Pose = 9;
  EXPECT_EQ(hero.GetSetPose(), 12);
}

} // namespace
