/*
 * Drives the name entry scene with queued keys and single frames, then reads the scene's own
 * fields, the sounds the host recorded and, in one test, a golden picture. A request goes into the
 * shared NameEntrySetup, the first frame takes it up, and each Press then gives the scene one key.
 * Tests often put the grid cursor or the name in place directly, so that only the step under test
 * goes through the keyboard. Names are byte strings in which a character may take one or two
 * bytes, so the limits count bytes. The table of cell texts is checked without a scene.
 */
#include "scenes/QS_Name.h"

#include "data/ErrorMessage.h"
#include "platform/VirtualKeys.h"
#include "scenes/SceneTestSupport.h"
#include "state/QGD_Player.h"
#include "state/SceneServices.h"
#include "support/Golden.h"
#include "support/RaisesError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two double-byte characters of the code page.
const std::string Mi = "\x83\x7E", Ra = "\x83\x89";

class NameSceneTest : public TSceneTest {
protected:
  void SetUp() override {
    TSceneTest::SetUp();
    OpenFixtureGame("name");
    // Tests tell staying from leaving by this code: it stays scName while the name is being edited
    // and becomes scField once it is accepted.
    QorgSystem->Scene = scName;
  }
  TQorgPlayerItem& Hero(int32_t id) { return *QorgPlayer->GetByID(id); }
  // The command's request, then the first update.
  void Open(int32_t hero, int32_t page, bool showCurrent) {
    NameEntrySetup.HeroId = hero;
    NameEntrySetup.StartPage = page;
    NameEntrySetup.ShowCurrentName = showCurrent;
    Frame(Scene);
    // A failed ASSERT leaves only this helper, so the calling test would still run its next lines.
    ASSERT_TRUE(Scene.Started);
  }
  void Press(int virtualKey) {
    PressKey(Scene, virtualKey);
    Frame(Scene);
  }
  std::pair<int32_t, int32_t> Cell() const {
    // Column comes first, as in SetCursor and the case tables; the cell lookup of the table test
    // takes the row before the column.
    return {Scene.NameGrid.CursorCol, Scene.NameGrid.CursorRow};
  }
  TQorNameScene Scene;
};

} // namespace

TEST(NameInputTableTest, EveryCellAsTheGridShowsIt) {
  // Each page holds 9 rows of 10 cells in one flat table, so page 1, row 4, column 2 is entry 90 +
  // 40 + 2 = 132. A null entry becomes "none", because a std::string must not be built from a null
  // pointer.
  auto cell = [](int page, int row, int column) {
    const char* text = NameInputTable[static_cast<size_t>(page * 90 + row * 10 + column)];
    return text != nullptr ? std::string(text) : std::string("none");
  };
  // Letters run five to a row in two blocks, capitals from column 0 and small ones from column 5.
  // Counting from "a" as 0, row 4, column 9 is 4 * 5 + 4 = 24, which is "y".
  EXPECT_EQ(cell(0, 0, 0), "A");
  EXPECT_EQ(cell(0, 0, 5), "a");
  EXPECT_EQ(cell(0, 4, 9), "y");
  EXPECT_EQ(cell(0, 5, 5), "z");
  EXPECT_EQ(cell(0, 5, 1), " ");
  EXPECT_EQ(cell(0, 6, 7), "7");
  // A symbol such as "$F" fills one cell but adds two bytes to the name.
  EXPECT_EQ(cell(1, 0, 5), "$F");
  EXPECT_EQ(cell(1, 4, 2), "\"");
  EXPECT_EQ(cell(1, 5, 3), "\\");
  EXPECT_EQ(cell(1, 7, 3), "$z");
  for (int page = 0; page < 2; ++page) {
    // The page cell is labelled with the page it leads to, not with the one on show.
    EXPECT_EQ(cell(page, 8, 6), page == 0 ? "<Symbol>" : "<Letter>");
    EXPECT_EQ(cell(page, 8, 7), "none");
    EXPECT_EQ(cell(page, 8, 8), "<Done>");
    EXPECT_EQ(cell(page, 8, 9), "none");
    // A null test adds 1 to the sum, so a label cell that lost its empty neighbour, or a stray gap
    // elsewhere, changes the count.
    int none = 0;
    for (int i = 0; i < 90; ++i)
      none += NameInputTable[static_cast<size_t>(page * 90 + i)] == nullptr;
    EXPECT_EQ(none, 2) << "only the two cells beside the special ones";
  }
}

TEST_F(NameSceneTest, TheStartShowsTheFaceThePageAndTheNameAsAsked) {
  struct TCase {
    int32_t Page;
    bool ShowCurrent;
    int32_t ShownPage;
    std::string Name;
  } cases[] = {
      {0, false, 0, ""},
      {1, true, 1, "Tess"},
      {7, false, 0, ""}, // a page the grid does not have is the letters'
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Page);
    Open(1, c.Page, c.ShowCurrent);
    EXPECT_EQ(Screen().Brightness, 100);
    EXPECT_EQ(Scene.NameGrid.Page, c.ShownPage);
    // The page really shown is written back to the request: a start page of 7 reads 0 here.
    EXPECT_EQ(NameEntrySetup.StartPage, c.ShownPage);
    EXPECT_EQ(Scene.NameView.Name, c.Name);
    // The preview's cursor moves 16 pixels for two bytes: "Tess" gives 48 + 16 * 2 = 80, an empty
    // name 48.
    EXPECT_EQ(Scene.NameView.InsetX, 48 + 16 * static_cast<int>(c.Name.size() / 2));
    EXPECT_EQ(Cell(), std::make_pair(0, 0));
    EXPECT_TRUE(Scene.NameGrid.CursorActive);
    EXPECT_TRUE(Scene.NameView.CursorVisible);
    // The keys belong to the grid, so the preview shows its cursor without being active.
    EXPECT_FALSE(Scene.NameView.CursorActive);
    EXPECT_EQ(Scene.FaceFrameWindow.X, 32);
    EXPECT_EQ(Scene.NameView.X, 96);
    EXPECT_EQ(Scene.NameGrid.Y, 72);
    // One non-zero pixel in the 48 by 48 square is enough; the flag stands in both loop conditions
    // so that the first hit ends both loops.
    bool faceDrawn = false;
    for (int y = 0; y < 48 && !faceDrawn; ++y)
      for (int x = 0; x < 48 && !faceDrawn; ++x) faceDrawn = Scene.FaceSheet.GetScanLine(y)[x] != 0;
    EXPECT_TRUE(faceDrawn);
    // The request is read when the scene starts, so each case needs a scene that has been reset.
    Scene.Reset();
    EXPECT_EQ(NameEntrySetup.HeroId, 0);
    EXPECT_FALSE(Scene.NameGrid.IsVisible());
  }
}

TEST_F(NameSceneTest, AHeroThatDoesNotExistRaisesItsLookupMessage) {
  NameEntrySetup.HeroId = 9;
  // Storing an unknown id in the request raises nothing; the hero is looked up in the first
  // update.
  EXPECT_TRUE(RaisesError([&] { Scene.Update(); }, LoadResString(SHeroNotFound)));
}

TEST_F(NameSceneTest, TheGridCursorWrapsAndSkipsTheEmptyCells) {
  // Moves wrap within their own row or column: right from column 9 leads to column 0, down from
  // row 8 to row 0. Sideways moves go on past an empty cell, while a move down onto empty cell 9
  // of row 8 ends on cell 8.
  struct TCase {
    std::pair<int32_t, int32_t> From;
    int Key;
    std::pair<int32_t, int32_t> To;
    int Width;
  } cases[] = {
      {{6, 8}, VK_RIGHT, {8, 8}, 36}, // from the page cell over the empty cell to Done
      {{8, 8}, VK_RIGHT, {0, 8}, 12}, // Done wraps to the row's start
      // The frame spans the label: 6 pixels a byte of "<Done>" and "<Symbol>".
      {{0, 8}, VK_LEFT, {8, 8}, 36},
      {{8, 8}, VK_LEFT, {6, 8}, 48},
      {{7, 7}, VK_DOWN, {6, 8}, 48}, // onto an empty cell: one column left
      {{9, 7}, VK_DOWN, {8, 8}, 36},
      {{0, 0}, VK_UP, {0, 8}, 12},
      {{9, 0}, VK_RIGHT, {0, 0}, 12},
      {{4, 8}, VK_DOWN, {4, 0}, 12},
  };
  Open(1, 0, false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.From.first << "," << c.From.second << " key " << c.Key);
    Scene.NameGrid.SetCursor(c.From.first, c.From.second);
    Host->Sounds.clear();
    Press(c.Key);
    EXPECT_EQ(Cell(), c.To);
    EXPECT_EQ(Scene.NameGrid.ItemWidth, c.Width);
    // Columns are 24 pixels apart, and the right block stands 6 pixels further right: column 4 is
    // at 96 + 8 = 104, column 8 at 192 + 14 = 206.
    EXPECT_EQ(Scene.NameGrid.InsetX, 24 * c.To.first + (c.To.first < 5 ? 8 : 14));
    EXPECT_EQ(Scene.NameGrid.InsetY, 16 * c.To.second + 8);
    // One press gives one sound, even where the cursor passes over an empty cell.
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCursor});
  }
}

TEST_F(NameSceneTest, AppendingStopsAtTwelveBytesAndTheLastCellJumpsToDone) {
  // A name grows only while it has at most 10 bytes, whatever the cell would add: ten letters take
  // "!" and become 11 bytes, but eleven letters refuse the same "!". Only an exact 12 sends the
  // cursor to Done; at 11 bytes it stays where it was.
  struct TCase {
    std::string Before;
    std::pair<int32_t, int32_t> Cell; // on the symbols page
    std::string After;
    TSystemSoundKind Sound;
    std::pair<int32_t, int32_t> CursorAfter;
  } cases[] = {
      {"ABCDEFGHIJ", {0, 0}, "ABCDEFGHIJ!", sskDecision, {0, 0}}, // 10 bytes may grow
      {"ABCDEFGHIJK", {0, 0}, "ABCDEFGHIJK", sskBuzzer, {0, 0}},
      {"ABCDEFGHIJ", {5, 0}, "ABCDEFGHIJ$F", sskDecision, {8, 8}}, // 12 bytes: on to Done
      {"ABCDEFGHIJ$F", {1, 0}, "ABCDEFGHIJ$F", sskBuzzer, {1, 0}},
      {"", {4, 5}, " ", sskDecision, {4, 5}}, // a blank is a character too
  };
  Open(1, 1, false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Before);
    Scene.NameView.SetName(c.Before);
    Scene.NameGrid.SetCursor(c.Cell.first, c.Cell.second);
    Host->Sounds.clear();
    Press(VK_RETURN);
    EXPECT_EQ(Scene.NameView.Name, c.After);
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{c.Sound});
    EXPECT_EQ(Cell(), c.CursorAfter);
    // Integer division keeps the cursor on a half-filled pair: 11 bytes give 48 + 16 * 5 = 128, 12
    // bytes give 144.
    EXPECT_EQ(Scene.NameView.InsetX, 48 + 16 * static_cast<int>(c.After.size() / 2));
  }
}

TEST_F(NameSceneTest, CancelRemovesTwoBytesButNeverHalfACharacter) {
  // A dollar sign and its letter count as one character, like a double-byte pair. "ABC" loses
  // "BC", but taking two bytes from "$FA" would leave a lone dollar sign, so only the "A" goes.
  struct TCase {
    std::string Before;
    std::string After;
  } cases[] = {
      {"ABC", "A"},   {"AB", ""},      {"A", "A"}, // one byte stays
      {"", ""},       {"A$F", "A"},    {"$FA", "$F"},   {Mi + Ra, Mi},
      {Mi + "A", Mi}, {"A" + Mi, "A"}, {Mi + "AB", Mi},
  };
  Open(1, 0, false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Before);
    Scene.NameView.SetName(c.Before);
    Host->Sounds.clear();
    Press(VK_ESCAPE);
    EXPECT_EQ(Scene.NameView.Name, c.After);
    // The cancel sound comes even when nothing was removed, and cancel on an empty name does not
    // leave the scene.
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskCancel});
    EXPECT_EQ(QorgSystem->Scene, scName);
  }
}

TEST_F(NameSceneTest, APreviewNameIsCutToTwelveBytesWhereACharacterEnds) {
  // The cut never splits a symbol: after eleven letters "$F" would need bytes 12 and 13, so it is
  // dropped whole and 11 bytes remain.
  struct TCase {
    std::string Text;
    std::string Name;
  } cases[] = {
      {"ABCDEFGHIJKLMN", "ABCDEFGHIJKL"},
      {"ABCDEFGHIJK" + Mi, "ABCDEFGHIJK"}, // the character would take bytes 12 and 13
      {"ABCDEFGHIJK$F", "ABCDEFGHIJK"},
      {"AB\x83", "AB"}, // a lead byte at the end is no character
      {Mi + Ra + "$F", Mi + Ra + "$F"},
  };
  Open(1, 0, false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    Scene.NameView.SetName(c.Text);
    EXPECT_EQ(Scene.NameView.Name, c.Name);
  }
}

TEST_F(NameSceneTest, ADoubleByteCharacterOnTheSecondByteOfACellIsDrawnWhole) {
  // Hero 2's name is two double-byte characters; one letter before them puts both across cells.
  Open(2, 0, true);
  EXPECT_EQ(Scene.NameView.Name, Mi + Ra);
  Scene.NameView.SetName("A" + Mi + Ra);
  // Five bytes are two full pairs and a half, so the cursor stands at 80, on the pair that holds
  // the last byte.
  EXPECT_EQ(Scene.NameView.InsetX, 48 + 16 * 2);
  Frames(Scene, 12); // the preview's cursor is back with the next blink step
  EXPECT_TRUE(MatchesGoldenBoard("NamePreviewAcrossCells.png", Screen()));
}

TEST_F(NameSceneTest, ThePageCellTurnsThePages) {
  Open(1, 0, false);
  Scene.NameGrid.SetCursor(6, 8);
  // The cursor stays on the page cell after a turn, so the same key pressed again turns back: from
  // page 0 to 1, 0 and 1.
  for (int32_t page : {1, 0, 1}) {
    Host->Sounds.clear();
    Press(VK_RETURN);
    EXPECT_EQ(Scene.NameGrid.Page, page);
    EXPECT_EQ(NameEntrySetup.StartPage, page);
    EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskDecision});
    EXPECT_EQ(Scene.NameView.Name, "") << "the page cell adds nothing";
  }
}

TEST_F(NameSceneTest, DoneWithAnEmptyNameRefillsItAndDoneWithANameRenamesTheHero) {
  Open(1, 0, false);
  Scene.NameGrid.SetCursor(8, 8);
  Host->Sounds.clear();
  Press(VK_RETURN);
  // Done on an empty name brings back the hero's present name and keeps the scene open, so an
  // empty name is never given to the hero.
  EXPECT_EQ(Scene.NameView.Name, "Tess");
  EXPECT_EQ(Host->Sounds, std::vector<TSystemSoundKind>{sskDecision});
  EXPECT_EQ(QorgSystem->Scene, scName);
  EXPECT_EQ(Hero(1).GetName(), "Tess");

  // Two cancels are needed for four bytes: "Tess" becomes "Te", then "".
  Press(VK_ESCAPE);
  Press(VK_ESCAPE);
  EXPECT_EQ(Scene.NameView.Name, "");
  Scene.NameGrid.SetCursor(0, 1); // F
  Press(VK_RETURN);
  Scene.NameGrid.SetCursor(8, 8);
  // Press drops what Frame returns, so the key goes down and up by hand here; the frame after the
  // release returns false because the scene has ended.
  Headless->QueueKey(VK_RETURN, true);
  Frame(Scene);
  Headless->QueueKey(VK_RETURN, false);
  EXPECT_FALSE(Frame(Scene));
  EXPECT_EQ(Hero(1).GetName(), "F");
  EXPECT_EQ(QorgSystem->Scene, scField);
  EXPECT_FALSE(Scene.Started);
  EXPECT_FALSE(Scene.NameView.IsVisible());
  // Leaving darkens the screen and clears the hero id from the request.
  EXPECT_EQ(Screen().Brightness, 0);
  EXPECT_EQ(NameEntrySetup.HeroId, 0);
}
