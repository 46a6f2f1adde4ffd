// The generated music and sounds: every MIDI file loads in the sequencer and loops where its
// controller 111 says, one plays through the synthesiser, every wave loads and sounds, and the
// built demo folder holds the MS-ADPCM sound and the MP3 the build makes with sox and lame.
#include "media/AudioTestSupport.h"
#include "media/MP3Player.h"
#include "media/MidiPlay.h"
#include "media/WavePlayer.h"

#include <cmath>
#include <cstdlib>
#include <map>

using namespace audiotest;

namespace {

class GeneratedAudio : public TAudioTest {
protected:
  static void SetUpTestSuite() {
    Folder = new TTempFolder();
    std::string command =
        std::string(MOLVEN_BINARY_DIR) + "/tools/molven-assets game " + Folder->Path();
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() { delete Folder; }
  static std::string File(const std::string& relative) { return Folder->Path() + relative; }

  int NoteOns() {
    int count = 0;
    for (const TMidiRecord& r : Midi->Take())
      count += r.Bytes.size() >= 8 && r.Bytes[0] == '9' && r.Bytes.substr(6, 2) != "00";
    return count;
  }

  static double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) sum += double(s) * s;
    return samples.empty() ? 0 : std::sqrt(sum / samples.size());
  }

  static TTempFolder* Folder;
};

TTempFolder* GeneratedAudio::Folder = nullptr;

TEST_F(GeneratedAudio, SongsLoopAtTheirController111) {
  struct TCase {
    const char* File;
    int LoopTick; // 480 ticks a beat, four beats a bar
    bool KeepsPlaying;
  };
  for (const TCase& c :
       {TCase{"Music/Title.mid", 2 * 1920, true}, TCase{"Music/Town.mid", 0, true},
        TCase{"Music/Battle.mid", 2 * 1920, true}, TCase{"Music/Victory.mid", 3 * 1920, true},
        TCase{"Music/Inn.mid", 4 * 1920, false}, TCase{"Music/Meadows.mid", 0, true},
        TCase{"Music/Cave.mid", 0, true}, TCase{"Music/Boat.mid", 0, true}}) {
    SCOPED_TRACE(c.File);
    TMidiPlayer player;
    player.LoadFromFile(File(c.File));
    ASSERT_GT(player.EventCount(), 50);
    player.Play();
    int waited = 0;
    while (!player.PlayedOnce() && waited < 120000) Advance(10), waited += 10;
    ASSERT_TRUE(player.PlayedOnce());
    EXPECT_GT(NoteOns(), 10);
    if (c.KeepsPlaying) {
      // Just after the jump the song stands at its loop point, not at its start.
      EXPECT_GE(player.Position(), c.LoopTick);
      EXPECT_LT(player.Position(), c.LoopTick + 480);
      Advance(3000);
      EXPECT_GT(NoteOns(), 0);
    } else {
      // The loop point is the last tick: the jingle rests at its end.
      Advance(3000);
      EXPECT_EQ(NoteOns(), 0);
    }
    player.Stop();
  }
}

TEST_F(GeneratedAudio, NoSongStrikesAKeyThatStillSounds) {
  // A key struck again before its note-off would be cut short by that note-off, and the later
  // note-off would find nothing: every song, through one pass and into its loop.
  for (const char* file :
       {"Music/Title.mid", "Music/Town.mid", "Music/Battle.mid", "Music/Victory.mid",
        "Music/Inn.mid", "Music/Meadows.mid", "Music/Cave.mid", "Music/Boat.mid"}) {
    SCOPED_TRACE(file);
    TMidiPlayer player;
    player.LoadFromFile(File(file));
    player.Play();
    int waited = 0;
    while (!player.PlayedOnce() && waited < 120000) Advance(10), waited += 10;
    ASSERT_TRUE(player.PlayedOnce());
    Advance(3000);
    std::map<int, int> sounding; // channel * 128 + key
    std::vector<std::string> struckAgain;
    int noteOns = 0;
    for (const TMidiRecord& r : Midi->Take()) {
      if (r.Bytes.size() != 8) continue;
      int status = std::stoi(r.Bytes.substr(0, 2), nullptr, 16);
      int key = std::stoi(r.Bytes.substr(3, 2), nullptr, 16);
      int velocity = std::stoi(r.Bytes.substr(6, 2), nullptr, 16);
      int& count = sounding[(status & 0x0F) * 128 + key];
      if ((status & 0xF0) == 0x90 && velocity > 0) {
        ++noteOns;
        if (count++ > 0) struckAgain.push_back(std::to_string(r.Ms) + ": " + r.Bytes);
      } else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) {
        count = 0;
      }
    }
    EXPECT_GT(noteOns, 20);
    EXPECT_EQ(struckAgain, std::vector<std::string>{});
    player.Stop();
  }
}

TEST_F(GeneratedAudio, TheTitleThemePlaysThroughTheSynthesiser) {
  SetMidiOutFactory(nullptr);
  std::unique_ptr<TMidiPlayer> player;
  try {
    player = std::make_unique<TMidiPlayer>();
  } catch (const EMidiError&) {
    GTEST_SKIP() << "no synthesiser or soundfont";
  }
  std::string out = Temp.Path() + "title.wav";
  ASSERT_TRUE(StartAudioCapture(out));
  player->LoadFromFile(File("Music/Title.mid"));
  player->Play();
  Advance(3000);
  StopAudioCapture();
  EXPECT_GT(Rms(WavSamples(out)), 100.0);
}

TEST_F(GeneratedAudio, EverySoundLoadsAndSounds) {
  TWavePlayer player;
  for (const char* name : {"Cursor", "Decision", "Cancel", "Buzzer", "BattleStart", "Attack",
                           "Damage", "Heal", "Step"}) {
    SCOPED_TRACE(name);
    std::string out = Temp.Path() + name + ".out.wav";
    player.Music()->LoadFromFile(File(std::string("Sound/") + name + ".wav"));
    ASSERT_TRUE(StartAudioCapture(out));
    player.Music()->Play(100, 100, 50, false);
    Advance(300);
    StopAudioCapture();
    EXPECT_GT(Rms(WavSamples(out)), 50.0);
    player.Music()->Stop();
  }
}

TEST_F(GeneratedAudio, TheDemoFolderHoldsAnAdpcmSoundAndAnMp3) {
  std::string demo = std::string(MOLVEN_BINARY_DIR) + "/demo/";
  std::string heal = ReadFile(demo + "Sound/Heal.wav");
  ASSERT_GT(heal.size(), 44u);
  EXPECT_EQ(heal.compare(0, 4, "RIFF"), 0);
  EXPECT_EQ(uint8_t(heal[20]) | uint8_t(heal[21]) << 8, 2) << "format tag of MS-ADPCM";
  TWavePlayer waves;
  waves.Music()->LoadFromFile(demo + "Sound/Heal.wav");
  std::string out = Temp.Path() + "heal.wav";
  ASSERT_TRUE(StartAudioCapture(out));
  waves.Music()->Play(100, 100, 50, false);
  Advance(300);
  StopAudioCapture();
  EXPECT_GT(Rms(WavSamples(out)), 50.0);

  std::string mp3 = demo + "Music/InnTune.mp3";
  ASSERT_FALSE(ReadFile(mp3).empty());
  TMP3Player music;
  out = Temp.Path() + "tune.wav";
  ASSERT_TRUE(StartAudioCapture(out));
  music.Play(mp3);
  Advance(1500);
  StopAudioCapture();
  EXPECT_TRUE(music.Playing());
  EXPECT_GT(Rms(WavSamples(out)), 50.0);
  std::string ini = ReadFile(demo + "MOLVEN.ini");
  EXPECT_NE(ini.find("[MOLVEN]"), std::string::npos);
  EXPECT_NE(ini.find("FullPackageFlag=1"), std::string::npos);
  EXPECT_NE(ini.find("GameTitle="), std::string::npos);
}

} // namespace
