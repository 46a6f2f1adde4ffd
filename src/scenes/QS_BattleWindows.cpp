// The battle windows: opening, the lists they keep and how they draw. Their cursor rules and
// the command input live with the command input.
#include "scenes/QS_Battle.h"

#include "data/DataBaseObj.h"
#include "data/QD_Battle.h"
#include "data/QD_Status.h"
#include "data/QD_Vocabulary.h"
#include "graphics/GR_System.h"
#include "state/QGD_Monster.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Player.h"

#include <algorithm>

namespace {

constexpr int32_t GaugeStep = FullGauge / 25; // one of the gauge's 25 pixels
constexpr int RedrawPeriod = 8;               // frames between two redraws of the rows
constexpr int FaceColumnWidth = 80;

// 0..25 pixels of a bar for value of maximum; an empty bar when there is no maximum.
int BarFill(int32_t value, int32_t maximum) {
  // Also keeps the division below from dividing by zero. The product is taken in 64 bits, since 25
  // times a large value can overflow 32. For example, 120 of 300 gives 3000 / 300 = 10 pixels, and
  // a value above the maximum stops at 25.
  if (maximum <= 0) return 0;
  return static_cast<int>(std::clamp<int64_t>(int64_t{value} * 25 / maximum, 0, 25));
}

int TimeFill(int32_t gauge) {
  // GaugeStep is rounded down, so a full gauge could come out above 25 if FullGauge were not a
  // multiple of it; the clamp holds the bar at its length.
  return std::clamp(gauge / GaugeStep, 0, 25);
}

// The numbers of the faces layout end at the same place whatever their digits.
int HPNumberOffset(int32_t hp) {
  // Each digit fewer moves the start 8 pixels right: 1000 starts at 40 and 7 at 64, and both end
  // at 72. Numbers of five digits or more also start at 40.
  return hp >= 1000 ? 40 : hp >= 100 ? 48 : hp >= 10 ? 56 : 64;
}

int SPNumberOffset(int32_t sp) {
  return sp >= 100 ? 48 : sp >= 10 ? 56 : 64;
}

} // namespace

void TQorBattleMessageWindow::OpenLines() {
  Open(0, 0, 320, 32, false);
  for (std::string& line : Lines) line.clear();
  Refresh();
}

void TQorBattleMessageWindow::SetLine(int index, const std::string& text) {
  // A wrong index is refused with an exception before any line is touched.
  if (index < 0 || index >= static_cast<int>(Lines.size()))
    throw EInvalidOperation("Assertion failed: line index in unit QS_Battle");
  Lines[static_cast<size_t>(index)] = text;
  Refresh();
}

void TQorBattleMessageWindow::Refresh() {
  TQorWindow::Refresh();
  // The strip is one line high: the lines below the first stay in the contents, so none of
  // them reaches into the frame.
  for (size_t i = 0; i < Lines.size(); ++i)
    DrawText(8, 8 + 16 * static_cast<int>(i), Lines[i], 0, i == 0);
}

void TQorBattleStatusWindow::OpenStatus() {
  const bool small = TQorBattleScene::SmallWindows();
  const bool wide = TQorBattleScene::Layout() != blGaugesOnly;
  // Either width ends at the right edge of the 320 pixel screen (76 + 244 or 104 + 216), and
  // either height ends at its bottom, 240. Battle code that wants the wide window on the left
  // moves X afterwards.
  Open(wide ? 76 : 104, small ? 172 : 160, wide ? 244 : 216, small ? 68 : 80, false);
  // The lower window needs tighter rows: four rows of 15 from 2 end at 62, inside its 68 pixels.
  if (small) {
    TextTop = 2;
    TextRowHeight = 15;
  }
  DrawRows();
  VisibleRows = ItemCount = QorgPartyInfo->MemberCount;
}

void TQorBattleStatusWindow::DrawRows() {
  // Drawn over the last rows, so the old figures go first.
  ContentsSheet.FillRect(ContentsSheet.GetBoundsRect(), 0);
  const TQorgPartyInfo& party = *QorgPartyInfo;
  const bool gaugesOnly = TQorBattleScene::Layout() == blGaugesOnly;
  const TQorVocabulary& words = *DBVocabulary;
  for (int i = 0; i < party.MemberCount; ++i) {
    const TQorgPlayerItem& hero = *party.GetMember(i);
    const int y = TextTop + i * TextRowHeight;
    DrawText(8, y, hero.GetName(), 0, true);
    DrawText(84, y, hero.GetConditionName(), static_cast<TTextColor>(hero.GetConditionColor()),
             true);
    const auto hpColour = static_cast<TTextColor>(hero.GetHPColor());
    // This layout shows only the name, condition and HP, since its time gauge starts at 176, where
    // the maximum HP would otherwise stand.
    if (gaugesOnly) {
      DrawText(140, y, FormatNumber("%4d", hero.HP), hpColour, true);
      continue;
    }
    DrawText(140, y, words.GetTerm(vtHPShort), 1, true);
    DrawText(206, y, words.GetTerm(vtSPShort), 1, true);
    DrawText(152, y, FormatNumber("%4d", hero.HP), hpColour, true);
    DrawText(218, y, FormatNumber("%3d", hero.SP), static_cast<TTextColor>(hero.GetSPColor()),
             true);
    DrawText(176, y, FormatNumber("/%4d", hero.GetMaxHP()), 0, true);
  }
}

void TQorBattleStatusWindow::Draw() {
  if (!IsVisible()) return;
  const int32_t layout = TQorBattleScene::Layout();
  // The rows are redrawn only every eighth frame, so a changed figure can show a few frames late.
  // The faces layout draws its figures straight to the screen each time and needs no row redraw.
  if (layout != blFaces && FrameCounter % RedrawPeriod == 0) {
    const int32_t members = QorgPartyInfo->MemberCount;
    // The row count grows here when a hero joins but does not shrink; OpenStatus sets it exactly.
    if (members > ItemCount) VisibleRows = ItemCount = members;
    DrawRows();
    for (int k = 0; k < VisibleRows; ++k) RedrawItem(TopRow + k, false);
    // The cursor's row comes last, so the highlight replaces the plain version the loop has just
    // drawn.
    RedrawItem(CursorIndex, true);
  }
  TQorSystemGraphic& graphic = Graphic();
  if (layout == blFaces) {
    DrawFaceColumns();
  } else if (TVistrelBoard* screen = graphic.Screen) {
    const TPlatformRect dest = AnimatedRect();
    const TPlatformRect source{0, 0, Width, Height};
    // Translucent windows show the gauges through their frame and text.
    const bool gaugesBelow = layout == blPartyCommand && DBBattle->TranslucentWindows != 0;
    screen->StretchDraw(dest, BackgroundSheet, source);
    if (gaugesBelow) DrawTimeGauges(layout);
    screen->StretchDraw(dest, WindowSheet, source);
    if (!gaugesBelow) DrawTimeGauges(layout);
  }
  DrawScrollArrows();
  // Also over the hero whose commands are listed, where the cursor stands still: in the faces
  // layout the ring is the only mark.
  if (CursorVisible)
    if (const TQorgPlayerItem* hero = QorgPartyInfo->GetMember(CursorIndex))
      graphic.DrawHeroCursor(hero->X, hero->Y - 40, FrameCounter);
}

void TQorBattleStatusWindow::DrawTimeGauges(int32_t layout) {
  TQorSystemGraphic& graphic = Graphic();
  const TQorgPartyInfo& party = *QorgPartyInfo;
  for (int i = 0; i < party.MemberCount; ++i) {
    // The same row formula as in DrawRows plus the window's own Y, because gauges go to the screen
    // and text to the window's contents. Both must change together or the bars leave their rows.
    const int y = Y + TextTop + i * TextRowHeight;
    const int fill = TimeFill(party.GetMember(i)->Gauge);
    if (layout == blGaugesOnly)
      graphic.DrawGauge(X + 176, y, fill, 2);
    else
      graphic.DrawTranslucentGauge(X + 212, y, fill, 2);
  }
}

void TQorBattleStatusWindow::DrawFaceColumns() {
  TQorSystemGraphic& graphic = Graphic();
  TQorgPartyInfo& party = *QorgPartyInfo;
  for (int i = 0; i < party.MemberCount; ++i) {
    const TQorgPlayerItem& hero = *party.GetMember(i);
    // Columns of 80 pixels, so four heroes fill 320. Within a column HP, SP and time take three
    // rows, one below the other, beside the face.
    const int x = X + FaceColumnWidth * i;
    const int hpY = Y + TextTop + TextRowHeight;
    const int spY = hpY + TextRowHeight;
    party.DrawFace(i, x, hpY);
    graphic.DrawGauge(x + 48, hpY, BarFill(hero.HP, hero.GetMaxHP()), 0);
    graphic.DrawNumber(x + HPNumberOffset(hero.HP), hpY, hero.HP);
    graphic.DrawGauge(x + 48, spY, BarFill(hero.SP, hero.GetMaxSP()), 1);
    graphic.DrawNumber(x + SPNumberOffset(hero.SP), spY, hero.SP);
    graphic.DrawGauge(x + 48, spY + TextRowHeight, TimeFill(hero.Gauge), 2);
  }
}

void TQorBattleMonsterWindow::OpenList() {
  ConditionWindow.Open(0, 0, 320, 32, false);
  if (TQorBattleScene::Layout() != blGaugesOnly)
    Open(0, 256, 32, 80, false); // parked below the screen
  else if (TQorBattleScene::SmallWindows())
    Open(0, 172, 104, 68, false);
  else
    Open(0, 160, 104, 80, false);
  // RebuildList does nothing while the cursor is active, so it must be off here or the old list
  // would stay. Callers get the window back with the cursor on.
  SetCursorActive(false);
  RebuildList();
  SetCursorActive(true);
}

void TQorBattleMonsterWindow::RebuildList() {
  // The list is frozen during a target choice, so a monster that falls meanwhile does not shift
  // the others under the cursor.
  if (CursorActive) return;
  const TQorgMonster& troop = *QorgMonster;
  int count = 0;
  for (int i = 0; i < troop.GetCount() && count < static_cast<int>(MonsterIndices.size()); ++i) {
    TQorgMonsterItem& monster = *troop.GetItem(i);
    // Monsters that are absent or have no HP get no row. In a troop of three whose second has
    // fallen, MonsterIndices starts 0, 2 and ItemCount is 2, so row 1 means troop index 2.
    if (!monster.Present || monster.HP <= 0) continue;
    // HasConditions and DrawConditions read these stored conditions, so they are brought up to
    // date before the list is shown.
    monster.UpdateTopConditions();
    MonsterIndices[static_cast<size_t>(count++)] = i;
  }
  ItemCount = count;
  Refresh();
}

void TQorBattleMonsterWindow::DrawItem(int x, int y, int index) {
  if (index < 0 || index >= static_cast<int>(MonsterIndices.size())) return;
  const TQorgMonsterItem& monster =
      *QorgMonster->GetByIndex(MonsterIndices[static_cast<size_t>(index)]);
  DrawText(x, y, monster.GetName(), 0, false);
}

// The condition strip is opened together with the list, so it has to close with it.
void TQorBattleMonsterWindow::Hide() {
  ConditionWindow.Hide();
  TQorWindow::Hide();
}

int32_t TQorBattleMonsterWindow::GetMonsterIndex() {
  // Any cursor value gives a valid array place; -1, for one, reads the first entry. Whether that
  // entry is a listed monster is for the caller to test against ItemCount.
  const int entry = std::clamp(CursorIndex, 0, static_cast<int>(MonsterIndices.size()) - 1);
  return MonsterIndices[static_cast<size_t>(entry)];
}

bool TQorBattleMonsterWindow::HasConditions() {
  // The row is tested against ItemCount first, since array entries past it may still hold monsters
  // from an earlier list.
  if (CursorIndex < 0 || CursorIndex >= ItemCount) return false;
  const TQorgMonsterItem& monster = *QorgMonster->GetByIndex(GetMonsterIndex());
  return std::any_of(monster.TopConditions.begin(), monster.TopConditions.end(),
                     [](int32_t condition) { return condition >= 1; });
}

void TQorBattleMonsterWindow::DrawConditions() {
  ConditionWindow.Refresh();
  if (CursorIndex < 0 || CursorIndex >= ItemCount) return;
  const TQorgMonsterItem& monster = *QorgMonster->GetByIndex(GetMonsterIndex());
  const TQorStatus& conditions = *DBStatus;
  bool drawn = false;
  for (size_t i = 0; i < monster.TopConditions.size(); ++i) {
    const int32_t id = monster.TopConditions[i];
    if (id < 1) continue;
    const TQorStatusItem& condition = *conditions.GetByID(id);
    // The place follows the slot, not the number of names drawn: slot 2 starts at 54 * 2 + 8 = 116
    // even if slot 1 is empty.
    ConditionWindow.DrawText(54 * static_cast<int>(i) + 8, 8, condition.Name,
                             static_cast<TTextColor>(condition.Color), true);
    drawn = true;
  }
  // Without a condition the strip is not drawn at all, so no empty frame appears.
  if (drawn) ConditionWindow.Draw();
}

void TQorCommandWindow2::DrawItem(int x, int y, int index) {
  // HeroId is a database ID, so the hero is looked up among all players and not by party place.
  const TQorgPlayerItem& hero = *QorgPlayer->GetByID(HeroId);
  const int32_t commandId = hero.GetBattleCommand(index);
  if (commandId <= 0) {
    // The list ends with the entry that changes the row.
    DrawText(x, y, DBVocabulary->GetTerm(vtMenuRow), 0, false);
    return;
  }
  const TQorBattleCMDItem& command = *DBBattle->Commands.GetByID(commandId);
  // The same test feeds EscapeAllowed when the command is decided, so the text colour and the
  // decision agree. A refused entry stays in the list, in colour 3.
  const bool refused = command.Kind == bkEscape && !QorBattleScene->CanUseEscapeCommand();
  DrawText(x, y, command.Name, refused ? 3 : 0, false);
}
