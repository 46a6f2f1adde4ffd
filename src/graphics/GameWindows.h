// The window toolkit (a skinned box with a grid of items, a cursor, smooth scrolling and an
// opening animation), the gold and help windows, the message window and the message pool (in
// GameWindowsMessage.cpp).
#pragma once

#include "data/RuntimeData.h"
#include "graphics/GR_System.h"
#include "media/MultiInput.h"
#include "platform/SysUtils.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

enum TSystemSoundKind { sskCursor, sskDecision, sskCancel, sskBuzzer };

// What the windows read from the run-time state, the database and the scenes; the game state
// installs it.
class TQorWindowHost {
public:
  virtual ~TQorWindowHost() = default;

  virtual TQorSystemGraphic& SystemGraphic() = 0;
  virtual TSceneCode SceneNumber() = 0;
  // The battle settings' small windows (window size 1) and translucent windows.
  virtual bool SmallBattleWindows() = 0;
  virtual bool TranslucentWindows() = 0;
  virtual TInputButtons PressedButtons() = 0;
  virtual TInputButtons RepeatedButtons() = 0;
  virtual TInputButtons HeldButtons() = 0;
  // Plays the system sound of that kind with its stored settings.
  virtual void PlaySystemSound(TSystemSoundKind kind) = 0;
  virtual bool IsTestPlay() = 0;

  // The message options of the system state.
  virtual int MessageTransparent() = 0;
  virtual int MessagePosition() = 0;
  virtual bool MessageAutoPosition() = 0;
  virtual bool IsFaceShown() = 0;
  // 0: the face stands on the left.
  virtual int FacePosition() = 0;
  // The 48x48 face; nullptr when there is none.
  virtual TVistrelSheet* FaceSheet() = 0;

  virtual int32_t GetVariable(int id) = 0;
  virtual void SetVariable(int id, int32_t value) = 0;
  virtual int PartyMemberCount() = 0;
  virtual int PartyMemberId(int index) = 0;
  // The hero's name; a hero that does not exist raises its lookup error.
  virtual std::string HeroName(int heroId) = 0;
  virtual int32_t PartyGold() = 0;
  virtual std::string CurrencyWord() = 0;
  // The player character's screen y of its feet.
  virtual int PlayerScreenY() = 0;
};

extern TLink<TQorWindowHost> WindowHost;

// Bytes of the character of a game text at pos: 2 for a lead byte with a byte after it, else 1.
size_t CharacterBytes(const std::string& text, size_t pos);

class TQorWindow {
public:
  TQorWindow();
  virtual ~TQorWindow() = default;
  TQorWindow(const TQorWindow&) = delete;
  TQorWindow& operator=(const TQorWindow&) = delete;

  virtual TPlatformRect GetItemRect(int index);
  virtual TPlatformRect GetBufferItemRect(int index);
  virtual void DrawItem(int x, int y, int index);
  virtual void ScrollDown();
  virtual void ScrollUp();
  virtual void MoveCursor();
  virtual void Compose();
  virtual void MoveCursorCustom() {}
  virtual void Refresh();
  virtual void Hide();
  virtual void Close();
  virtual void Update();
  virtual void Draw();
  virtual void DrawText(int x, int y, const std::string& text, TTextColor colour, bool immediate);

  void Open(int x, int y, int width, int height, bool animate);
  void OpenAndRefresh(int x, int y, int width, int height, bool animate);
  bool IsVisible() const { return WindowSheet.Width() > 0 && WindowSheet.Height() > 0; }
  bool IsOpen() const { return IsVisible() && CloseStep == 0 && OpenStep == 8; }
  void RedrawItem(int index, bool withCursor);
  void SetCursorIndex(int index);
  void SetTopRow(int row);
  void SetCursorVisible(bool flag);
  void SetCursorActive(bool flag);

  int32_t Columns = 1;
  TVistrelSheet WindowSheet;
  TVistrelSheet SkinSheet;
  TVistrelSheet ContentsSheet;
  int32_t X = 0, Y = 0, Width = 0, Height = 0;
  int32_t ColumnWidth = 0;
  int32_t RowHeight = 16;
  int32_t VisibleRows = 0;
  int32_t InsetX = 8;
  int32_t InsetY = 8;
  int32_t ItemWidth = 0;
  int32_t ItemHeight = 16;
  int32_t ItemCount = 0;
  int32_t CursorIndex = 0;
  int32_t TopRow = 0;
  int32_t ScrollOffset = 0;
  bool CursorVisible = false;
  bool CursorActive = false;
  int32_t BlinkCounter = 0;
  int32_t OpenStep = 0;
  int32_t CloseStep = 0;
  int32_t FrameCounter = 0;
  TVistrelSheet BackgroundSheet;
  int32_t TextTop = 8;
  int32_t TextRowHeight = 16;
  int32_t TransparentStyle = 0;
  bool CustomCursor = false;

protected:
  // The window's place on the screen in its opening or closing animation: squeezed vertically
  // about its middle, whole when open.
  TPlatformRect AnimatedRect() const;
  // The scroll arrows, blinking, while rows are hidden above or below.
  void DrawScrollArrows();
  TQorWindowHost& Host() const;
  TQorSystemGraphic& Graphic() const { return Host().SystemGraphic(); }
  // Slots of the contents ring: one more than the visible rows, never below 1.
  int RingSlots() const { return VisibleRows + 1 > 0 ? VisibleRows + 1 : 1; }
  int SafeColumns() const { return Columns > 0 ? Columns : 1; }
};

// The party's gold and the currency word.
class TQorGoldWindow : public TQorWindow {
public:
  void Refresh() override;
  void Update() override;
};

// One line of description.
class TQorHelpWindow : public TQorWindow {
public:
  // Single-byte spaces become half spaces; an unchanged text does nothing.
  void SetText(const std::string& text);
  void Refresh() override;
  void Hide() override;

  std::string Text;
};

struct TItemEntry {
  int32_t ItemId = 0;
  int32_t Count = 0;
};

struct TSkillInfo {
  std::string Name;
  std::string Description;
  bool CostIsPercent = false;
  int32_t CostPercent = 0;
  int32_t SPCost = 0;
  int32_t Kind = 0;
};

struct THeroStatusLine {
  std::string Name;
  int32_t Level = 0;
  std::string ConditionName;
  TTextColor ConditionColor = 0;
  int32_t HP = 0, MaxHP = 0, SP = 0, MaxSP = 0;
  TTextColor HPColor = 0, SPColor = 0;
};

struct TBattleCommandInfo {
  int32_t Id = 0;
  int32_t Kind = 0;
};

// What the item and skill lists read from the party, the heroes and the database; the game
// state installs it.
class TQorPartyView {
public:
  virtual ~TQorPartyView() = default;

  virtual int InventoryCount() = 0;
  virtual TItemEntry InventoryEntry(int index) = 0;
  virtual bool PartyCanUseItem(int itemId) = 0;
  // The hero's items usable in battle, in list order.
  virtual std::vector<TItemEntry> HeroBattleItems(int heroId) = 0;
  virtual bool HeroCanUseItem(int heroId, int itemId) = 0;
  virtual std::string ItemName(int itemId) = 0;
  virtual std::string ItemDescription(int itemId) = 0;

  virtual std::vector<int32_t> HeroSkills(int heroId) = 0;
  virtual TSkillInfo Skill(int skillId) = 0;
  virtual bool HeroCanUseSkill(int heroId, int skillId) = 0;
  virtual bool HeroHalvesSPCost(int heroId) = 0;
  virtual THeroStatusLine HeroStatus(int heroId) = 0;

  // The battle settings' layout (0, 1 or 2) and the battle commands in list order.
  virtual int BattleLayout() = 0;
  virtual std::vector<TBattleCommandInfo> BattleCommands() = 0;
  // A vocabulary term by its chunk id.
  virtual std::string Term(int chunkId) = 0;
};

extern TLink<TQorPartyView> PartyView;

// The party's inventory (main menu) or a hero's battle items, two columns, with a help line.
class TQorItemWindow : public TQorWindow {
public:
  void OpenList(int heroId);
  void DrawItem(int x, int y, int index) override;
  int GetItemId();
  bool IsValidItem(int itemId) const { return itemId > 0 && CursorIndex < ListLength; }
  void UpdateHelp();
  void Update() override;
  void Draw() override;
  void Hide() override;

  int32_t HeroId = 0;
  TQorHelpWindow HelpWindow;
  int32_t ListLength = 0;

private:
  TItemEntry EntryAt(int index);
};

// A hero's skills (or one skill subset in battle), two columns, with a help line, a status pane
// (main menu) and an SP pane (battle layout 0).
class TQorSkillWindow : public TQorWindow {
public:
  void OpenList(int heroId, int battleCommandId);
  void DrawItem(int x, int y, int index) override;
  int GetSkillIdAt(int index);
  int GetSkillId() { return GetSkillIdAt(CursorIndex); }
  void SelectSkill(int skillId);
  void UpdateHelp();
  void Update() override;
  void Draw() override;
  void Hide() override;
  // The SP the hero pays for the skill.
  int SkillCost(const TSkillInfo& skill);

  int32_t HeroId = 0;
  TQorHelpWindow HelpWindow;
  TQorWindow StatusPane;
  std::vector<int32_t> SubsetList;
  bool UseSubset = false;
  TQorWindow SPPane;

private:
  TQorPartyView& View() const;
};

// The interpreter runner that owns branch-result bytes; it answers false when the frame is gone.
class TBranchResultRunner {
public:
  virtual ~TBranchResultRunner() = default;
  virtual bool WriteBranchResult(uint32_t frame, int indent, uint8_t value) = 0;
};

// Where a choice's answer goes: the byte of one indent level in one frame of one runner. A write
// to a runner or frame that has gone is dropped.
struct TBranchResultHandle {
  std::weak_ptr<TBranchResultRunner> Runner;
  uint32_t Frame = 0;
  int Indent = 0;

  void Write(uint8_t value) const {
    if (auto runner = Runner.lock()) runner->WriteBranchResult(Frame, Indent, value);
  }
};

// What a message line holds at a place: text, or a code of a backslash and a letter.
enum TMessageCodeKind : uint8_t {
  mcText,       // no code: the text is drawn from here
  mcBackslash,  // "\\": the first backslash is skipped, the second is text
  mcColor,      // "\C[n]"
  mcSpeed,      // "\S[n]"
  mcWaitForKey, // "\!"
  mcShowGold,   // "\$"
  mcShortWait,  // "\." a quarter of a second
  mcLongWait,   // "\|" a second
  mcInstantOn,  // "\>"
  mcInstantOff, // "\<"
  mcCloseAtEnd, // "\^"
  mcUnknown,    // any other letter: nothing but the pause of a code
};

struct TMessageCode {
  TMessageCodeKind Kind = mcText;
  int Value = -1;    // the bracket's number of a colour or speed code
  size_t Length = 0; // the bytes the code takes; 0 for text
};

// The code that begins at pos of a message line; letters of either case name it. A backslash
// that is the line's last byte is text.
TMessageCode ReadMessageCode(const std::string& line, size_t pos);

class TQorMessageWindow : public TQorWindow {
public:
  TQorMessageWindow();

  void OpenMessage();
  void OpenOneLine();
  void AddLine(const std::string& text);
  void AddChoice(const std::string& text);
  int GetLineCount() const { return static_cast<int>(Lines.size()); }
  void ShowGoldWindow();
  void Hide() override;
  void Close() override;
  void Update() override;
  void Draw() override;
  void UpdateNumberInput();
  // Reads "[n]" at pos: -1 when no "[" is there or no prefix of the bracket's text reads as a
  // 32-bit integer; pos moves past the "]" (or to the end).
  static int ParseBracketNumber(const std::string& text, size_t& pos);

  TQorGoldWindow GoldWindow;
  std::vector<std::string> Lines;
  int32_t LineIndex = 0;
  int32_t TextPos = 0;
  int32_t PenX = 0;
  int32_t Position = 0;
  TTextColor TextColor = 0;
  int32_t Speed = 1;
  int32_t WaitFrames = 0;
  bool WaitingForKey = false;
  bool CloseAtEnd = false;
  int32_t CancelChoice = 0;
  std::optional<TBranchResultHandle> ChoiceResult;
  int32_t NumberValue = 0;
  int32_t NumberDigits = 0;
  int32_t NumberVariable = 0;
  bool PriceCheck = false;
  int32_t Price = 0;
  bool KeptOpen = false;

private:
  void ResetMessage(int speed);
  // Typing, until the frame stops or all text is shown.
  void TypeText();
  // The effect of a code that pauses the typing (all but text, backslash, colour and speed);
  // instant is the line's instant mode, which the code may switch.
  void ApplyPausingCode(TMessageCodeKind kind, bool& instant);
  // The next piece of text of the line at TextPos, drawn where the pen stands; the bytes it took.
  size_t DrawNextPiece(const std::string& line);
  void UpdateShown();
  void WriteChoice(uint8_t value);
};

// The queue of lines waiting for the message window.
class TQorMessagePool {
public:
  void Add(const std::string& text) { Lines.push_back(text); }
  // The first line, removed; empty when there is none.
  std::string Pop();
  int GetCount() const { return static_cast<int>(Lines.size()); }
  void Clear() { Lines.clear(); }

  std::deque<std::string> Lines;
};

// One each for the run; the application shell creates them.
extern TLink<TQorMessagePool> QorMessagePool;
extern TLink<TQorMessageWindow> QorMessageWindow;
