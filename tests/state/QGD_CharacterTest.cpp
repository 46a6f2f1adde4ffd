/*
 * Drives characters through steps, jumps, turns, routes, collisions, animation, screen placement
 * and saving, and checks the exact frame counts, positions and bytes that result. The characters
 * reach map, party and one another through the global CharacterWorld, which the fixture points at
 * its own fake world before a test and clears afterwards. A test sets fields on the hero or the
 * world, then either calls a movement method directly or starts a route and runs frames. A frame
 * clears the update flags of the listed characters before it updates them in list order, because a
 * step can itself update the characters in its way.
 */
#include "state/QGD_Character.h"

#include "data/StreamUtils.h"
#include "platform/Random.h"
#include "support/FakeCharacterWorld.h"
#include "support/HexBytes.h"
#include "support/RaisesError.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

// Decides its movement by reading its forced route and nothing else, so what a character does in
// these tests comes from the codes handed to it.
class TTestCharacter : public TQorgCharacter {
public:
  explicit TTestCharacter(int32_t id) : TQorgCharacter(id) {}
  void DecideMovement() override { ExecuteMoveRoute(ForcedRoute, ForcedRouteIndex, true); }
};

// Whose update carries the party off to another map.
class TFerryman : public TTestCharacter {
public:
  explicit TFerryman(TFakeCharacterWorld& world) : TTestCharacter(8), World(world) {}
  // Raising the world's Entries is all that being carried off amounts to here. The hero's
  // coordinates stay as they were, so the test can see that the step was dropped.
  void Update() override { ++World.Entries; }

private:
  TFakeCharacterWorld& World;
};

// Whose update puts his charge at (2, 2) of its map. No one bumps into him.
class TQuayman : public TTestCharacter {
public:
  // Through keeps him from blocking the tile he stands on. A refused step is then owed to the new
  // position he gave, and a character he does not move can step onto his tile.
  explicit TQuayman(TQorgCharacter& charge) : TTestCharacter(8), Charge(charge) { Through = 1; }
  void Update() override { Charge.SetPosition(0, 2, 2); }

private:
  TQorgCharacter& Charge;
};

// Counts the updates it is asked for.
class TWitness : public TTestCharacter {
public:
  TWitness() : TTestCharacter(9) {}
  void Update() override { ++Updates; }
  int Updates = 0;
};

class CharacterTest : public ::testing::Test {
protected:
  void SetUp() override {
    CharacterWorld = &World;
    // A fixed seed keeps anything drawn at random the same from run to run.
    RandSeed(1);
    Hero.X = 5;
    Hero.Y = 5;
    // The world's list holds plain pointers. Characters that a test declares locally and adds must
    // outlive the last frame or step that walks the list.
    World.Chars.push_back(&Hero);
  }
  // The fake world dies with the fixture, so the global pointer must not outlast the test.
  void TearDown() override { CharacterWorld = nullptr; }

  void Frame() {
    // The flags are cleared in a loop of their own. If clearing and updating shared one loop, a
    // character already updated early by another's step would lose its flag on its turn and move
    // twice in the frame.
    for (TQorgCharacter* c : World.Chars) c->UpdatedThisFrame = 0;
    for (TQorgCharacter* c : World.Chars) c->Update();
  }
  // Witnesses at the places, listed after the characters already there.
  std::vector<TWitness> Stand(const std::vector<std::pair<int32_t, int32_t>>& places) {
    // The vector gets its full size at once, because the world's list keeps the addresses of its
    // elements and growing it would move them. Returning it leaves the elements where they are.
    std::vector<TWitness> witnesses(places.size());
    for (size_t i = 0; i < places.size(); ++i) {
      witnesses[i].X = places[i].first;
      witnesses[i].Y = places[i].second;
      World.Chars.push_back(&witnesses[i]);
    }
    return witnesses;
  }
  void Route(std::vector<uint8_t> codes, bool repeat = false, bool skippable = false,
             int32_t frequency = 8) {
    // The codes end with this call, while the route is read over later frames, so it has to be
    // held by the character and not through this pointer.
    Hero.StartForcedRoute(codes.data(), static_cast<int32_t>(codes.size()), frequency, repeat,
                          skippable);
  }
  // Runs at least one frame, even for a character that stands still, and counts the frame in which
  // the step progress reaches 0. The limit ends the loop if the step never finishes.
  int FramesUntilStill(int limit = 1000) {
    int n = 0;
    do {
      Frame();
      ++n;
    } while (Hero.StepProgress > 0 && n < limit);
    return n;
  }

  TFakeCharacterWorld World;
  TTestCharacter Hero{0};
};

TEST_F(CharacterTest, StepTakesTheFramesOfItsSpeed) {
  // Indexed by speed, with entry 0 unused. A step starts at a progress of 256, so 64 frames at
  // speed 1 mean 4 a frame; the amount doubles with each speed up to 128, or 2 frames, at speed 6.
  const int expected[7] = {0, 64, 32, 16, 8, 4, 2};
  for (int s = 1; s <= 6; ++s) {
    Hero.X = 5;
    Hero.StepProgress = 0;
    Hero.Speed = s;
    Hero.Move(1);
    ASSERT_EQ(Hero.X, 6);
    EXPECT_EQ(FramesUntilStill(), expected[s]) << "speed " << s;
  }
}

TEST_F(CharacterTest, JumpTakesTheFramesOfItsSpeedAndArcs) {
  // Jumps use a table of their own. Where the frames do not divide 256 the last one must stop at 0
  // instead of passing it: at 12 a frame, 21 frames cover 252 and the 22nd takes the remaining 4.
  // Six jumps of 2 columns lead from 5 to 17, still inside the 20 columns.
  const int expected[7] = {0, 32, 22, 16, 11, 8, 4};
  for (int s = 1; s <= 6; ++s) {
    Hero.StepProgress = 0;
    Hero.Speed = s;
    Hero.Jump(Hero.X + 2, 5);
    ASSERT_TRUE(Hero.Jumping);
    EXPECT_EQ(FramesUntilStill(), expected[s]) << "speed " << s;
    EXPECT_FALSE(Hero.Jumping);
  }
  // The height follows from the progress alone, so it can be set by hand: 0 at take-off, where 256
  // is left, and the peak of 16 pixels halfway, at 128.
  Hero.Jumping = 1;
  Hero.StepProgress = 128;
  EXPECT_EQ(Hero.GetJumpHeight(), 16);
  Hero.StepProgress = 256;
  EXPECT_EQ(Hero.GetJumpHeight(), 0);
}

TEST_F(CharacterTest, FrequencyPausesBetweenSteps) {
  // Speed 6 steps take 2 frames; the pause of each frequency follows.
  const int pause[9] = {0, 256, 128, 64, 32, 16, 8, 4, 0};
  // The pause halves with each frequency, from 256 frames at 1 to 4 at 7, and is gone at 8. At
  // frequency 1 the second step comes after 2 + 256 = 258 frames, which the limit of 400 leaves
  // room for.
  for (int f = 1; f <= 8; ++f) {
    Hero.X = 5;
    Hero.Speed = 6;
    Route({1, 1}, false, false, f);
    Frame(); // first step starts at once
    ASSERT_EQ(Hero.X, 6) << f;
    int frames = 0;
    while (Hero.X == 6 && frames < 400) {
      Frame();
      ++frames;
    }
    EXPECT_EQ(frames, 2 + pause[f]) << "frequency " << f;
    // The loop above ends with the second step just begun. The route is ended and the step run
    // out, so that the next frequency starts from a standing character.
    Hero.EndForcedRoute();
    FramesUntilStill();
  }
}

TEST_F(CharacterTest, TurnsAndWaitPause) {
  // The hero's own frequency differs from the route's to show which one counts. Frequency 5 pauses
  // 16 frames, so a turn takes 16 / 2 = 8 and the wait 16 / 2 + 20 = 28; frequency 1 would make
  // the turn last 128.
  Hero.Frequency = 1;
  Route({13, 23, 12}, false, false, 5); // pause 16
  Frame();
  EXPECT_EQ(Hero.Facing, 1);
  int frames = 0;
  while (Hero.ForcedRouteIndex == 1 && frames < 400) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 8); // a turn pauses half
  frames = 0;
  while (Hero.ForcedRouteIndex == 2 && frames < 400) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 28); // a wait pauses half plus 20
  EXPECT_EQ(Hero.Facing, 0);
}

TEST_F(CharacterTest, FrequencyEightTurnsTakeNoTime) {
  // With no pause at frequency 8, all five turns are read in a single update and the route ends in
  // it. The last two decide the result: 12 faces up, and 16 turns right from there, giving 1.
  Route({13, 14, 15, 12, 16}, false, false, 8);
  Frame();
  EXPECT_EQ(Hero.Facing, 1); // up, turned right
  EXPECT_FALSE(Hero.ForcedRouteActive);
}

TEST_F(CharacterTest, DiagonalNeedsOneFreeLPath) {
  // Down-right from (5,5): vertical path via (5,6), horizontal via (6,5).
  World.Closed[{5, 6}] = 15;
  // The value 15 sets all four side bits, so both tiles beside the diagonal are shut. The refused
  // step still leaves its direction behind, and opening one of the two tiles is enough for the
  // next try.
  World.Closed[{6, 5}] = 15;
  Hero.Move(5);
  EXPECT_EQ(Hero.StepProgress, 0);
  EXPECT_EQ(Hero.Direction, 5);
  World.Closed.erase({6, 5});
  Hero.Move(5);
  EXPECT_EQ(Hero.X, 6);
  EXPECT_EQ(Hero.Y, 6);
  EXPECT_EQ(Hero.StepProgress, 256);
}

TEST_F(CharacterTest, AStepWhoseTestLeavesTheMapTestsNothingMoreAndIsNotTaken) {
  // The ferryman stands where the step is tested first; once his update has carried the party
  // off, no one else on the ways the step could go is updated, on the map entered.
  struct Case {
    const char* Name;
    TDirection Direction;
    std::pair<int32_t, int32_t> Ferryman;
    std::vector<std::pair<int32_t, int32_t>> Witnesses;
  };
  const Case cases[] = {
      {"straight: the rest of the tile", 1, {6, 5}, {{6, 5}}},
      {"diagonal: the rest of each way", 5, {5, 6}, {{5, 6}, {6, 6}, {6, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TFerryman ferryman(World);
    // Replaces the list, hero included, before the witnesses are appended. The ferryman thus comes
    // first on a tile he shares with a witness; listed after, he would be reached too late to stop
    // that witness's update.
    World.Chars = {&ferryman};
    std::vector<TWitness> witnesses = Stand(c.Witnesses);
    ferryman.X = c.Ferryman.first;
    ferryman.Y = c.Ferryman.second;
    Hero.Move(c.Direction);
    EXPECT_EQ(World.Entries, 1u);
    for (const TWitness& w : witnesses) EXPECT_EQ(w.Updates, 0);
    EXPECT_EQ(Hero.X, 5);
    EXPECT_EQ(Hero.Y, 5);
    EXPECT_EQ(Hero.StepProgress, 0);
    // The next case expects a count of exactly 1, so the entries start from 0 again.
    World.Entries = 0;
  }
}

TEST_F(CharacterTest, AStepWhoseTestPutsTheStepperElsewhereTestsNothingMoreAndIsNotTaken) {
  // The quayman stands where the step is tested first. Once his update has put the stepper,
  // the party or any other, at (2, 2), no one else on the ways the step could go is updated,
  // and no step is taken from there; a step whose test puts another character elsewhere goes on.
  struct Case {
    const char* Name;
    bool HeroIsTheParty;
    bool HeroIsTheCharge;
    TDirection Direction;
    std::pair<int32_t, int32_t> Quayman;
    std::vector<std::pair<int32_t, int32_t>> Witnesses;
    // Where the hero ends up: at (2, 2) when he is the one put elsewhere, or on the quayman's tile
    // with a full 256 of progress left when the bystander was moved and the step went on.
    std::pair<int32_t, int32_t> Stands;
    int32_t StepProgress;
  };
  const Case cases[] = {
      {"straight: the rest of the tile", true, true, 1, {6, 5}, {{6, 5}}, {2, 2}, 0},
      {"diagonal: both ways", true, true, 5, {5, 6}, {{5, 6}, {6, 6}, {6, 5}}, {2, 2}, 0},
      {"a map event's step", false, true, 1, {6, 5}, {{6, 5}}, {2, 2}, 0},
      {"another character put elsewhere", true, false, 1, {6, 5}, {}, {6, 5}, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTestCharacter bystander(7);
    TQorgCharacter& charge = c.HeroIsTheCharge ? static_cast<TQorgCharacter&>(Hero) : bystander;
    TQuayman quayman(charge);
    World.Chars = {&quayman};
    std::vector<TWitness> witnesses = Stand(c.Witnesses);
    World.Player = c.HeroIsTheParty ? &Hero : nullptr;
    quayman.X = c.Quayman.first;
    quayman.Y = c.Quayman.second;
    Hero.SetPosition(0, 5, 5);
    // Read after the hero is put at (5, 5), since that call counts as a placement as well. One
    // more at the end means the quayman was updated exactly once.
    const uint64_t placements = charge.GetPlacements();
    Hero.Move(c.Direction);
    EXPECT_EQ(charge.GetPlacements(), placements + 1) << "the quayman had one update";
    for (const TWitness& w : witnesses) EXPECT_EQ(w.Updates, 0);
    EXPECT_EQ(Hero.X, c.Stands.first);
    EXPECT_EQ(Hero.Y, c.Stands.second);
    EXPECT_EQ(Hero.StepProgress, c.StepProgress);
  }
}

TEST_F(CharacterTest, ARouteWhoseStepPutsItsCharacterElsewhereWaitsForTheNextFrame) {
  // The first step or jump of a route that may skip what is refused lands where the quayman
  // stands; his update puts the hero at (2, 2). The route reads no further in that update, as
  // when the party is carried off to another map: the step after is not taken from (2, 2), and
  // the refused step is not skipped (a jump's commands have been read by then).
  struct Case {
    const char* Name;
    std::vector<uint8_t> Codes;
    // The route position expected after the update. The step stays at 0 to be read again, while
    // the jump has consumed 24, 1 and 25 and stands at 3, before the step that must not be taken
    // yet.
    int32_t Index;
  };
  const Case cases[] = {{"a step", {1, 1}, 0}, {"a jump", {24, 1, 25, 1}, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TQuayman quayman(Hero);
    quayman.X = 6;
    quayman.Y = 5;
    World.Chars = {&Hero, &quayman};
    Hero.SetPosition(0, 5, 5);
    Route(c.Codes, false, true);
    Hero.UpdatedThisFrame = 0;
    // Updates the hero alone instead of running a frame, so the quayman acts just through the
    // hero's step test and not a second time on his own turn.
    Hero.Update();
    EXPECT_EQ(Hero.X, 2);
    EXPECT_EQ(Hero.Y, 2);
    EXPECT_EQ(Hero.StepProgress, 0);
    EXPECT_EQ(Hero.ForcedRouteIndex, c.Index);
  }
}

// Closed sides are bits numbered apart from the directions: moving right is direction 1, but it
// leaves through side 2 and enters through side 1. Closing side 2 of the tile entered, its far
// side, therefore does not stop the step.
TEST_F(CharacterTest, PassageSidesLeavingAndEntering) {
  // Leaving (5,5) to the right crosses its side 2; entering (6,5) crosses its side 1.
  World.Closed[{5, 5}] = 1 << 2;
  Hero.Move(1);
  EXPECT_EQ(Hero.X, 5);
  EXPECT_EQ(Hero.Facing, 1); // a refused step still turns
  World.Closed[{5, 5}] = 0;
  World.Closed[{6, 5}] = 1 << 1;
  Hero.Move(1);
  EXPECT_EQ(Hero.X, 5);
  World.Closed[{6, 5}] = 1 << 2;
  Hero.Move(1);
  EXPECT_EQ(Hero.X, 6);
}

TEST_F(CharacterTest, EdgesThroughAndLoops) {
  Hero.X = 0;
  Hero.Through = 1;
  World.Closed[{1, 0}] = 15;
  Hero.Move(3);
  EXPECT_EQ(Hero.X, 0); // through still stops at a map edge
  Hero.Move(1);
  EXPECT_EQ(Hero.X, 1);
  Hero.StepProgress = 0;
  Hero.Through = 0;
  Hero.X = 0;
  World.LoopX = true;
  Hero.Move(3);
  EXPECT_EQ(Hero.X, 19);
  // The crossing from column 19 to 0 is a step to the right, not 19 columns to the left, so it
  // reports side 2. The way back reports side 1, and a diagonal reports 4, which is no side.
  EXPECT_EQ(Hero.GetPassageDirection(19, 5, 0, 5), 2);
  EXPECT_EQ(Hero.GetPassageDirection(0, 5, 19, 5), 1);
  EXPECT_EQ(Hero.GetPassageDirection(0, 5, 1, 6), 4);
}

// Characters on the same layer collide, and others need a reason. The tile flag lets layer 0
// collide with layer 1 but not with layer 2, and BlocksEvents on either of two map events is
// enough whatever their layers. Through, Flying or being inactive rules a collision out even on
// the same layer.
TEST_F(CharacterTest, CollisionRules) {
  TTestCharacter a(1), b(2);
  struct Case {
    int aLayer, bLayer;
    bool aBlocks, tileFlag, expected;
  } cases[] = {
      {1, 1, false, false, true}, {0, 1, false, false, false}, {2, 1, false, false, false},
      {0, 2, true, false, true},  {0, 1, false, true, true},   {0, 2, false, true, false},
  };
  for (const Case& c : cases) {
    a.Layer = c.aLayer;
    b.Layer = c.bLayer;
    a.BlocksEvents = c.aBlocks;
    EXPECT_EQ(a.CollidesWith(b, c.tileFlag), c.expected) << c.aLayer << c.bLayer << c.aBlocks;
  }
  a.Layer = b.Layer = 1;
  b.Through = 1;
  EXPECT_FALSE(a.CollidesWith(b, false));
  b.Through = 0;
  b.Flying = 1;
  EXPECT_FALSE(a.CollidesWith(b, false));
  b.Flying = 0;
  b.Active = 0;
  EXPECT_FALSE(a.CollidesWith(b, false));
  // BlocksEvents counts only between two map events.
  a.Layer = 2;
  b.Layer = 0;
  b.Active = 1;
  b.BlocksEvents = 1;
  EXPECT_TRUE(a.CollidesWith(b, false));
  EXPECT_FALSE(Hero.CollidesWith(b, false));
}

TEST_F(CharacterTest, BelowHeroTileSpriteBlockedWhenItsTileClosesTheSide) {
  TTestCharacter other(7);
  other.X = 6;
  other.Y = 5;
  World.Chars.push_back(&other);
  Hero.Layer = 0;
  Hero.ID = 3;
  // Here a set bit means an open side, the reverse of Closed. Clearing bit 2 of 15 leaves 11,
  // which shuts the right side of the hero's own tile and makes the other character an obstacle;
  // with 15 he may step onto its tile.
  World.UpperPassage = 15 & ~(1 << 2); // own tile closes the right side
  Hero.Move(1);
  EXPECT_EQ(Hero.X, 5);
  World.UpperPassage = 15;
  Hero.Move(1);
  EXPECT_EQ(Hero.X, 6);
}

TEST_F(CharacterTest, BlockerStepsAwayInTheSameFrame) {
  TTestCharacter other(7);
  other.X = 6;
  other.Y = 5;
  other.Speed = 6;
  World.Chars.insert(World.Chars.begin(), &other);
  const uint8_t down = 2;
  other.StartForcedRoute(&down, 1, 8, false, false);
  other.UpdatedThisFrame = 0;
  // The step's test updates the character in the way before judging it. That character walks down
  // to (6, 6) at once, so the tile is free within this same call.
  Hero.Move(1); // the blocker moves first
  EXPECT_EQ(other.Y, 6);
  EXPECT_EQ(Hero.X, 6);
}

TEST_F(CharacterTest, BlockedStepRetriedUnlessSkippable) {
  World.Closed[{6, 5}] = 15;
  // Five frames against the closed tile leave the index at 0: a refused step is neither passed
  // over nor dropped, and the turn behind it waits until the tile opens.
  Route({1, 14});
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Hero.ForcedRouteIndex, 0);
  World.Closed.clear();
  Frame();
  EXPECT_EQ(Hero.X, 6);

  Hero.SetPosition(0, 5, 5);
  World.Closed[{6, 5}] = 15;
  Hero.Direction = Hero.Facing = 0;
  Route({1, 12}, false, true);
  Frame();
  EXPECT_EQ(Hero.X, 5);
  EXPECT_EQ(Hero.Direction, 0); // skipped: direction and facing restored
  EXPECT_EQ(Hero.Facing, 0);
  EXPECT_FALSE(Hero.ForcedRouteActive);
}

TEST_F(CharacterTest, ForcedRouteEndsWithItsLastStep) {
  // The hero's own frequency 3 returns when the route ends, and the pause that follows is taken
  // from it: 64 frames, where the route's frequency 8 would give none.
  Hero.Frequency = 3;
  Route({1}, false, false, 8);
  Frame();
  EXPECT_TRUE(Hero.ForcedRouteActive);
  FramesUntilStill();
  EXPECT_FALSE(Hero.ForcedRouteActive);
  EXPECT_FALSE(Hero.ForcedRouteDone);
  EXPECT_EQ(Hero.Frequency, 3);
  EXPECT_EQ(Hero.MoveWait, 64);
  // A repeating one is done after its first pass and starts again.
  Route({1}, true, false, 8);
  FramesUntilStill();
  EXPECT_TRUE(Hero.ForcedRouteActive);
  EXPECT_TRUE(Hero.ForcedRouteDone);
  EXPECT_EQ(Hero.ForcedRouteIndex, 0);
}

TEST_F(CharacterTest, StandingCharacterCountsOnlyWhenEventsMayMove) {
  Hero.WaitCounter = 5;
  Hero.Paused = 1;
  Frame();
  EXPECT_EQ(Hero.WaitCounter, 5);
  Hero.Paused = 0;
  Frame();
  EXPECT_EQ(Hero.WaitCounter, 6);
}

TEST_F(CharacterTest, ForwardKeepsFacing) {
  // Direction and facing differ on purpose. Code 11 steps along the direction, to the right, and
  // the character goes on looking up.
  Hero.Direction = 1;
  Hero.Facing = 0;
  Route({11});
  Frame();
  EXPECT_EQ(Hero.X, 6);
  EXPECT_EQ(Hero.Facing, 0);
}

TEST_F(CharacterTest, ZeroTimeRepeatingRouteRunsOncePerDecision) {
  // No command here takes time, so a repeating route could be read round and round within one
  // update. It must stop after one pass: speed goes from 1 to 2 in the first frame and to 3 in the
  // second.
  Route({28, 36, 32, 30}, true);
  Hero.Speed = 1;
  Frame();
  EXPECT_EQ(Hero.Speed, 2);
  EXPECT_TRUE(Hero.Through);
  EXPECT_EQ(World.Refreshes, 1);
  EXPECT_TRUE(Hero.ForcedRouteDone);
  Frame();
  EXPECT_EQ(Hero.Speed, 3);
  EXPECT_EQ(World.Switches.size(), 2u);
}

TEST_F(CharacterTest, SettingCommandsClamp) {
  Hero.Speed = 6;
  Hero.Transparency = 7;
  Route({28, 30, 40, 38, 26, 37}, false, false, 8);
  Frame();
  EXPECT_EQ(Hero.Speed, 6);
  EXPECT_EQ(Hero.Transparency, 7);
  EXPECT_EQ(Hero.Frequency, 2); // the frequency before the route comes back at its end
  EXPECT_TRUE(Hero.AnimStopped);
  EXPECT_TRUE(Hero.FacingLocked);
  // Starting from 6, five of the six codes 29 bring the speed down to 1 and the sixth must leave
  // it there. Transparency is set to 0 below so that its command also meets its lower limit.
  Route({29, 29, 29, 29, 29, 29, 31, 41, 39, 27});
  Hero.Transparency = 0;
  Frame();
  EXPECT_EQ(Hero.Speed, 1);
  EXPECT_EQ(Hero.Transparency, 0);
  EXPECT_FALSE(Hero.AnimStopped);
  EXPECT_FALSE(Hero.FacingLocked);
  EXPECT_EQ(Hero.Frequency, 2);
}

TEST_F(CharacterTest, JumpBlocks) {
  // The moves between 24 and 25 are added up to one landing place: two to the right and one down
  // lead from (5, 5) to (7, 6).
  Route({24, 1, 1, 2, 25});
  Frame();
  EXPECT_TRUE(Hero.Jumping);
  EXPECT_EQ(Hero.X, 7);
  EXPECT_EQ(Hero.Y, 6);
  FramesUntilStill();

  // No end command: the call stops at the end of the route.
  Hero.SetPosition(0, 5, 5);
  Route({24, 1}, true);
  Frame();
  EXPECT_FALSE(Hero.Jumping);
  EXPECT_EQ(Hero.ForcedRouteIndex, 2);

  // A closed landing tile refuses; the whole jump is tried again.
  World.Closed[{6, 0}] = 15;
  Hero.SetPosition(0, 5, 0);
  Route({24, 1, 25});
  Frame();
  EXPECT_EQ(Hero.X, 5);
  EXPECT_EQ(Hero.ForcedRouteIndex, 0);
  // A jump on the spot always succeeds.
  World.Closed[{5, 0}] = 15;
  Route({24, 25});
  Frame();
  EXPECT_TRUE(Hero.Jumping);
}

TEST_F(CharacterTest, JumpAcrossALoopingEdgeStaysContinuous) {
  World.LoopX = true;
  Hero.X = 19;
  // Column 21 wraps to 1 on the 20 columns. The take-off column is shifted by the same 20, from 19
  // to -1, so the distance stays 2 and the jump is not drawn back across the whole map.
  Hero.Jump(21, 5);
  EXPECT_EQ(Hero.X, 1);
  EXPECT_EQ(Hero.JumpFromX, -1);
}

TEST_F(CharacterTest, FacingRulesForDiagonalsAndTurns) {
  // A diagonal keeps a facing that is one of its two parts and otherwise turns it to the opposite,
  // staying on the same axis. Direction 4 is up and right: facing down (2) becomes up (0), left
  // (3) becomes right (1), and up stays.
  struct Case {
    uint8_t dir, facing, expected;
  } cases[] = {{4, 2, 0}, {4, 3, 1}, {4, 0, 0}, {5, 0, 2}, {5, 3, 1},
               {6, 0, 2}, {6, 1, 3}, {7, 1, 3}, {7, 2, 0}, {7, 3, 3}};
  for (const Case& c : cases) {
    Hero.Direction = c.dir;
    Hero.Facing = c.facing;
    Hero.UpdateFacing();
    EXPECT_EQ(Hero.Facing, c.expected) << int(c.dir) << int(c.facing);
  }
  Hero.Direction = 3;
  Hero.TurnRight();
  EXPECT_EQ(Hero.Direction, 0);
  Hero.TurnLeft();
  EXPECT_EQ(Hero.Direction, 3);
  Hero.TurnAround();
  EXPECT_EQ(Hero.Direction, 1);
  Hero.Direction = 6;
  Hero.TurnLeft();
  EXPECT_EQ(Hero.Direction, 2);
}

TEST_F(CharacterTest, FaceTowardsTakesTheNearerWayRoundALoop) {
  // The character's own tile gives no direction, and down (2) is the answer. For (9, 7) the larger
  // distance wins, 4 columns against 2 rows. On the loop, column 18 is 17 away to the right of
  // column 1 but 3 to the left.
  Hero.FaceTowards(5, 5);
  EXPECT_EQ(Hero.Direction, 2);
  Hero.FaceTowards(9, 7);
  EXPECT_EQ(Hero.Direction, 1);
  Hero.FaceTowards(5, 1);
  EXPECT_EQ(Hero.Direction, 0);
  World.LoopX = true;
  Hero.X = 1;
  Hero.FaceTowards(18, 5);
  EXPECT_EQ(Hero.Direction, 3);
  TTestCharacter player(0);
  player.X = 1;
  player.Y = 9;
  World.Player = &player;
  Hero.FaceAwayFromParty();
  EXPECT_EQ(Hero.Direction, 0);
}

TEST_F(CharacterTest, WalkingAndSpinningAnimation) {
  Hero.Speed = 1; // 12 walking frames, 16 standing, 24 per spin
  Hero.Move(1);
  // Two spells of 12 frames fit inside the 64 frames of a step at speed 1, so the hero is still
  // walking at both checks.
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(Hero.Pattern, 2);
  for (int i = 0; i < 12; ++i) Frame();
  EXPECT_EQ(Hero.Pattern, 3);
  Hero.StepProgress = 0;
  Hero.AnimType = 5;
  Hero.Facing = 3;
  // Cleared so that frames counted while walking do not shorten the 24 of the first spin.
  Hero.AnimCounter = 0;
  for (int i = 0; i < 24; ++i) Frame();
  EXPECT_EQ(Hero.Facing, 0);
  Hero.AnimType = 0;
  Hero.AnimStopped = 1;
  Frame();
  EXPECT_EQ(Hero.Pattern, 1);
}

TEST_F(CharacterTest, ScreenPositionDuringStepsAndLoops) {
  // The camera counts in sixteenths of a pixel, so 256 shifts the view by one tile of 16 pixels.
  // The hero already belongs to column 6 but is drawn a full 16 pixels back, at 96 - 16 + 8 - 16 =
  // 72.
  World.CamX = 256;
  Hero.Move(1);
  EXPECT_EQ(Hero.GetScreenX(), 6 * 16 - 16 + 8 - 16);
  EXPECT_EQ(Hero.GetScreenY(), 5 * 16 + 16);
  Hero.StepProgress = 0;
  Hero.Move(0);
  EXPECT_EQ(Hero.GetScreenY(), 4 * 16 + 16 + 16);
  Hero.StepProgress = 0;
  World.LoopX = true;
  World.CamX = 0;
  Hero.X = 0;
  Hero.Move(3); // to column 19, shown sliding in from the left edge
  EXPECT_EQ(Hero.GetScreenX(), 19 * 16 + 8 + 16 - 320);
  Hero.StepProgress = 0;
  EXPECT_EQ(Hero.GetScreenX(), 19 * 16 + 8); // inside -8 .. 327 it stays
  World.CamX = -256 * 2;                     // 32 pixels left of the map: 336 comes back to 16
  EXPECT_EQ(Hero.GetScreenX(), 19 * 16 + 8 + 32 - 320);
  World.LoopY = true;
  Hero.Y = 0;
  // Moves the view down by 32 pixels: the foot at 16 would be drawn at -16, above the screen, and
  // the map height of 240 brings it round to 224.
  World.CamY = 512;
  EXPECT_EQ(Hero.GetScreenY(), 16 - 32 + 240);
}

TEST_F(CharacterTest, FlashFadesToZero) {
  // The strength falls in equal parts over the duration: 27.9 is left of 31 after the first of 10
  // frames, and exactly 0 after the tenth.
  Hero.StartFlash(31, 0, 0, 31.0, 10);
  Frame();
  EXPECT_DOUBLE_EQ(Hero.FlashStrength, 31.0 * 9 / 10);
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_DOUBLE_EQ(Hero.FlashStrength, 0.0);
}

TEST_F(CharacterTest, SaveChunksRoundTrip) {
  Hero.X = 9;
  Hero.Direction = 6;
  Hero.SpriteName = "Hero";
  Hero.FlashStrength = 2.5;
  Route({1, 2}, true);
  TMemoryStream s;
  Hero.SaveToStream(s);
  TTestCharacter copy(0);
  s.SetPosition(0);
  copy.LoadFromStream(s);
  EXPECT_EQ(copy.X, 9);
  EXPECT_EQ(copy.Direction, 6);
  EXPECT_EQ(copy.SpriteName, "Hero");
  EXPECT_DOUBLE_EQ(copy.FlashStrength, 2.5);
  EXPECT_TRUE(copy.ForcedRouteActive);
  EXPECT_EQ(copy.ForcedRoute.GetCount(), 2);
}

// Chunks 1 to 39 in declaration order, each field away from its default.
TEST_F(CharacterTest, SaveChunksAreNumberedInDeclarationOrder) {
  // Each chunk is a number, a length and that many bytes, as in 20 02 48 69 for the two letters of
  // the sprite name under number 32; a single 00 closes the list. Saved games rely on these
  // numbers, so inserting a field between others would shift those behind it.
  const std::string bytes = "01 01 00 02 01 02 03 01 03 04 01 04 05 01 05 06 01 01 07 01 02 "
                            "08 01 03 09 01 09 0a 01 05 0b 01 02 0c 01 01 0d 01 03 0e 01 01 "
                            "0f 01 06 10 03 0c 00 00 11 01 01 12 01 02 13 01 01 14 01 01 "
                            "15 01 01 16 01 01 17 01 01 18 01 07 19 01 08 1a 01 09 1b 01 01 "
                            "1c 01 01 1d 01 02 1e 01 01 1f 01 01 20 02 48 69 21 01 04 22 01 01 "
                            "23 01 1f 24 01 02 25 01 03 26 08 00 00 00 00 00 00 e0 3f 27 01 05 00";
  TTestCharacter c(0);
  c.Active = 0;
  c.MapId = 2;
  c.X = 3;
  c.Y = 4;
  c.Direction = 5;
  c.Facing = 1;
  c.Pattern = 2;
  c.Transparency = 3;
  c.StepProgress = 9;
  c.Frequency = 5;
  c.Layer = 2;
  c.BlocksEvents = 1;
  c.AnimType = 3;
  c.FacingLocked = 1;
  c.Speed = 6;
  c.ForcedRouteActive = 1;
  c.ForcedRouteIndex = 2;
  c.ForcedRouteDone = 1;
  c.Hidden = c.RouteThrough = c.AnimStopped = c.Through = 1;
  c.WaitCounter = 7;
  c.AnimCounter = 8;
  c.MoveWait = 9;
  c.Jumping = 1;
  c.JumpFromX = 1;
  c.JumpFromY = 2;
  c.Paused = c.Flying = 1;
  c.SpriteName = "Hi";
  c.SpriteIndex = 4;
  c.UpdatedThisFrame = 1;
  c.FlashRed = 31;
  c.FlashGreen = 2;
  c.FlashBlue = 3;
  c.FlashStrength = 0.5;
  c.FlashFrames = 5;
  TMemoryStream out;
  c.SaveToStream(out);
  EXPECT_EQ(Hex(out.Bytes()), bytes);

  TTestCharacter read(0);
  // Loads from the expected bytes and not from what was just written, so a change made alike to
  // saving and loading still shows.
  TMemoryStream in(Bytes(bytes));
  read.LoadFromStream(in);
  EXPECT_FALSE(read.Active);
  EXPECT_EQ(read.MapId, 2);
  EXPECT_EQ(read.Direction, 5);
  EXPECT_EQ(read.Speed, 6);
  EXPECT_EQ(read.MoveWait, 9);
  EXPECT_EQ(read.JumpFromY, 2);
  EXPECT_EQ(read.SpriteName, "Hi");
  EXPECT_EQ(read.FlashRed, 31);
  EXPECT_DOUBLE_EQ(read.FlashStrength, 0.5);
  EXPECT_EQ(read.FlashFrames, 5);
}

TEST_F(CharacterTest, WithoutAWorldAStepNamesTheMissingLink) {
  CharacterWorld = nullptr;
  EXPECT_TRUE(RaisesError([&] { Hero.Move(1); }, "CharacterWorld is not installed."));
  // The error has to come before the position changes, so a failed step leaves the hero where he
  // was.
  EXPECT_EQ(Hero.X, 5);
}

} // namespace
