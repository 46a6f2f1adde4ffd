#include "fuzz/FuzzReaders.h"

#include "media/AudioTestSupport.h"
#include "platform/PlatformFiles.h"
#include "support/SharedData.h"

#include <filesystem>

namespace {

using FuzzTargets = audiotest::TAudioTest;

std::string DemoFile(const std::string& name) {
  return ReadWholeFile(std::string(MOLVEN_BINARY_DIR) + "/demo/" + name);
}

std::string RegressionFile(const std::string& reader, const std::string& name) {
  return ReadWholeFile(std::string(MOLVEN_SOURCE_DIR) + "/tests/fuzz/regressions/" + reader + "/" +
                       name);
}

TEST_F(FuzzTargets, EachReadsItsKindOfFileAndRefusesABrokenOne) {
  struct TCase {
    const char* Reader;
    const char* DemoFile;             // null: the seed the reader makes
    const char* Regression = nullptr; // else one of its kept inputs (no game holds a movie)
  };
  const TCase cases[] = {{"database", "MOLVEN.qdb"},
                         {"maptree", "MOLVEN.qmt"},
                         {"map", "Map0001.qmu"},
                         {"save", nullptr},
                         {"png", "Title/Title.png"},
                         {"xyz", "ChipSet/Dungeon.xyz"},
                         {"bmp", "Monster/RedSlime.bmp"},
                         {"midi", "Music/Town.mid"},
                         {"wav", "Sound/Heal.wav"},
                         {"mp3", "Music/InnTune.mp3"},
                         {"movie", nullptr, "stereo-then-mono.mpg"},
                         {"ini", "MOLVEN.ini"}};
  std::vector<std::string> names;
  for (const TCase& c : cases) {
    const TFuzzReader* reader = FindFuzzReader(c.Reader);
    ASSERT_NE(reader, nullptr) << c.Reader;
    names.push_back(c.Reader);
    const std::string file = c.DemoFile     ? DemoFile(c.DemoFile)
                             : c.Regression ? RegressionFile(c.Reader, c.Regression)
                                            : reader->MakeSeed();
    EXPECT_TRUE(reader->Read(file)) << c.Reader;
    if (std::string(c.Reader) == "ini") continue; // any bytes are an INI file
    // The first half of a file, or for an MP3 or a movie (whose frames and packs stand alone) a
    // run of zeros.
    const bool standAlone = std::string(c.Reader) == "mp3" || std::string(c.Reader) == "movie";
    const std::string broken =
        standAlone ? std::string(4096, '\0') : file.substr(0, file.size() / 2);
    EXPECT_FALSE(reader->Read(broken)) << c.Reader;
  }
  std::vector<std::string> all;
  for (const TFuzzReader& reader : FuzzReaders()) all.push_back(reader.Name);
  EXPECT_EQ(all, names);
}

TEST_F(FuzzTargets, TheMidiReaderPlaysWhatItRead) {
  const TFuzzReader* reader = FindFuzzReader("midi");
  ASSERT_TRUE(reader->Read(
      audiotest::MidiFile(500, {audiotest::Track({{0, audiotest::Bytes({0x90, 0x40, 0x50})}})})));
  int noteOns = 0;
  for (const auto& r : Midi->Take()) noteOns += r.Bytes == "90 40 50";
  EXPECT_GE(noteOns, 1);
}

// Every input that a fuzz run found, and the files that showed faults when tried from outside,
// go through their readers again: each is read or refused, never worse.
TEST_F(FuzzTargets, RegressionInputsAreReadOrRefused) {
  int replayed = 0;
  const std::filesystem::path regressions =
      std::filesystem::path(MOLVEN_SOURCE_DIR) / "tests/fuzz/regressions";
  for (const TFuzzReader& reader : FuzzReaders()) {
    const std::filesystem::path folder = regressions / reader.Name;
    if (!std::filesystem::is_directory(folder)) continue;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      SCOPED_TRACE(entry.path().string());
      reader.Read(ReadWholeFile(entry.path().string()));
      ++replayed;
    }
  }
  const std::pair<const char*, const char*> faults[] = {{"midi", "one-tick-song.mid"},
                                                        {"wav", "adpcm-large-delta.wav"}};
  for (const auto& [reader, name] : faults) {
    const std::string path = SharedFaultFile(name);
    if (path.empty()) continue;
    SCOPED_TRACE(path);
    EXPECT_TRUE(FindFuzzReader(reader)->Read(ReadWholeFile(path)));
    ++replayed;
  }
  if (replayed == 0) GTEST_SKIP() << "no regression inputs and no shared fault files";
}

} // namespace
