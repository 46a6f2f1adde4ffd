/*
 * Runs whole battle actions through the hero's Update and checks on which frame each pose change
 * and call-back comes. An action goes from the approach (pose 12) through a strike or skill pose
 * and the walk back to pose 15 and then to 0, with PoseCounter advancing by two per update. A
 * strike also waits for the weapon animation, which runs in the troop, so tests with such an
 * animation must update the party first and the troop second. The fake battle services log the
 * hits and the end of the action, and the tests compare that log with hand-computed frames.
 */
#include "data/DataBaseObj.h"
#include "data/QD_Animation.h"
#include "data/QD_Battle.h"
#include "data/QD_BattleCMD.h"
#include "data/QD_BattleMyCharacter.h"
#include "data/QD_Item.h"
#include "data/QD_Monster.h"
#include "data/QD_Skill.h"
#include "data/QD_Status.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"
#include "state/QGD_Scripter.h"
#include "state/QGD_System.h"
#include "state/SceneServices.h"
#include "support/FakeBattleServices.h"
#include "support/GameStateFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// These are database ids, so Reset(3) in SetUp has to cover the highest; 0 in an equipment slot
// stands for an empty hand.
enum : int32_t { Sword = 1, Axe = 2, Bow = 3 };

// Hero 1 in the party at home (100, 100), facing left toward a troop of four monsters of 500
// HP. Items 1 to 3 are weapons with the hero's entry; animation 1 has 20 frames.
class PlayerSpriteUpdateTest : public TGameStateTest {
protected:
  // The records are filled in before the hero and the troop are set up from them. Animations
  // default to 0, so a strike is timed by the pose counter alone unless a test gives the weapon an
  // animation.
  void SetUp() override {
    TGameStateTest::SetUp();
    EmptyDataBase();
    BattleSetup = TBattleSetup();
    DBPlayer->Reset(1);
    TQorPlayerItem& record = *DBPlayer->GetByID(1);
    record.SetStatAtLevel(skMaxHP, 1, 200);
    record.SetStatAtLevel(skMaxSP, 1, 40);
    record.UnarmedAnimation = 0;
    DBItem->Reset(3);
    for (int32_t id : {Sword, Axe, Bow}) {
      Item(id).Kind = ikWeapon;
      Item(id).BattleAnimation = 0;
    }
    DBSkill->Reset(1);
    DBSkill->GetByID(1)->SPCost = 5;
    DBStatus->Reset(2);
    DBAnimation->Reset(1);
    DBMonster->Reset(1);
    DBMonster->GetByID(1)->MaxHP = 500;
    QorgPlayer->ResetHeroes();
    // Removing a member moves the next one to index 0, so taking the first until the count is 0
    // empties the party.
    while (QorgPartyInfo->MemberCount > 0)
      QorgPartyInfo->RemoveMember(QorgPartyInfo->GetMemberId(0));
    QorgPartyInfo->AddMember(1);
    for (int32_t i = 1; i <= 4; ++i) QorgMonster->GetOrCreate(i)->Setup(1);
    QorgSystem->Scene = scBattle;
    TQorgPlayerItem& hero = Hero();
    hero.SP = 40;
    hero.HomeX = hero.X = 100;
    hero.HomeY = hero.Y = 100;
    hero.Action.Kind = akBasic;
    hero.Action.Target = atOneMonster;
    hero.Action.TargetIndex = 0;
    hero.ActionState = 2;
  }
  static TQorItemItem& Item(int32_t id) { return *DBItem->GetByID(id); }
  static TQorCBADataItem& Entry(int32_t id) { return *Item(id).HeroAnimations.GetByID(1); }
  TQorgPlayerItem& Hero() { return *QorgPlayer->GetByID(1); }
  // Starts the action's motion toward (200, 100) as the battle scene does.
  void StartMotion(int32_t movementKind) {
    // Pose 12 is the approach, and its counter has to start at 0 because the way is computed from
    // it. Movement kind 0 skips the walk, so the strike pose begins with the next update.
    TQorgPlayerItem& hero = Hero();
    hero.MotionX = 200;
    hero.MotionY = 100;
    hero.MovementKind = movementKind;
    hero.Pose = 12;
    hero.PoseCounter = 0;
  }
  // Runs battle frames (the party, then the troop) until the hero's action is over; every
  // call-back logged with the frame it came in.
  std::vector<std::pair<int, std::string>> RunAction(int limit = 2000) {
    // The log is emptied after each frame, so a line is recorded once and with the frame it came
    // in. The limit ends the loop if an action gets stuck, so the test fails instead of hanging.
    std::vector<std::pair<int, std::string>> calls;
    for (int frame = 1; frame <= limit && Hero().Pose != 0; ++frame) {
      QorgPlayer->Update();
      QorgMonster->Update();
      for (const std::string& line : Battle.Log) calls.emplace_back(frame, line);
      Battle.Log.clear();
    }
    return calls;
  }
  static std::vector<std::string> Lines(const std::vector<std::pair<int, std::string>>& calls) {
    std::vector<std::string> lines;
    for (const auto& call : calls) lines.push_back(call.second);
    return lines;
  }

  TFakeBattleServices Battle;
};

// The counter is 2 after the first update, so X is 100 + 100 * 2 / 25 = 108. The first update of
// the return takes it from 25 to 27: 200 - 100 * 2 / 25 = 192. The troop can stay idle here
// because the sword has no animation to wait for.
TEST_F(PlayerSpriteUpdateTest, StepsToTheTargetStrikesAndWalksBack) {
  Hero().Equipment[esWeapon] = Sword;
  StartMotion(1);
  std::vector<int32_t> xs;
  std::vector<std::pair<int, std::string>> calls;
  for (int frame = 1; frame <= 60 && Hero().Pose != 0; ++frame) {
    QorgPlayer->Update();
    xs.push_back(Hero().X);
    for (const std::string& line : Battle.Log) calls.emplace_back(frame, line);
    Battle.Log.clear();
  }
  // Two counter steps a frame: 25 steps there; the strike once the pose counter passes 59,
  // 30 frames after arriving; the walk back starts at 25 and is home above 50.
  EXPECT_EQ(xs[0], 108);
  EXPECT_EQ(xs[11], 196);
  EXPECT_EQ(xs[12], 200); // arrived: the first hand strikes
  EXPECT_EQ(xs[42], 200);
  EXPECT_EQ(xs[43], 192); // walking back
  EXPECT_EQ(xs[55], 100); // home
  const std::vector<std::pair<int, std::string>> expected = {
      {43, "attack 1 1"}, {43, "retarget 1"}, {43, "events 1 2"}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(Hero().Pose, 0);
  EXPECT_EQ(Hero().ActionState, 0);
  // Home is reached on frame 56 in pose 15; one more update turns that into pose 0.
  EXPECT_EQ(xs.size(), 57u);
}

// Unlike a weapon strike, whose events come in the same frame as the blow, the skill reports its
// hit on frame 43 and its end on frame 44. The cost of 5 leaves 35 of 40 SP.
TEST_F(PlayerSpriteUpdateTest, JumpingSkillReturnsWalkingAndPaysItsCost) {
  TQorgPlayerItem& hero = Hero();
  hero.Action.Kind = akSkill;
  hero.Action.SkillID = 1;
  hero.ActionPhase = 1;
  hero.StrikeCount = 1;
  StartMotion(2);
  std::vector<uint8_t> poses;
  std::vector<std::pair<int, std::string>> calls;
  for (int frame = 1; frame <= 100 && hero.Pose != 0; ++frame) {
    QorgPlayer->Update();
    poses.push_back(hero.Pose);
    for (const std::string& line : Battle.Log) calls.emplace_back(frame, line);
    Battle.Log.clear();
  }
  // Arrived at frame 13; the skill's animation at its first counter step, the hit once the
  // counter passes 59 (frame 43), the end a frame later; back in pose 4 (walking, set pose 8).
  const std::vector<std::pair<int, std::string>> expected = {
      {14, "skill animation 1"}, {43, "reflection? 1"}, {43, "skill 1"}, {44, "events 1 2"}};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(poses[12], 5);
  EXPECT_EQ(poses[43], 4);
  EXPECT_EQ(hero.SP, 35);
  EXPECT_EQ(hero.RememberedPose, 15);

  // A skill from an item costs nothing.
  hero.SP = 40;
  // SkillID still points at the skill that costs 5 SP, so the action's kind is what spares the
  // hero the cost.
  hero.Action.Kind = akItem;
  StartMotion(0);
  RunAction();
  EXPECT_EQ(hero.SP, 40);
}

// The number of attacks is (1 + repeats), doubled by AttacksTwice and multiplied by ComboCount: 2
// * 2 * 3 = 12. The combo counts if the last command is the combo command and that command is an
// attack; otherwise the result stays at 4.
TEST_F(PlayerSpriteUpdateTest, StrikeCountsWithTwiceAndCombos) {
  DBBattle->Commands.Reset(2);
  DBBattle->Commands.GetByID(1)->Kind = bkAttack;
  DBBattle->Commands.GetByID(2)->Kind = bkDefend;
  const struct {
    const char* name;
    int32_t weapon, repeats;
    uint8_t twice;
    int32_t comboCommand, lastCommand, comboCount;
    size_t attacks;
  } cases[] = {
      {"bare hands", 0, 0, 0, 0, 0, 1, 1},
      {"one more strike", Sword, 1, 0, 0, 0, 1, 2},
      {"twice with one more", Sword, 1, 1, 0, 0, 1, 4},
      {"combo of 3", Sword, 1, 1, 1, 1, 3, 12},
      {"combo of another command", Sword, 1, 1, 1, 2, 3, 4},
      {"combo on a defend command", Sword, 1, 1, 2, 2, 3, 4},
  };
  for (const auto& c : cases) {
    TQorgPlayerItem& hero = Hero();
    hero.Equipment[esWeapon] = c.weapon;
    Entry(Sword).Repeats = c.repeats;
    Item(Sword).AttacksTwice = c.twice;
    hero.ComboCommandID = c.comboCommand;
    hero.LastCommandID = c.lastCommand;
    hero.ComboCount = c.comboCount;
    StartMotion(0);
    size_t attacks = 0;
    for (const std::string& line : Lines(RunAction()))
      if (line.rfind("attack", 0) == 0) ++attacks;
    EXPECT_EQ(attacks, c.attacks) << c.name;
    EXPECT_EQ(hero.Pose, 0) << c.name;
  }
}

// The second weapon lies in the shield slot and strikes in pose 2 without a new approach. The walk
// back and the events call wait until both hands are done.
TEST_F(PlayerSpriteUpdateTest, TheSecondHandStrikesAfterTheFirst) {
  TQorgPlayerItem& hero = Hero();
  hero.TwoWeapons = 1;
  hero.Equipment[esWeapon] = Sword;
  hero.Equipment[esShield] = Axe;
  Item(Sword).BattleAnimation = 1;
  Item(Axe).BattleAnimation = 1;
  StartMotion(3);
  std::vector<uint8_t> poses;
  std::vector<std::string> lines;
  for (int frame = 1; frame <= 400 && hero.Pose != 0; ++frame) {
    QorgPlayer->Update();
    // The weapon animation advances here. Without this call the first strike would keep waiting
    // and the loop would run to its limit.
    QorgMonster->Update();
    if (poses.empty() || poses.back() != hero.Pose) poses.push_back(hero.Pose);
    for (const std::string& line : Battle.Log) lines.push_back(line);
    Battle.Log.clear();
  }
  EXPECT_EQ(poses, (std::vector<uint8_t>{12, 1, 2, 13, 15, 0}));
  EXPECT_EQ(lines, (std::vector<std::string>{"attack 1 1", "retarget 1", "attack 1 1", "retarget 1",
                                             "events 1 2"}));
  EXPECT_EQ(hero.CurrentHand, 1);
}

// The hero updates before the troop, so the troop's 40th tick at the end of frame 40 is seen by
// the hero on frame 41, and the blow falls there.
TEST_F(PlayerSpriteUpdateTest, AStrikeWaitsForTheWeaponAnimation) {
  TQorgPlayerItem& hero = Hero();
  hero.Equipment[esWeapon] = Sword;
  Item(Sword).BattleAnimation = 1; // 20 frames: 40 troop ticks
  StartMotion(0);
  const auto calls = RunAction();
  ASSERT_FALSE(calls.empty());
  // Started at frame 1 with the strike pose; the troop's animation ends at frame 40, though the
  // pose counter passed 59 at frame 31.
  EXPECT_EQ(calls.front(), std::make_pair(41, std::string("attack 1 1")));
}

// Mode 3 shoots at one monster after another. The log counts monsters from 1, so the dead one at
// index 1 is the number 2 absent from the sequence, and the events follow once after the last
// shot.
TEST_F(PlayerSpriteUpdateTest, ShotsOneAfterAnotherSkipTheDead) {
  TQorgPlayerItem& hero = Hero();
  hero.Equipment[esWeapon] = Bow;
  Entry(Bow).Ranged = 1;
  Item(Bow).ProjectileTargets = 3;
  QorgMonster->GetByIndex(1)->HP = 0;
  StartMotion(0);
  EXPECT_EQ(Lines(RunAction()),
            (std::vector<std::string>{"attack 1 1", "retarget 1", "attack 1 3", "retarget 1",
                                      "attack 1 4", "retarget 1", "events 1 2"}));
}

// The flight lasts 40 * (speed + 1) counter steps at two per frame, so speed 1 takes 80 / 2 = 40
// frames. An arc reaches its target at half time: speed 2 gives 120 / 2 / 2 = 30.
TEST_F(PlayerSpriteUpdateTest, TheWeaponAnimationOfAShotPlaysOnArrival) {
  Item(Bow).BattleAnimation = 1;
  Entry(Bow).Ranged = 1;
  const struct {
    int32_t arc, speed;
    int frame; // of the animation's start, counted from the strike pose
  } cases[] = {{0, 0, 20}, {1, 0, 10}, {0, 1, 40}, {1, 2, 30}};
  for (const auto& c : cases) {
    TQorgPlayerItem& hero = Hero();
    hero.Equipment[esWeapon] = Bow;
    Item(Bow).ProjectilePath = c.arc;
    Entry(Bow).ProjectileSpeed = c.speed;
    StartMotion(0);
    QorgPlayer->Update(); // starts striking
    int started = 0;
    for (int frame = 1; frame <= 100 && started == 0; ++frame) {
      QorgPlayer->Update();
      if (QorgMonster->AnimationRunning) started = frame;
    }
    EXPECT_EQ(started, c.frame) << c.arc << " " << c.speed;
    // The loop above stops in the middle of the strike, so the rest of the action is run out
    // before the next case begins.
    QorgMonster->AnimationRunning = false;
    RunAction();
  }
}

// One update adds 2 to the counter, so 58 passes the limit of 59 and 40 does not. After a hit the
// hero resumes a remembered strike but goes to pose 15 from a remembered 10. Pose 15 then chooses
// what follows: 10 for a defending hero, or 9 if a condition holds him, which takes precedence
// over defending.
TEST_F(PlayerSpriteUpdateTest, PoseRulesAfterHitsItemsAndTheEnd) {
  TQorgPlayerItem& hero = Hero();
  hero.HP = 200;
  const struct {
    const char* name;
    uint8_t pose, remembered, basic;
    int32_t counter, condition;
    uint8_t after;
  } cases[] = {
      {"hit goes on", 8, 5, baAttack, 40, 0, 8},
      {"hit back to the strike", 8, 1, baAttack, 58, 0, 1},
      {"hit back to idle", 8, 10, baAttack, 58, 0, 15},
      {"item goes on", 6, 0, baAttack, 40, 0, 6},
      {"item over", 6, 0, baAttack, 58, 0, 15},
      {"row change over", 11, 0, baAttack, 0, 0, 15},
      {"defending", 15, 0, baDefend, 0, 0, 10},
      {"escape failed", 17, 0, baAttack, 0, 0, 0},
      {"a condition", 15, 0, baDefend, 0, 2, 9},
  };
  for (const auto& c : cases) {
    hero.Pose = c.pose;
    hero.RememberedPose = c.remembered;
    hero.Action.BasicAction = c.basic;
    hero.PoseCounter = c.counter;
    hero.ActionState = 2;
    if (c.condition != 0) hero.SetConditionTurns(c.condition, 1);
    hero.Update();
    EXPECT_EQ(hero.Pose, c.after) << c.name;
    // The hero is shared by the cases, so the condition is lifted again before the next one.
    hero.SetConditionTurns(2, 0);
  }

  // The victory turns the living to pose 14.
  Battle.EndPhase = 2;
  hero.Pose = 0;
  hero.Update();
  EXPECT_EQ(hero.Pose, 14);
  // Death needs both the pose and the condition here; the victory then leaves the hero lying.
  hero.Pose = DeadPose;
  hero.SetConditionTurns(DeathCondition, 1);
  hero.Update();
  EXPECT_EQ(hero.Pose, DeadPose);
}

// Escaping moves the hero 6 pixels per update, to the left for facing 1, and stands still while
// CanEscape is false. The row change then adds 24 to the 94 reached so far: 118.
TEST_F(PlayerSpriteUpdateTest, RunsAwayAndChangesRow) {
  TQorgPlayerItem& hero = Hero();
  hero.Pose = 16;
  hero.Facing = 1;
  hero.Update();
  EXPECT_EQ(hero.X, 94);
  BattleSetup.CanEscape = false;
  hero.Update();
  EXPECT_EQ(hero.X, 94);

  hero.Pose = 11;
  hero.Facing = 0;
  hero.RequestedRow = brBack;
  hero.Update();
  EXPECT_EQ(hero.X, 118);
  EXPECT_EQ(hero.Row, brBack);
  EXPECT_EQ(hero.Pose, 15);

  // An absent hero does not move at all.
  hero.Present = 0;
  hero.Pose = 16;
  BattleSetup.CanEscape = true;
  hero.Update();
  EXPECT_EQ(hero.X, 118);
}

// Either kind of wait stops movement and pose counter but not the flash. The final 106 and counter
// 2 are those of a first step, so the held updates left nothing to catch up on.
TEST_F(PlayerSpriteUpdateTest, AWaitingEventPageHoldsTheSprite) {
  TQorgPlayerItem& hero = Hero();
  hero.Pose = 16;
  hero.StartFlash(31, 31, 31, 30, 2);
  QorgBattleScripter->WaitCount = 5;
  hero.Update();
  EXPECT_EQ(hero.X, 100);
  EXPECT_EQ(hero.PoseCounter, 0);
  EXPECT_LT(hero.FlashStrength, 30) << "the flash goes on";
  QorgBattleScripter->WaitCount = 0;
  QorgBattleScripter->WaitingForKey = 1;
  hero.Update();
  EXPECT_EQ(hero.X, 100);
  QorgBattleScripter->WaitingForKey = 0;
  hero.Update();
  EXPECT_EQ(hero.X, 106);
  EXPECT_EQ(hero.PoseCounter, 2);
}

TEST_F(PlayerSpriteUpdateTest, PosesShownAsAnAnimationRunItsFrames) {
  // The hero's set shows idle, dead and item as animation 1 (20 frames: 40 half-frames).
  DBAnimation2->Reset(1);
  DBPlayer->GetByID(1)->BattleSet = 1;
  // The set's entries are indexed by set pose, not by the battle pose in hero.Pose: battle pose 6
  // for an item is looked up as bpItem.
  for (int pose : {bpIdleStance, bpDead, bpItem}) {
    TQorBattleMyCharacterItem& entry = *DBAnimation2->GetByID(1)->Poses.GetItem(pose);
    entry.ShowsAnimation = 1;
    entry.AnimationID = 1;
  }
  TQorgPlayerItem& hero = Hero();
  const struct {
    const char* name;
    uint8_t pose;
    int frames;
    int32_t counter;
  } cases[] = {
      {"idle starts again", 0, 41, 0}, {"idle", 0, 45, 4}, {"dead holds", DeadPose, 60, 39}};
  for (const auto& c : cases) {
    hero.Pose = c.pose;
    // A pose number that no case uses makes the first update start the animation at 0. After n
    // updates the counter is n - 1, so 41 updates wrap the idle pose from 39 to 0 and 45 give 4,
    // while the dead pose stays on 39.
    hero.PoseAnimationPose = 18;
    for (int frame = 0; frame < c.frames; ++frame) hero.Update();
    EXPECT_TRUE(hero.UsesAnimationPose()) << c.name;
    EXPECT_EQ(hero.PoseAnimationID, 1) << c.name;
    EXPECT_EQ(hero.PoseAnimationCounter, c.counter) << c.name;
  }

  // The item pose ends with its own animation (38 half-frames), not after 60 counter steps,
  // nor at once by the dead pose's animation that was at its end.
  hero.Pose = 6;
  int frames = 0;
  while (hero.Pose == 6 && frames < 100) {
    hero.Update();
    ++frames;
  }
  EXPECT_EQ(frames, 40);
  EXPECT_EQ(hero.Pose, 15);
}

} // namespace
