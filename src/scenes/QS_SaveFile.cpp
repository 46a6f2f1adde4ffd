/*
 * Shows the save slots as a sliding column of windows and saves to, or loads from, the one under
 * the cursor. Start reads each slot into its window and picks the first cursor place by mode;
 * Update then slides the column, moves the cursor and acts on the keys, and Draw places the
 * windows from TopSlot and ScrollOffset. The slot headers all pass through the one shared
 * QorgSaveHeader, so a window takes what it needs right after reading. Finish clears Started, so
 * if the game stays on this scene the next Update starts it afresh.
 */
#include "scenes/QS_SaveFile.h"

#include "data/DataBaseObj.h"
#include "data/HelperUtils.h"
#include "data/QD_Vocabulary.h"
#include "data/RuntimeData.h"
#include "media/MultiInput.h"
#include "media/VistrelDraw.h"
#include "scenes/SceneSupport.h"
#include "state/QGD_Map.h"
#include "state/QGD_System.h"
#include "state/SaveData.h"
#include "state/SceneServices.h"

#include <algorithm>
#include <climits>
#include <cstdio>

TLink<TQorSaveFileScene> QorSaveFileScene("QorSaveFileScene");

namespace {

constexpr int FaceSize = 48;
constexpr int SlotHeight = 64;
// The highest slot that can stand in the first place: with 15 slots it is 13, and 13, 14 and 15
// fill the three places.
constexpr int LastTopSlot = SaveSlotCount - 2;

std::string Format(const char* format, int32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The face cell's corner in its file; a cell far outside any file copies nothing.
int FaceOrigin(int64_t cell) {
  // The product is made in 64 bits and limited before the cast, so a large cell number does not
  // wrap round to a valid corner. Cell 3 gives 144.
  return static_cast<int>(std::clamp<int64_t>(cell * FaceSize, -1, INT_MAX));
}

void PlayCurrentMusicAtOnce() {
  TQorMusic music;
  music.Assign(QorgSystem->Music[msCurrent]);
  // Set on a local music object, so that QorgSystem's own entry is not edited here.
  music.FadeIn = 0;
  QorgSystem->PlayMusic(music, true);
}

bool SlotIsUsed(int slot) {
  // The header must be read first, as the time stamp is taken from the shared object it is read
  // into.
  return GameSaveData->LoadSlotHeader(slot) && QorgSaveHeader->TimeStamp > 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TQorSaveFileWindow

TQorSaveFileWindow::TQorSaveFileWindow() {
  for (TVistrelSheet& face : SlotFaces) {
    face.SetSize(FaceSize, FaceSize);
    face.Transparent = true;
  }
}

void TQorSaveFileWindow::OpenSlot(int slot, bool saveMode) {
  const std::string& slotWord = DBVocabulary->GetTerm(vtSlotWord);
  Open(0, 0, 320, SlotHeight, false);
  ItemCount = 1;
  // The cursor covers the word and the number: 6 pixels for each byte of the word and 15 more, so
  // 39 for a word of four bytes.
  ItemWidth = 6 * static_cast<int>(slotWord.size()) + 15;
  SlotNumber = slot;
  GameSaveData->LoadSlotHeader(slot);
  const TQorgSaveHeader& header = *QorgSaveHeader;
  // Kept in the window because the shared header goes on to serve other slots; Start compares
  // these stamps and LoadCursorSlot tests them.
  SlotTime = header.TimeStamp;
  const bool used = SlotTime > 0;
  // An unused slot is greyed when loading, but drawn normally when saving, where it can be chosen.
  DrawText(8, 8, slotWord + HalfSpace + Format("%2d", slot), used || saveMode ? 0 : 3, true);
  // Cleared before the early return, so a window opened again on a slot that is now empty does not
  // keep its old faces.
  for (TVistrelSheet& face : SlotFaces) face.Clear();
  if (!used) return;

  DrawText(8, 24, header.LeaderName, 0, true);
  DrawText(8, 40, DBVocabulary->GetTerm(vtLevelShort), 1, true);
  DrawText(20, 40, Format("%2d", header.LeaderLevel), 0, true);
  DrawText(50, 40, DBVocabulary->GetTerm(vtHPShort), 1, true);
  DrawText(62, 40, Format("%3d", header.LeaderHP), 0, true);
  for (int i = 0; i < 4; ++i) {
    const std::string name = header.GetFaceName(i);
    if (name.empty()) continue;
    const int64_t index = header.GetFaceIndex(i);
    // A face file has four cells to a row: index 6 is column 2, row 1, with its corner at (96,
    // 48).
    SlotFaces[i].LoadFromFileAt(FindResourceFile(name, "FaceSet", ImageExtensions),
                                FaceOrigin(index % 4), FaceOrigin(index / 4), false);
  }
}

void TQorSaveFileWindow::Draw() {
  TQorWindow::Draw();
  TVistrelBoard* screen = Graphic().Screen;
  // The faces are drawn straight to the screen and not into the window, so they need their own
  // test for a hidden window.
  if (!IsVisible() || screen == nullptr) return;
  for (int i = 0; i < 4; ++i)
    screen->Draw(X + 96 + 56 * i, Y + 8, SlotFaces[i], SlotFaces[i].GetBoundsRect());
}

// ---------------------------------------------------------------------------------------------
// TQorSaveFileScene

TQorSaveFileScene::TQorSaveFileScene() {
  TQorSaveFileScene::Reset();
}

void TQorSaveFileScene::Reset() {
  TQorScene::Reset();
  Started = false;
  HelpWindow.Hide();
  // The setup is cleared here, so it has to be filled after a Reset and before the first Update.
  SaveFileSetup = TSaveFileSetup{};
  TopSlot = 1;
  CursorSlot = 1;
  ArrowCounter = 0;
  ScrollOffset = 0;
}

void TQorSaveFileScene::Start() {
  BlackOutScreen();
  Started = true;
  const bool saveMode = SaveFileSetup.SaveMode;
  HelpWindow.Open(0, 0, 320, 32, false);
  HelpWindow.SetText(DBVocabulary->GetTerm(saveMode ? vtSaveHelp : vtLoadHelp));
  for (int slot = 1; slot <= SaveSlotCount; ++slot) SlotWindow(slot).OpenSlot(slot, saveMode);

  if (saveMode) {
    // A save file may hold any number here.
    CursorSlot = Clamp(QorgSystem->LastSaveSlot, 1, SaveSlotCount);
  } else {
    CursorSlot = 1;
    double newest = -1;
    for (int slot = 1; slot <= SaveSlotCount; ++slot)
      if (SlotWindow(slot).SlotTime > newest) {
        newest = SlotWindow(slot).SlotTime;
        CursorSlot = slot;
      }
  }
  // Puts the cursor in the third place where it can: slot 7 shows 5 to 7, while slot 2 still shows
  // 1 to 3.
  TopSlot = std::max(1, CursorSlot - 2);
  SlotWindow(CursorSlot).SetCursorActive(true);
  ArrowCounter = 0;
  FadeIn(20);
}

void TQorSaveFileScene::Update() {
  if (!Started) Start();
  HelpWindow.Update();
  for (TQorSaveFileWindow& window : SlotWindows) window.Update();
  ++ArrowCounter;
  // The offset starts at 64 either way and moves by 8, so it meets 0 exactly, after eight frames.
  if (ScrollOffset > 0)
    ScrollOffset -= 8;
  else if (ScrollOffset < 0)
    ScrollOffset += 8;

  // The cursor waits until the column rests; decision and cancel below are read even while it
  // slides.
  if (ScrollOffset == 0) {
    const TInputButtons repeated = GameInput->Repeated();
    if (repeated.Contains(ibDown) && CursorSlot < SaveSlotCount) {
      MoveCursorTo(CursorSlot + 1);
      if (CursorSlot - 3 >= TopSlot) {
        ++TopSlot;
        // From slots 1 to 3, moving to 4 makes TopSlot 2. Slot 4 is then drawn at 2 * 64 + 40 + 64
        // = 232, just under the visible part, and slides up to 168.
        ScrollOffset = -SlotHeight;
      }
    } else if (repeated.Contains(ibUp) && CursorSlot > 1) {
      MoveCursorTo(CursorSlot - 1);
      if (CursorSlot < TopSlot) {
        --TopSlot;
        ScrollOffset = SlotHeight;
      }
    }
  }

  const TInputButtons pressed = GameInput->Pressed();
  if (pressed.Contains(ibDecision)) {
    if (SaveFileSetup.SaveMode)
      SaveToCursorSlot();
    else
      LoadCursorSlot();
  } else if (pressed.Contains(ibCancel)) {
    PlaySceneSound(sskCancel);
    Finish();
    if (SaveFileSetup.SaveMode)
      LeaveSaveMode();
    else
      QorgSystem->Scene = scTitle;
  }
}

void TQorSaveFileScene::MoveCursorTo(int slot) {
  PlaySceneSound(sskCursor);
  // Each slot window has its own cursor, so the old one is hidden before the new one is shown.
  SlotWindow(CursorSlot).SetCursorVisible(false);
  CursorSlot = slot;
  SlotWindow(CursorSlot).SetCursorActive(true);
}

void TQorSaveFileScene::SaveToCursorSlot() {
  // The file written holds the new count and slot; a failed write keeps the old ones.
  const int32_t saveCount = QorgSystem->SaveCount;
  const int32_t lastSlot = QorgSystem->LastSaveSlot;
  QorgSystem->LastSaveSlot = CursorSlot;
  // At the largest value the count stays put, since a signed overflow is undefined.
  if (QorgSystem->SaveCount < INT32_MAX) ++QorgSystem->SaveCount;
  try {
    GameSaveData->SaveSlot(CursorSlot);
  } catch (const std::exception&) {
    QorgSystem->SaveCount = saveCount;
    QorgSystem->LastSaveSlot = lastSlot;
    PlaySceneSound(sskBuzzer);
    // The scene stays open with its cursor in place, so the player can try another slot.
    return;
  }
  PlaySceneSound(sskDecision);
  Finish();
  LeaveSaveMode();
}

void TQorSaveFileScene::LoadCursorSlot() {
  TQorSaveFileWindow& window = SlotWindow(CursorSlot);
  if (window.SlotTime <= 0) {
    PlaySceneSound(sskBuzzer);
    return;
  }
  // The stamp in the window dates from when the list was read, so the header is read again before
  // anything is faded out.
  if (!SlotIsUsed(CursorSlot)) {
    // Deleted or spoilt since the list was read: shown as it is now.
    PlaySceneSound(sskBuzzer);
    window.OpenSlot(CursorSlot, false);
    window.SetCursorActive(true);
    return;
  }
  PlaySceneSound(sskDecision);
  // Noted before the fade-out, so that a failed load brings the music back only if it was playing.
  const bool musicPlayed = QorgSystem->MusicStopped == 0;
  QorgSystem->FadeOutMusic(800);
  // Called before the load, so the game is replaced behind a black screen. It leaves CursorSlot
  // alone, which LoadSlot still needs.
  Finish();
  WaitOutMusicFade();
  bool loaded = false;
  try {
    loaded = GameSaveData->LoadSlot(CursorSlot);
  } catch (const std::exception&) {
    // A slot whose frame is whole can still fail (its map is gone): the failed load has put
    // the game back as it was, so the player chooses again instead of losing it.
  }
  if (!loaded) {
    // The list is read again on the next frame.
    PlaySceneSound(sskBuzzer);
    if (musicPlayed) PlayCurrentMusicAtOnce();
    return;
  }
  QorgSystem->Scene = scField;
  PlayCurrentMusicAtOnce();
  QorgMap->RefreshEvents();
  FieldScene->FadeIn(3);
}

void TQorSaveFileScene::LeaveSaveMode() {
  QorgSystem->Scene = SaveFileSetup.FromMenu ? scMenu : scField;
}

// Unlike Reset, this keeps SaveFileSetup, TopSlot and CursorSlot: Update and LeaveSaveMode read
// the setup after calling it.
void TQorSaveFileScene::Finish() {
  FadeOut(20);
  BlackOutScreen();
  Started = false;
  HelpWindow.Hide();
  ArrowCounter = 0;
  ScrollOffset = 0;
}

void TQorSaveFileScene::Draw() {
  if (!Started) return;
  for (int slot = 1; slot <= SaveSlotCount; ++slot) {
    TQorSaveFileWindow& window = SlotWindow(slot);
    window.Y = (slot - TopSlot) * SlotHeight + 40 - ScrollOffset;
    window.Draw();
  }
  // The help window and the two bars are painted after the slots to cover what spills over: at
  // rest the slot above the first place lies at y -24 to 40, and the fourth begins at 232.
  HelpWindow.Draw();
  TQorSystemGraphic& graphic = SceneGraphic();
  TVistrelBoard& screen = SceneScreen();
  const uint32_t back = graphic.GetBackColor();
  screen.FillRect({0, 32, 320, 40}, back);
  screen.FillRect({0, 232, 320, 240}, back);
  // The arrows blink, shown for 20 frames and hidden for 20, and appear only on a side where more
  // slots follow.
  if ((ArrowCounter / 20) % 2 == 0) {
    if (TopSlot > 1) graphic.DrawUpArrow(152, 32);
    if (TopSlot < LastTopSlot) graphic.DrawDownArrow(152, 232);
  }
}
