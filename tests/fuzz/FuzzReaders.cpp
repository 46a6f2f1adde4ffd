#include "fuzz/FuzzReaders.h"

#include "data/DataBaseObj.h"
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "data/RuntimeData.h"
#include "media/MP3Player.h"
#include "media/MidiPlay.h"
#include "media/VistrelSheet.h"
#include "media/WavePlayer.h"
#include "platform/Platform.h"
#include "platform/PlatformIni.h"
#include "platform/PlatformMovie.h"
#include "platform/Random.h"
#include "platform/SysUtils.h"
#include "state/SaveData.h"
#include "support/GameStateFixture.h"
#include "support/TempFolder.h"

#include <cstdlib>

namespace {

// Where the readers' inputs are written.
const TTempFolder& FuzzFolder() {
  static const TTempFolder folder;
  return folder;
}

// The readers' folder stands in for the game folder while a reader of the game's own files
// reads.
class TFuzzGameFolder {
public:
  TFuzzGameFolder() : Saved(GameFolder) { GameFolder = FuzzFolder().Path(); }
  ~TFuzzGameFolder() { GameFolder = Saved; }
  TFuzzGameFolder(const TFuzzGameFolder&) = delete;
  TFuzzGameFolder& operator=(const TFuzzGameFolder&) = delete;

  std::string Write(const std::string& name, const std::string& bytes) const {
    return FuzzFolder().Write(name, bytes);
  }

private:
  std::string Saved;
};

// Runs a read: false when the reader refused the input with one of the engine's exceptions.
template <class Read> bool Accepted(Read read) {
  try {
    read();
    return true;
  } catch (const Exception&) {
    return false;
  }
}

bool ReadDataBase(const std::string& bytes) {
  TFuzzGameFolder folder;
  folder.Write(DataBaseFileName, bytes);
  TQorDataBase dataBase;
  return Accepted([&] { dataBase.Load(); });
}

bool ReadMapTree(const std::string& bytes) {
  TFuzzGameFolder folder;
  folder.Write(MapTreeFileName, bytes);
  TQorMapTree mapTree;
  return Accepted([&] { mapTree.Load(); });
}

// Every page's script built, as the runner builds it when it asks for a line: whatever a read
// kept builds whole into the lines its count stated, so anything thrown here, or a count that
// changes with the building, is a finding.
void BuildEveryLine(const TQorMap& map) {
  for (int e = 0; e < map.Events.GetCount(); ++e) {
    const TQorEventPage& pages = map.Events.GetItem(e)->Pages;
    for (int p = 0; p < pages.GetCount(); ++p) {
      const TQorEventScriptList& script = pages.GetItem(p)->Script;
      const int stated = script.GetCount();
      script.GetLine(0);
      if (script.GetCount() != stated) std::abort();
    }
  }
}

// A map is read against a database whose first tilesets exist, and generated on entry when it
// asks for that, as the run-time map does.
bool ReadMap(const std::string& bytes) {
  TFuzzGameFolder folder;
  folder.Write(MapFileName(1), bytes);
  TQorDataBase dataBase;
  dataBase.ResetTable(*DBChipSet, 20);
  TQorMap map(0);
  TQorMapTree mapTree;
  const bool accepted = Accepted([&] {
    map.LoadMap(1);
    if (map.Generated) {
      RandSeed(1);
      map.GenerateDungeon(0, 0, &mapTree);
    }
  });
  BuildEveryLine(map);
  return accepted;
}

// A save file is read into the whole game state of the fixture game: first its summary alone, as
// the slot list reads it, then whole, as loading the slot does.
bool ReadSave(const std::string& bytes) {
  const std::string path = FuzzFolder().Write("Save01.qsd", bytes);
  TGameState state(FixtureGameFolder("basic"));
  const bool summary = Accepted([&] { GameSaveData->LoadHeaderFromFile(path); });
  return Accepted([&] { GameSaveData->LoadFromFile(path); }) && summary;
}

// A game saved on the fixture's map, with a little of everything that a save holds.
std::string MakeSave() {
  TGameState state(FixtureGameFolder("basic"));
  PlaySomeGame();
  TMemoryStream stream;
  GameSaveData->SaveToStream(stream);
  return stream.Bytes();
}

// The images share one loader that picks the codec by the first bytes; each fuzzer keeps to
// its own codec.
bool ReadImage(const std::string& bytes, const std::string& signature, const char* name) {
  if (bytes.compare(0, signature.size(), signature) != 0) return false;
  const std::string path = FuzzFolder().Write(name, bytes);
  TVistrelSheet sheet;
  return Accepted([&] { sheet.LoadFromFile(path, true); });
}

bool ReadPng(const std::string& bytes) {
  return ReadImage(bytes, "\x89PNG", "fuzz.png");
}

bool ReadXyz(const std::string& bytes) {
  return ReadImage(bytes, "XYZ1", "fuzz.xyz");
}

bool ReadBmp(const std::string& bytes) {
  return ReadImage(bytes, "BM", "fuzz.bmp");
}

bool ReadMidi(const std::string& bytes) {
  const std::string path = FuzzFolder().Write("fuzz.mid", bytes);
  TMidiPlayer player;
  const bool read = Accepted([&] { player.LoadFromFile(path); });
  player.Play();
  Platform().Sleep(1000);
  return read;
}

bool ReadWave(const std::string& bytes) {
  const std::string path = FuzzFolder().Write("fuzz.wav", bytes);
  TWavePlayer player;
  return Accepted([&] {
    player.Music()->LoadFromFile(path);
    player.Music()->Play(100, 100, 50, true);
    Platform().Sleep(100);
  });
}

bool ReadMp3(const std::string& bytes) {
  const std::string path = FuzzFolder().Write("fuzz.mp3", bytes);
  TMP3Player player;
  return Accepted([&] {
    player.Play(path);
    Platform().Sleep(200);
  });
}

// A movie plays as the display plays it: decoded up to the clock and drawn into the board, for
// at most three seconds of its time.
bool ReadMovie(const std::string& bytes) {
  return Accepted([&] {
    TPlatformMovie movie(bytes);
    std::vector<uint16_t> board(320 * 240);
    movie.Run();
    const uint32_t start = Platform().TimeMs();
    while (!movie.Ended() && Platform().TimeMs() - start < 3000) {
      if (movie.Update()) movie.DrawFrame(board.data(), 320, 240, 320, {0, 0, 320, 240});
      Platform().Sleep(movie.NextDueMs());
    }
  });
}

// What the program asks of its settings files; any bytes make an INI file.
bool ReadIni(const std::string& bytes) {
  TIniFile ini(FuzzFolder().Write("MOLVEN.ini", bytes));
  ini.ReadString("MOLVEN", "GameTitle", "Untitled");
  ini.ReadInteger("MOLVEN", "FullPackageFlag", 0);
  ini.ReadBool("MOLVEN", "FullPackageFlag", false);
  return true;
}

} // namespace

const std::vector<TFuzzReader>& FuzzReaders() {
  static const std::vector<TFuzzReader> readers = {
      {"database", ReadDataBase}, {"maptree", ReadMapTree},
      {"map", ReadMap},           {"save", ReadSave, MakeSave},
      {"png", ReadPng},           {"xyz", ReadXyz},
      {"bmp", ReadBmp},           {"midi", ReadMidi},
      {"wav", ReadWave},          {"mp3", ReadMp3},
      {"movie", ReadMovie},       {"ini", ReadIni},
  };
  return readers;
}

const TFuzzReader* FindFuzzReader(const std::string& name) {
  for (const TFuzzReader& reader : FuzzReaders())
    if (name == reader.Name) return &reader;
  return nullptr;
}
