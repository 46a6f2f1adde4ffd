// Saving and loading a game, and entering its map, as the events on the map grow: a copy of the
// demo game whose first map holds N events, of one of two kinds:
//   crowd: one page of people walking about, one in ten running a one-line parallel script;
//   talk: two pages, the first with a talk script (messages, a branch, a switch, a move route:
//     lines of 0 to 14 parameters), the second shown while a switch is on, with a short script.
// The game is on that map; a save is the whole save file written to memory, a load reads it
// back (which enters the map again), an entry is the map entered afresh. Reported per
// operation, in milliseconds.
#include "data/QD_Event.h"
#include "data/QD_Map.h"
#include "data/RuntimeData.h"
#include "platform/Application.h"
#include "platform/HeadlessPlatform.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/SaveData.h"
#include "support/GameStateFixture.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <initializer_list>
#include <memory>
#include <string>

namespace {

void AddLine(TQorEventScriptList& script, int32_t code, int32_t indent, const std::string& text,
             std::initializer_list<int32_t> params) {
  TQorEventScriptLine* line = script.Add();
  line->Code = code;
  line->Indent = indent;
  line->Text = text;
  line->SetParamCount(static_cast<int32_t>(params.size()));
  int i = 0;
  for (int32_t p : params) line->SetParam(i++, p);
}

enum TEventKind { ekCrowd, ekTalk };

void FillCrowdEvent(TQorEventItem& event) {
  TQorEventPageItem& page = *event.Pages.GetOrCreate(1);
  page.SpriteFile = "People";
  page.SpriteIndex = event.ID % 8;
  page.MoveKind = event.ID % 10 < 6 ? 1 : 3;
  if (event.ID % 10 != 9) return;
  page.Trigger = 4;
  page.Script.Clear();
  AddLine(page.Script, 10220, 0, "", {0, 1, 1, 1, 0, 1});
  AddLine(page.Script, 0, 0, "", {});
}

void FillTalkEvent(TQorEventItem& event) {
  TQorEventPageItem& talk = *event.Pages.GetOrCreate(1);
  talk.SpriteFile = "People";
  talk.SpriteIndex = event.ID % 8;
  talk.MoveKind = 1;
  TQorEventScriptList& script = talk.Script;
  script.Clear();
  AddLine(script, 10110, 0, "Good day to you, traveller from afar!", {});
  AddLine(script, 20110, 0, "The road north is closed since the storm.", {});
  AddLine(script, 12010, 0, "", {0, 3, 0, 0, 0, 0});
  AddLine(script, 10110, 1, "You have already heard the news.", {});
  AddLine(script, 10210, 1, "", {0, 3, 3, 0});
  AddLine(script, 11330, 1, "", {10005, 8, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1, 2});
  AddLine(script, 0, 1, "", {});
  AddLine(script, 0, 0, "", {});
  TQorEventPageItem& after = *event.Pages.GetOrCreate(2);
  after.Condition.Flags = TQorEventCondition::SwitchAFlag;
  after.Condition.SwitchA = 3;
  after.SpriteFile = "People";
  after.Trigger = 0;
  TQorEventScriptList& thanks = after.Script;
  thanks.Clear();
  AddLine(thanks, 10110, 0, "Thank you again!", {});
  AddLine(thanks, 10220, 0, "", {0, 1, 1, 1, 0, 1});
  AddLine(thanks, 0, 0, "", {});
}

// The demo game copied with its first map crowded, opened as the program opens a game, the
// party on that map.
class TCrowdedGame {
public:
  TCrowdedGame(int events, TEventKind kind) {
    SetPlatform(std::make_unique<THeadlessPlatform>());
    Application.ResetForRun();
    CopyGameFolder(DemoGameFolder(), Folder);
    State = std::make_unique<TGameState>(Folder.Path());

    TQorMap map(1);
    map.LoadFromFile(GameFolder + MapFileName(1));
    map.Events.Clear();
    for (int i = 1; i <= events; ++i) {
      TQorEventItem& event = *map.Events.GetOrCreate(i);
      event.Name = "Villager " + std::to_string(i);
      event.X = i % map.Width;
      event.Y = i / map.Width % map.Height;
      if (kind == ekCrowd)
        FillCrowdEvent(event);
      else
        FillTalkEvent(event);
    }
    map.SaveToFile(GameFolder + MapFileName(1));
    QorgParty->MapId = 1;
    QorgParty->X = QorgParty->Y = 1;
    QorgMap->Setup(true);
  }
  ~TCrowdedGame() {
    State.reset();
    Application.ResetForRun();
    SetPlatform(nullptr);
  }
  TCrowdedGame(const TCrowdedGame&) = delete;
  TCrowdedGame& operator=(const TCrowdedGame&) = delete;

private:
  TTempFolder Folder;
  std::unique_ptr<TGameState> State;
};

void SaveGame(benchmark::State& state) {
  TCrowdedGame game(static_cast<int>(state.range(0)), static_cast<TEventKind>(state.range(1)));
  for (auto _ : state) {
    TMemoryStream stream;
    GameSaveData->SaveToStream(stream);
    benchmark::DoNotOptimize(stream.GetSize());
  }
}

void LoadGame(benchmark::State& state) {
  TCrowdedGame game(static_cast<int>(state.range(0)), static_cast<TEventKind>(state.range(1)));
  TMemoryStream saved;
  GameSaveData->SaveToStream(saved);
  for (auto _ : state) {
    TMemoryStream stream(saved.Bytes());
    GameSaveData->LoadFromStream(stream);
  }
}

void EnterMap(benchmark::State& state) {
  TCrowdedGame game(static_cast<int>(state.range(0)), static_cast<TEventKind>(state.range(1)));
  for (auto _ : state) QorgMap->Setup(true);
}

} // namespace

// Arguments: the events, their kind (0 crowd, 1 talk).
BENCHMARK(SaveGame)->ArgsProduct({{2000, 10000}, {ekCrowd, ekTalk}})->Unit(benchmark::kMillisecond);
BENCHMARK(LoadGame)->ArgsProduct({{2000, 10000}, {ekCrowd, ekTalk}})->Unit(benchmark::kMillisecond);
BENCHMARK(EnterMap)
    ->ArgsProduct({{2000, 5000, 10000}, {ekCrowd, ekTalk}})
    ->Unit(benchmark::kMillisecond);
