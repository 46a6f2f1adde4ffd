#include "state/QGD_System.h"

#include "data/DataBaseObj.h"
#include "data/RuntimeData.h"
#include "graphics/GR_System.h"
#include "media/AudioSonvex.h"
#include "media/Sonvex.h"
#include "media/VistrelDraw.h"
#include "media/WavePlayer.h"
#include "platform/Application.h"
#include "platform/SysUtils.h"
#include "scenes/GameMain.h"
#include "support/FaceImage.h"
#include "support/GameStateFixture.h"
#include "support/HexBytes.h"
#include "support/RaisesError.h"
#include "support/RecordBytes.h"

#include "media/AudioTestSupport.h"
#include "media/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A 16x16 image of one palette index.
std::string PlainImage(int index) {
  return imagetest::Bmp8(16, std::vector<std::vector<int>>(16, std::vector<int>(16, index)), 256,
                         false);
}

// A music or sound reference with a name and a volume, the rest at the defaults.
struct MakeMusic : TQorMusic {
  explicit MakeMusic(const std::string& name, int volume = 100) {
    FileName = name;
    Volume = volume;
  }
};

struct MakeSound : TQorSound {
  explicit MakeSound(const std::string& name, int volume = 100) {
    FileName = name;
    Volume = volume;
  }
};

// The system record of the game state on a copy of the fixture game, with images of its own for
// the system graphic, the frame and a face, and the audio device open.
class QGD_SystemTest : public audiotest::TAudioTest {
protected:
  void SetUp() override {
    TAudioTest::SetUp();
    Application.ResetForRun();
    setenv("XDG_CONFIG_HOME", (Temp.Path() + "config").c_str(), 1);
    CopyGameFolder(FixtureGameFolder("basic"), Temp);
    Temp.Write("System/sysA.bmp", PlainImage(11));
    Temp.Write("System/sysB.bmp", PlainImage(22));
    Temp.Write("Frame/frame.bmp", PlainImage(33));
    Temp.Write("FaceSet/face.bmp", FaceImage());
    ASSERT_EQ(AudioCreate(), -1);
    ASSERT_EQ(AudioEnableMidi(), -1);
    ASSERT_EQ(AudioEnableWave(), -1);
    State = std::make_unique<TGameState>(Temp.Path());
    Db().SystemName = "sysA";
  }
  void TearDown() override {
    State.reset();
    AudioDestroy();
    Application.ResetForRun();
    TAudioTest::TearDown();
  }

  std::string Song() {
    using namespace audiotest;
    return MidiFile(500,
                    {Track({{0, Bytes({0x90, 0x40, 0x40})}, {20000, Bytes({0x80, 0x40, 0x00})}})});
  }

  TQorSystem& Db() { return *DBSystem; }
  std::unique_ptr<TGameState> State;
};

// The chunks of the new-game state, as written.
std::string ClearedChunks() {
  std::string hex = "01 01 00 20 00 22 00";
  const char* off = " 08 01 05 28 4f 46 46 29 00";
  const char* unset = " 03 01 00 00";
  const char* music[12] = {"47", "48", "49", "4a", "4b", "4c", "4d", "4e", "4f", "50", "51", "52"};
  for (int i = 0; i < 12; ++i) hex += std::string(" ") + music[i] + (i >= 4 && i < 8 ? off : unset);
  for (int id = 0x5b; id <= 0x66; ++id) hex += " " + Hex(std::string(1, char(id))) + unset;
  for (int id = 0x6f; id <= 0x74; ++id) hex += " " + Hex(std::string(1, char(id))) + " 01 ff";
  return hex + " 00";
}

TEST_F(QGD_SystemTest, NewGameDefaults) {
  TQorgSystem system;
  EXPECT_EQ(system.Scene, scField);
  EXPECT_EQ(system.SwitchCount, 0);
  EXPECT_EQ(system.VariableCount, 0);
  EXPECT_EQ(system.MessagePosition, 2);
  EXPECT_EQ(system.MessageAutoPosition, 1);
  EXPECT_EQ(system.LastSaveSlot, 1);
  EXPECT_EQ(system.TeleportAllowed + system.EscapeAllowed + system.SaveAllowed + system.MenuAllowed,
            4);
  EXPECT_EQ(system.Music[msCurrent].FileName, "(OFF)");
  EXPECT_EQ(system.Music[msBattle].FileName, "");
  EXPECT_EQ(&system.GetBattleMusic(), &Db().Musics[smuBattle]);
  EXPECT_EQ(&system.GetItemUseSound(), &Db().Sounds[ssItemUse]);
  EXPECT_EQ(system.FaceSheet.Width(), 48);
  EXPECT_TRUE(system.FaceSheet.Transparent);
  EXPECT_FALSE(system.IsFaceShown());
  // The database's system graphic is loaded.
  EXPECT_EQ(system.SystemGraphic->SystemSheet.GetScanLine(0)[0], 11);
  EXPECT_EQ(WriteRecordHex(system), ClearedChunks());

  // Clear returns a played game to exactly that state.
  system.Scene = scMenu;
  system.SetSwitch(4, 1);
  system.SetBattleMusic(MakeMusic("x"));
  system.SetTransferShowTransition(3);
  system.WaitMode = 1;
  system.Clear();
  EXPECT_EQ(WriteRecordHex(system), ClearedChunks());
  // A stream that only ends the record reads as the new-game state.
  ReadRecordHex(system, "00");
  EXPECT_EQ(WriteRecordHex(system), ClearedChunks());
}

TEST_F(QGD_SystemTest, SaveChunkBothWays) {
  TQorgSystem system;
  system.Scene = scShop;
  system.FrameCount = 300;
  system.SetSystemGraphic("sysB", 1, 1);
  system.SetSwitch(3, 1);
  system.SetVariable(2, -2);
  system.MessagePosition = 0;
  system.MessageAutoPosition = 0;
  system.FaceName = "face";
  system.FaceIndex = 5;
  system.MessageActive = 1;
  system.Music[msMemorized].Assign(MakeMusic("m", 50));
  system.SetCancelSound(MakeSound("c"));
  system.SetBattleEndShowTransition(7);
  system.SaveAllowed = 0;
  system.BattleBackground = "bg";
  system.SaveCount = 2;
  system.LastSaveSlot = 15;
  system.WaitMode = 1;
  system.LoadFace();
  const std::string hex = WriteRecordHex(system);
  const char* expected[] = {
      "01 01 03",                                     // scene
      "0b 02 82 2c",                                  // frame count 300
      "15 04 73 79 73 42 16 01 01 17 01 01",          // system graphic override
      "1f 01 03 20 03 00 00 01",                      // switches
      "21 01 02 22 08 00 00 00 00 fe ff ff ff",       // variables
      "2a 01 00 2b 01 00",                            // message position and auto position
      "33 04 66 61 63 65 34 01 05 37 01 01",          // face and message active
      "4e 07 01 01 6d 03 01 32 00",                   // memorized music
      "5d 04 01 01 63 00",                            // cancel sound
      "74 01 07",                                     // battle end: show the map
      "7b 01 00 7d 02 62 67 81 03 01 02 81 04 01 0f", // permissions, background, saves
      "81 0c 01 01 00",                               // wait mode, end
  };
  for (const char* part : expected) EXPECT_NE(hex.find(part), std::string::npos) << part;

  TQorgSystem loaded;
  ReadRecordHex(loaded, hex);
  EXPECT_EQ(WriteRecordHex(loaded), hex);
  TQorgSystem copy;
  copy.Assign(system);
  EXPECT_EQ(WriteRecordHex(copy), hex);
  EXPECT_EQ(loaded.Scene, scShop);
  EXPECT_EQ(loaded.GetSwitch(3), 1);
  EXPECT_EQ(loaded.GetVariable(2), -2);
  EXPECT_EQ(loaded.GetCancelSound().FileName, "c");
  EXPECT_EQ(loaded.GetBattleEndShowTransition(), 7);
  // The system graphic and the face come back with the state.
  EXPECT_EQ(loaded.SystemGraphic->SystemSheet.GetScanLine(0)[0], 22);
  EXPECT_EQ(loaded.SystemGraphic->WallpaperMode, 1);
  EXPECT_EQ(loaded.SystemGraphic->FontChoice, 1);
  EXPECT_TRUE(loaded.IsFaceShown());
  EXPECT_EQ(loaded.FaceSheet.GetScanLine(0)[0], FacePixel(48, 48));
  EXPECT_EQ(loaded.FaceSheet.GetScanLine(47)[47], FacePixel(95, 95));
}

TEST_F(QGD_SystemTest, StoredCountsAreFittedToTheirBlocks) {
  TQorgSystem system;
  struct TCase {
    const char* Hex;
    int32_t Switches, Variables;
  } cases[] = {
      {"1f 01 05 20 02 01 01 00", 5, 0},                      // a short block reads 0 beyond it
      {"20 02 01 01 00", 0, 0},                               // a block without a count
      {"1f 05 8f ff ff ff 7f 21 01 01 22 02 07 07 00", 0, 1}, // a negative count
      {"1f 05 87 ff ff ff 7f 00", MaxStoredId, 0},            // a count past the store
  };
  for (const TCase& c : cases) {
    ReadRecordHex(system, c.Hex);
    EXPECT_EQ(system.SwitchCount, c.Switches) << c.Hex;
    EXPECT_EQ(system.Switches.size(), size_t(c.Switches)) << c.Hex;
    EXPECT_EQ(system.VariableCount, c.Variables) << c.Hex;
    EXPECT_EQ(system.Variables.size(), size_t(c.Variables) * 4) << c.Hex;
  }
  ReadRecordHex(system, "1f 01 05 20 02 01 01 00");
  EXPECT_EQ(system.GetSwitch(2), 1);
  EXPECT_EQ(system.GetSwitch(5), 0);
  // A truncated chunk is the stream read error.
  EXPECT_THROW(ReadRecordHex(system, "1f 01 05 20 09 01"), EReadError);
  EXPECT_EQ(system.Switches.size(), 5u);
  system.SetSwitch(4, 1);
  EXPECT_EQ(system.GetSwitch(4), 1);
}

TEST_F(QGD_SystemTest, SwitchAndVariableStore) {
  TQorgSystem system;
  system.SetSwitch(0, 1);
  system.SetSwitch(-3, 1);
  system.SetSwitch(MaxStoredId + 1, 1);
  system.SetVariable(MaxStoredId + 1, 9);
  EXPECT_EQ(system.SwitchCount, 0);
  EXPECT_EQ(system.VariableCount, 0);
  system.SetVariable(500, 7);
  EXPECT_EQ(system.VariableCount, 500);
  for (int n = 1; n < 500; ++n) ASSERT_EQ(system.GetVariable(n), 0) << n;
  EXPECT_EQ(system.GetVariable(500), 7);
  system.SetVariable(1, INT32_MIN);
  system.SetVariable(2, INT32_MAX);
  EXPECT_EQ(system.GetVariable(1), INT32_MIN);
  EXPECT_EQ(system.GetVariable(2), INT32_MAX);
  for (int n : {0, -5, 501, MaxStoredId + 1, INT32_MAX, INT32_MIN})
    EXPECT_EQ(system.GetVariable(n), 0) << n;
  system.SetSwitch(5, 1);
  for (int n : {0, -1, 6, INT32_MAX}) EXPECT_EQ(system.GetSwitch(n), 0) << n;
  EXPECT_EQ(system.GetSwitch(5), 1);
  // Shrinking drops entries; growing again brings them back as 0.
  system.SetSwitchCount(2);
  system.SetSwitchCount(10);
  EXPECT_EQ(system.GetSwitch(5), 0);
  system.SetVariableCount(1);
  system.SetVariableCount(500);
  EXPECT_EQ(system.GetVariable(500), 0);
  EXPECT_EQ(system.GetVariable(1), INT32_MIN);
  // The highest number the store keeps.
  system.SetSwitch(MaxStoredId, 1);
  EXPECT_EQ(system.SwitchCount, MaxStoredId);
  EXPECT_EQ(system.GetSwitch(MaxStoredId), 1);
  system.SetSwitchCount(INT32_MAX);
  EXPECT_EQ(system.SwitchCount, MaxStoredId);
  system.SetVariableCount(-1);
  EXPECT_EQ(system.VariableCount, 0);
  EXPECT_TRUE(system.Variables.empty());
}

TEST_F(QGD_SystemTest, OnlyAWriteThatChangesAValueCountsAsAChange) {
  TQorgSystem system;
  system.SetSwitch(3, 1);
  system.SetVariable(4, -7);
  // Writes in turn, each of a switch or a variable, and whether it changes what is read.
  struct TWrite {
    bool Switch;
    int32_t Id, Value;
    bool Changes;
  } writes[] = {
      {true, 3, 1, false},    // on again
      {true, 3, 0, true},     // off
      {true, 9, 0, false},    // beyond the count: the store grows, the switch still reads 0
      {true, 9, 2, true},     // another byte reads on as 1 does, but is another value
      {false, 4, -7, false},  // the same number again
      {false, 4, 7, true},    // the same magnitude, the other sign
      {false, 600, 0, false}, // beyond the count
      {false, 0, 5, false},   // ignored
  };
  for (const TWrite& w : writes) {
    const uint64_t before = system.GetStoreChangeCount();
    if (w.Switch)
      system.SetSwitch(w.Id, static_cast<uint8_t>(w.Value));
    else
      system.SetVariable(w.Id, w.Value);
    std::vector<std::pair<bool, int32_t>> changed;
    EXPECT_TRUE(system.ForEachStoreChangeSince(
        before, [&](bool isSwitch, int32_t id) { changed.emplace_back(isSwitch, id); }));
    const std::vector<std::pair<bool, int32_t>> expected =
        w.Changes ? std::vector<std::pair<bool, int32_t>>{{w.Switch, w.Id}}
                  : std::vector<std::pair<bool, int32_t>>{};
    EXPECT_EQ(changed, expected) << (w.Switch ? "switch " : "variable ") << w.Id
                                 << " := " << w.Value;
    EXPECT_EQ(system.GetStoreChangeCount(), before + (w.Changes ? 1 : 0));
  }
  EXPECT_EQ(system.SwitchCount, 9);
  EXPECT_EQ(system.VariableCount, 600);
}

TEST_F(QGD_SystemTest, MusicAndSoundOverridesFallBackToTheDatabase) {
  Db().Musics[smuBattle].Assign(MakeMusic("battle"));
  Db().Sounds[ssEscape].Assign(MakeSound("escape"));
  TQorgSystem system;
  // Equal in every field: no override, so a later database change shows through.
  system.SetBattleMusic(MakeMusic("battle"));
  EXPECT_EQ(system.Music[msBattle].FileName, "");
  Db().Musics[smuBattle].Tempo = 80;
  EXPECT_EQ(system.GetBattleMusic().Tempo, 80);
  // Only the volume differs: the override is stored.
  system.SetBattleMusic(MakeMusic("battle", 60));
  EXPECT_EQ(system.Music[msBattle].FileName, "battle");
  EXPECT_EQ(system.GetBattleMusic().Volume, 60);
  EXPECT_EQ(system.GetBattleMusic().Tempo, 100);
  // Setting it back to the database's value drops the override.
  MakeMusic same("battle");
  same.Tempo = 80;
  system.SetBattleMusic(same);
  EXPECT_EQ(&system.GetBattleMusic(), &Db().Musics[smuBattle]);

  system.SetEscapeSound(MakeSound("Escape")); // names compare case-sensitively
  EXPECT_EQ(system.GetEscapeSound().FileName, "Escape");
  system.SetEscapeSound(MakeSound("escape"));
  EXPECT_EQ(&system.GetEscapeSound(), &Db().Sounds[ssEscape]);

  // The title music has no setter; a loaded override still wins.
  ReadRecordHex(system, "47 07 01 04 74 69 74 6c 00 00");
  EXPECT_EQ(system.GetTitleMusic().FileName, "titl");
  // Every slot's getter reads its own override and its own database record.
  Db().Musics[smuGameOver].Assign(MakeMusic("over"));
  EXPECT_EQ(system.GetGameOverMusic().FileName, "over");
  system.SetAirshipMusic(MakeMusic("air"));
  EXPECT_EQ(system.Music[msAirship].FileName, "air");
  EXPECT_EQ(&system.GetShipMusic(), &Db().Musics[smuShip]);
  system.SetItemUseSound(MakeSound("item"));
  EXPECT_EQ(system.Sounds[ssItemUse].FileName, "item");
}

TEST_F(QGD_SystemTest, TransitionOverridesFallBackToTheDatabase) {
  Db().Transitions = {4, 5, 6, 7, 8, 9};
  TQorgSystem system;
  EXPECT_EQ(system.GetTransferEraseTransition(), 4);
  EXPECT_EQ(system.GetBattleEndShowTransition(), 9);
  system.SetTransferEraseTransition(4);
  EXPECT_EQ(system.Transitions[stMapErase], TransitionFromDatabase);
  Db().Transitions[stMapErase] = 2;
  EXPECT_EQ(system.GetTransferEraseTransition(), 2);
  system.SetBattleStartShowTransition(0);
  EXPECT_EQ(system.Transitions[stBattleStartShow], 0);
  EXPECT_EQ(system.GetBattleStartShowTransition(), 0);
  EXPECT_EQ(system.GetBattleStartEraseTransition(), 6);
}

TEST_F(QGD_SystemTest, SystemGraphicOverride) {
  Db().WallpaperMode = 1;
  Db().FontChoice = 0;
  Db().FrameEnabled = 1;
  Db().FrameName = "frame";
  TQorgSystem system;
  TQorSystemGraphic& graphic = *system.SystemGraphic;
  EXPECT_EQ(graphic.FrameSheet.GetScanLine(0)[0], 33);
  EXPECT_EQ(graphic.WallpaperMode, 1);
  struct TCase {
    const char* Name;
    int32_t Wallpaper, Font;
    const char* Stored;
    int Pixel;
  } cases[] = {
      {"sysB", 1, 0, "sysB", 22}, // another image
      {"sysA", 0, 0, "sysA", 11}, // only the wallpaper differs
      {"sysA", 1, 1, "sysA", 11}, // only the font differs
      {"SYSA", 1, 0, "SYSA", 11}, // names compare case-sensitively
      {"sysA", 1, 0, "", 11},     // all as the database: no override
  };
  for (const TCase& c : cases) {
    system.SetSystemGraphic(c.Name, c.Wallpaper, c.Font);
    EXPECT_EQ(system.SystemGraphicName, c.Stored) << c.Name;
    EXPECT_EQ(system.GetWallpaperMode(), c.Wallpaper) << c.Name;
    EXPECT_EQ(system.GetFontChoice(), c.Font) << c.Name;
    EXPECT_EQ(graphic.SystemSheet.GetScanLine(0)[0], c.Pixel) << c.Name;
    EXPECT_EQ(graphic.WallpaperMode, c.Wallpaper) << c.Name;
    EXPECT_EQ(graphic.FontChoice, c.Font) << c.Name;
  }
  EXPECT_EQ(system.WallpaperMode, 0);
  // Without the override the database's numbers apply, whatever the fields hold.
  system.WallpaperMode = 0;
  system.FontChoice = 1;
  EXPECT_EQ(system.GetWallpaperMode(), 1);
  EXPECT_EQ(system.GetFontChoice(), 0);
  EXPECT_THROW(system.SetSystemGraphic("missing", 0, 0), EFOpenError);
}

// Without a stored override the system graphic is the database's: there is no other answer.
TEST_F(QGD_SystemTest, TheDatabasesSystemGraphicNeedsTheDatabase) {
  TQorgSystem system;
  TQorSystem* records = &*DBSystem;
  DBSystem = nullptr;
  EXPECT_TRUE(RaisesMissingLink([&] { system.GetSystemGraphicName(); }, "DBSystem"));
  DBSystem = records;
}

TEST_F(QGD_SystemTest, FaceCellMirrorAndErrors) {
  TQorgSystem system;
  system.FaceName = "face";
  system.FaceIndex = 6; // column 2, row 1
  system.FaceMirror = 1;
  system.LoadFace();
  EXPECT_EQ(system.FaceSheet.GetScanLine(0)[0], FacePixel(96 + 47, 48));
  EXPECT_EQ(system.FaceSheet.GetScanLine(10)[47], FacePixel(96, 58));
  EXPECT_FALSE(system.IsFaceShown());
  system.MessageActive = 1;
  EXPECT_TRUE(system.IsFaceShown());
  // A cell outside the file leaves the sheet blank.
  for (int index : {-1, 16, INT32_MAX, INT32_MIN}) {
    system.FaceIndex = index;
    system.LoadFace();
    EXPECT_EQ(system.FaceSheet.GetScanLine(0)[0], 0) << index;
  }
  system.FaceName.clear();
  system.LoadFace();
  EXPECT_FALSE(system.IsFaceShown());
  EXPECT_EQ(system.FaceSheet.Palette[1].Red, 0);
  system.FaceName = "nobody";
  EXPECT_THROW(system.LoadFace(), EFOpenError);
}

TEST_F(QGD_SystemTest, MusicRestartsOnlyWhenItMust) {
  Temp.Write("Music/song.mid", Song());
  Temp.Write("Music/other.mid", Song());
  TQorgSystem system;
  system.PlayMusic(MakeMusic("song"), false);
  EXPECT_EQ(AudioIsMusicPlaying(), -1);
  EXPECT_EQ(system.Music[msCurrent].FileName, "song");
  Advance(1000);
  const int playing = AudioGetMusicPosition();
  ASSERT_GT(playing, 0);
  // The same file with a new volume goes on playing at that volume.
  Midi->Take();
  system.PlayMusic(MakeMusic("song", 50), false);
  EXPECT_GE(AudioGetMusicPosition(), playing);
  bool volumeSent = false;
  for (const auto& record : Midi->Take()) volumeSent |= record.Bytes == "B0 07 32";
  EXPECT_TRUE(volumeSent);
  EXPECT_EQ(system.Music[msCurrent].Volume, 50);
  // Fading out twice fades once; then the same file starts again.
  system.FadeOutMusic(0);
  EXPECT_EQ(system.MusicStopped, 1);
  Midi->Take();
  system.FadeOutMusic(0);
  EXPECT_TRUE(Midi->Take().empty());
  system.PlayMusic(MakeMusic("song", 50), false);
  EXPECT_EQ(system.MusicStopped, 0);
  EXPECT_LT(AudioGetMusicPosition(), playing);
  // Forcing restarts too.
  Advance(1000);
  system.PlayMusic(MakeMusic("song", 50), true);
  EXPECT_LT(AudioGetMusicPosition(), playing);
  Advance(1000);
  system.PlayMusic(MakeMusic("other"), false);
  EXPECT_LT(AudioGetMusicPosition(), playing);
  system.PlayMusic(MakeMusic("(OFF)"), false);
  EXPECT_EQ(AudioIsMusicPlaying(), 0);
  system.StopMusic();
  EXPECT_EQ(system.MusicStopped, 1);
}

TEST_F(QGD_SystemTest, PlayingMusicResynchronisesTheFrameClock) {
  Temp.Write("Music/song.mid", Song());
  TVistrelDraw& display = *GameDisplay;
  TQorgSystem system;
  Headless->SetTimeMs(Headless->TimeMs() + 500);
  ASSERT_GT(display.GetLag(), 5);
  system.PlayMusic(MakeMusic("song"), false);
  EXPECT_EQ(display.GetLag(), 0);
}

TEST_F(QGD_SystemTest, MenuSoundsStayLockedAcrossOverrides) {
  const std::string cursor =
      Temp.Write("Sound/cursor.wav", audiotest::SineWav(8000, 1, 400, 0.1, 3000));
  const std::string other =
      Temp.Write("Sound/other.wav", audiotest::SineWav(8000, 1, 500, 0.1, 3000));
  Db().Sounds[ssCursor].Assign(MakeSound("cursor"));
  TQorgSystem system;
  EXPECT_GE(SonvexAudio->FindLockedSlot(cursor), 0);
  system.SetCursorSound(MakeSound("other"));
  EXPECT_LT(SonvexAudio->FindLockedSlot(cursor), 0);
  EXPECT_GE(SonvexAudio->FindLockedSlot(other), 0);
  system.SetCursorSound(MakeSound("cursor"));
  EXPECT_EQ(system.Sounds[ssCursor].FileName, "");
  EXPECT_GE(SonvexAudio->FindLockedSlot(cursor), 0);
  EXPECT_LT(SonvexAudio->FindLockedSlot(other), 0);
  // A non-resident slot locks nothing.
  system.SetEscapeSound(MakeSound("other"));
  EXPECT_LT(SonvexAudio->FindLockedSlot(other), 0);
  system.PlaySound(system.GetEscapeSound());
  const int slot = SonvexAudio->FindSoundSlot(other);
  ASSERT_GE(slot, 0);
  EXPECT_TRUE(SonvexAudio->Wave()->GetSound(slot)->IsPlaying());
  SonvexAudio->StopSounds();
  system.PlaySound(MakeSound("(OFF)"));
  for (int i = 0; i < TAudioSonvex::SlotCount; ++i)
    EXPECT_FALSE(SonvexAudio->Wave()->GetSound(i)->IsPlaying()) << i;
}

} // namespace
