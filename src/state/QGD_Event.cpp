/*
 * Keeps the loaded map's events on the right page, moves them and marks them to start. RefreshPage
 * copies the chosen page's look, speed and layer into the character; Update then runs a parallel
 * page's script and the character's own update, and DecideMovement picks the next step. Start
 * marks an event as starting rather than running its script. TQorgEvent owns the items and keeps
 * bare-pointer indexes over them, by tile and by what page conditions read; Index rebuilds these
 * when the list's revision changes, and Moved corrects the tiles after a step.
 */
#include "state/QGD_Event.h"

#include "data/ErrorMessage.h"
#include "data/QD_Map.h"
#include "platform/Random.h"
#include "state/QGD_Party.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_System.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// Sets a flag for as long as it lives, then gives it back the value it had.
class TFlagHeld {
public:
  explicit TFlagHeld(bool& flag) : Flag(flag), Before(flag) { Flag = true; }
  ~TFlagHeld() { Flag = Before; }
  TFlagHeld(const TFlagHeld&) = delete;
  TFlagHeld& operator=(const TFlagHeld&) = delete;

private:
  bool& Flag;
  bool Before;
};

// Tile steps by direction, with DY below: 0 to 3 are y-1, x+1, y+1 and x-1, and 4 to 7 are the
// diagonals. Direction 5, for example, is (+1, +1).
constexpr int DX[8] = {0, 1, 0, -1, 1, 1, -1, -1};
constexpr int DY[8] = {-1, 0, 1, 0, -1, 1, 1, -1};
// Differs from the trigger values tested here, 0 to 4, so an event without a page passes no
// trigger test.
constexpr int32_t NoPageTrigger = 5;

bool ScriptIsEmpty(const TQorEventScriptList& script) {
  return script.GetCount() <= 1;
}

const TQorMap& LoadedMap() {
  return *CurrentMap;
}

const TQorgSystem& System() {
  return *QorgSystem;
}

const TQorgPartyInfo& PartyInfo() {
  return *QorgPartyInfo;
}

TCharacterWorld& World() {
  return *CharacterWorld;
}

bool ForegroundRunning() {
  return QorgScripter->IsRunning();
}

// The keys of the switches and the variables that pages look at.
int64_t SwitchKey(int32_t id) {
  // Switches take the even keys and variables the odd ones, so both fit in one map: switch 7 is
  // 14, variable 7 is 15. The id is widened before doubling, so a large one does not overflow.
  return int64_t{id} * 2;
}

int64_t VariableKey(int32_t id) {
  return int64_t{id} * 2 + 1;
}

} // namespace

TQorgEventItem::TQorgEventItem(int32_t id) : TQorgCharacter(id) {
  TQorgEventItem::Clear();
}

void TQorgEventItem::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  switch (chunkId) {
  case 101:
    d.InitBoolean(&Starting, 0, "Starting");
    break;
  case 102:
    d.InitInteger(&CustomRouteIndex, 0, "CustomRouteIndex");
    break;
  case 103:
    d.InitBoolean(&StartedByKey, 0, "StartedByKey");
    break;
  case 108:
    d.InitData(&Runner, "Runner");
    break;
  default:
    TQorgCharacter::DescribeField(chunkId, d, reading);
    break;
  }
}

void TQorgEventItem::Clear() {
  TQorgCharacter::Clear();
  EventRecord = nullptr;
  Page = nullptr;
  Starting = 0;
  CustomRouteIndex = 0;
  StartedByKey = 0;
  // The map file must be loaded before an event is made: position and page come from its record.
  // Page is null at this point, so RefreshPage applies the page it finds in full.
  EventRecord = LoadedMap().Events.GetByID(ID);
  MapId = LoadedMap().ID;
  X = EventRecord->X;
  Y = EventRecord->Y;
  RefreshPage();
}

void TQorgEventItem::LoadFromStream(TMemoryStream& stream) {
  TQorgCharacter::LoadFromStream(stream);
  // The reader wrote the tile itself.
  TileChanged();
  // The saved page is taken again from the map file; a matching page leaves the state as read.
  Page = nullptr;
  EventRecord = LoadedMap().Events.GetByID(ID);
  Page = FindPage();
  // RefreshPage finds no page either and puts the event into its page-less state.
  if (Page == nullptr) RefreshPage();
}

// Tells whether the comparison is false, so each case tests the opposite of its operator: op 1
// means "at least", and 5 against 5 gives 5 < 5, no failure. An unknown op never fails.
bool TQorgEventItem::ConditionFails(int32_t op, int32_t a, int32_t b) {
  switch (op) {
  case 0:
    return a != b;
  case 1:
    return a < b;
  case 2:
    return a > b;
  case 3:
    return a <= b;
  case 4:
    return a >= b;
  case 5:
    return a == b;
  default:
    return false;
  }
}

// Looks only at the conditions whose flag is set, and all of those must hold; with no flags the
// page always qualifies. A timer condition holds at or below its value: with 30 set, 31 seconds
// fail and 30 pass.
bool TQorgEventItem::ConditionHolds(const TQorEventCondition& c) const {
  const uint8_t f = c.Flags;
  if ((f & TQorEventCondition::SwitchAFlag) && !System().GetSwitch(c.SwitchA)) return false;
  if ((f & TQorEventCondition::SwitchBFlag) && !System().GetSwitch(c.SwitchB)) return false;
  if ((f & TQorEventCondition::VariableFlag) &&
      ConditionFails(c.Comparison, System().GetVariable(c.Variable), c.Value))
    return false;
  if ((f & TQorEventCondition::ItemFlag) && !PartyInfo().HasItem(c.Item)) return false;
  if ((f & TQorEventCondition::HeroFlag) && !PartyInfo().IsMember(c.Hero)) return false;
  if ((f & TQorEventCondition::Timer1Flag) && PartyInfo().GetTimer1Seconds() > c.Timer1)
    return false;
  if ((f & TQorEventCondition::Timer2Flag) && PartyInfo().GetTimer2Seconds() > c.Timer2)
    return false;
  return true;
}

TQorEventPageItem* TQorgEventItem::FindPage() const {
  // Walks from the last page down, so of several pages that qualify the highest wins.
  for (int i = EventRecord->Pages.GetCount() - 1; i >= 0; --i) {
    TQorEventPageItem* p = EventRecord->Pages.GetItem(i);
    if (ConditionHolds(p->Condition)) return p;
  }
  return nullptr;
}

int32_t TQorgEventItem::Pause() const {
  return MovePause(Frequency);
}

bool TQorgEventItem::HasFixedPage() const {
  // Without a record there is nothing to look up again, so the event stays out of the refresh
  // lists.
  if (EventRecord == nullptr) return true;
  // A record with no pages counts as changing: the event is then listed as page-less and is put
  // back into that state at refreshes.
  if (EventRecord->Pages.GetCount() == 0) return false;
  for (int i = 0; i < EventRecord->Pages.GetCount(); ++i)
    if (EventRecord->Pages.GetItem(i)->Condition.Flags != 0) return false;
  return true;
}

void TQorgEventItem::TileChanged() {
  // IndexedIn is null until the list has first filed the event; before that there is no tile entry
  // to correct.
  if (IndexedIn != nullptr) IndexedIn->Moved(*this);
}

void TQorgEventItem::RefreshPage() {
  if (EventRecord == nullptr) return;
  TQorEventPageItem* found = FindPage();
  // Sprite and direction stay as they were; Draw and Update skip the event while Page is null, and
  // Through lets others walk over its tile.
  if (found == nullptr) {
    Starting = 0;
    Paused = 0;
    Page = nullptr;
    Through = 1;
    return;
  }
  // The same page again changes nothing, so a running script, a route under way and a changed
  // sprite survive the refresh.
  if (found == Page) return;
  TQorEventPageItem* previous = Page;
  Page = found;
  Starting = 0;
  Paused = 0;
  SpriteName = found->SpriteFile;
  SpriteIndex = found->SpriteIndex;
  // The page's direction is taken only by a standing event, and only if direction or pattern
  // differs from the previous page. An event turned by a script thus keeps its direction across
  // two pages that look alike.
  if (StepProgress == 0 && (previous == nullptr || previous->Direction != found->Direction ||
                            previous->Pattern != found->Pattern)) {
    Direction = found->Direction;
    Facing = found->Direction;
  }
  if (found->AnimKind == 4 || found->AnimKind == 5) Pattern = found->Pattern;
  Transparency = found->Translucent ? 3 : 0;
  Frequency = found->Frequency;
  Layer = found->Layer;
  BlocksEvents = found->BlocksEvents;
  AnimType = found->AnimKind;
  Speed = found->Speed;
  FacingLocked = found->AnimKind >= 2 && found->AnimKind <= 4;
  if (FacingLocked) Facing = found->Direction;
  const int32_t pause = Pause();
  // Random walkers wait a varying part of the pause: with a pause of 40 and R(4) giving 2, (2 + 3)
  // * 40 / 5 = 40; with 0 it is 24. The same formula picks the wait after each step in
  // DecideMovement.
  if (found->MoveKind == 1)
    MoveWait = (R(4) + 3) * pause / 5;
  else if (found->MoveKind == 6)
    MoveWait = pause / 2;
  else
    MoveWait = pause;
  // A route with the same codes goes on from where it was instead of starting over when the page
  // changes.
  if (previous == nullptr || !previous->MoveRoute.HasSameCodes(found->MoveRoute))
    CustomRouteIndex = 0;
  // Takes back the Through that the page-less state forced on, restoring what the move route last
  // asked for.
  Through = RouteThrough;
  // Stops the old page's parallel script; Update starts the new page's script from its beginning.
  Runner.Clear();
}

int32_t TQorgEventItem::GetPageId() const {
  return Page ? Page->ID : 0;
}

int32_t TQorgEventItem::GetTrigger() const {
  return Page ? Page->Trigger : NoPageTrigger;
}

void TQorgEventItem::Start() {
  // An event already starting is not started twice, and one whose script is empty is neither
  // marked nor paused.
  if (!Active || Starting || Page == nullptr || ScriptIsEmpty(Page->Script)) return;
  Starting = 1;
  Paused = 1;
  if (Page->Trigger <= 2 && !FacingLocked && Page->AnimKind != 5) {
    if (TQorgCharacter* player = World().GetPlayer()) {
      // FaceTowards works on Direction, so the movement direction is put back afterwards and only
      // Facing shows the turn. FinishScript later turns the event back through UpdateFacing.
      const TDirection keep = Direction;
      FaceTowards(player->X, player->Y);
      Facing = Direction;
      Direction = keep;
    }
  }
}

void TQorgEventItem::FinishScript() {
  UpdateFacing();
  Paused = 0;
}

// The touch test for an event sharing the player's tile, which cannot be on layer 1;
// CheckTouchAhead covers layer 1, where the player stands on the next tile. Both return true once
// the touch is met, even if Start then refuses because the script is empty.
bool TQorgEventItem::CheckTouchHere() {
  if (ForegroundRunning()) return false;
  TQorgCharacter* player = World().GetPlayer();
  if (player == nullptr || player->X != X || player->Y != Y || Layer == 1 || GetTrigger() != 2 ||
      player->ForcedRouteActive)
    return false;
  WaitCounter = 0;
  StartedByKey = 0;
  Start();
  return true;
}

bool TQorgEventItem::CheckTouchAhead() {
  // Direction indexes DX and DY, which have eight entries, so a larger value must leave before the
  // look-up.
  if (ForegroundRunning() || Direction > 7) return false;
  TQorgCharacter* player = World().GetPlayer();
  const int32_t x = World().WrapX(X + DX[Direction]);
  const int32_t y = World().WrapY(Y + DY[Direction]);
  if (player == nullptr || player->X != x || player->Y != y || Layer != 1 || GetTrigger() != 2)
    return false;
  WaitCounter = 0;
  StartedByKey = 0;
  Start();
  return true;
}

void TQorgEventItem::Move(TDirection direction) {
  TQorgCharacter::Move(direction);
  // No progress means the step was not taken; the player may be what stands in the way, and that
  // counts as a touch.
  if (StepProgress == 0) CheckTouchAhead();
}

void TQorgEventItem::UpdateFacing() {
  if (Page != nullptr && Page->AnimKind != 5) TQorgCharacter::UpdateFacing();
}

void TQorgEventItem::DecideMovement() {
  if (Page == nullptr) return;
  ExecuteMoveRoute(ForcedRoute, ForcedRouteIndex, true);
  // A route command may have changed the page or let the map go, so Page is tested again before it
  // is read.
  if (Page == nullptr) return;
  if (Page->Trigger == 3) {
    Start();
    StartedByKey = 0;
  }
  // An event in the middle of a step decides nothing new until it has reached its tile.
  if (StepProgress > 0) return;
  CheckTouchHere();
  if (Page == nullptr || Paused || ForcedRouteActive || Page->MoveKind == 0 ||
      WaitCounter < MoveWait || !World().EventsMayMove())
    return;
  const int32_t pause = Pause();
  const TDirection remembered = Direction;
  switch (Page->MoveKind) {
  case 1: {
    // Of ten outcomes two turn left, two right, one around, and 5 to 7 go straight on. 8 and 9
    // skip the step and set the counter part of the way back, so the next try comes after a
    // shorter wait.
    const int r = R(10);
    if (r >= 8) {
      WaitCounter = R(MoveWait);
      return;
    }
    if (r <= 1)
      TurnLeft();
    else if (r <= 3)
      TurnRight();
    else if (r == 4)
      TurnAround();
    Move(Direction);
    break;
  }
  case 2:
  case 3:
    if (Page->MoveKind == 2 && Direction != 0 && Direction != 2) Direction = 2;
    if (Page->MoveKind == 3 && Direction != 1 && Direction != 3) Direction = 1;
    Move(Direction);
    // A blocked patroller keeps trying the same way until 20 past its pause, then tries the
    // opposite one: with a pause of 40 it turns from 60 on.
    if (StepProgress == 0 && WaitCounter >= pause + 20) {
      TurnAround();
      Move(Direction);
    }
    break;
  case 4:
  case 5:
    if (!IsOnScreen()) {
      FaceRandom();
    } else {
      // On screen, 0 picks a random direction, 1 keeps the present one, and 2 to 9 head towards
      // the party or away from it.
      const int r = R(10);
      if (r == 0)
        FaceRandom();
      else if (r >= 2) {
        if (Page->MoveKind == 4)
          FaceParty();
        else
          FaceAwayFromParty();
      }
    }
    Move(Direction);
    break;
  case 6:
    // The route handles its own blocked steps, so the code below for a failed step is passed over.
    ExecuteMoveRoute(Page->MoveRoute, CustomRouteIndex, false);
    return;
  default:
    return;
  }
  // A step that updated another character may have left this one's map with it.
  if (Page == nullptr) return;
  // A blocked event gets its old direction back and tries again at once, without seeming to turn
  // on the spot. After 60 beyond its pause, or when the attempt started its script, it keeps the
  // new direction and waits anew.
  if (StepProgress == 0) {
    if (Starting || WaitCounter >= pause + 60) {
      WaitCounter = 0;
    } else {
      Direction = remembered;
      if (!FacingLocked) Facing = remembered;
    }
  } else {
    MoveWait = Page->MoveKind == 1 ? (R(4) + 3) * pause / 5 : pause;
  }
}

void TQorgEventItem::Update() {
  // A character that stepped against this one may have updated it already this frame; its
  // parallel script then has had its pass too.
  if (!Active || Page == nullptr || UpdatedThisFrame) return;
  // Held through the script and the movement, so that ClearEvents called from inside either keeps
  // this object alive until the call returns.
  const TFlagHeld updating(Updating);
  if (Page->Trigger == 4) {
    if (!Runner.IsRunning()) Runner.Start(ID, Page->Script);
    Runner.Update();
    // The script may have left the map; the retired event must not move or take part in the new
    // one.
    if (Retired) return;
  }
  TQorgCharacter::Update();
}

void TQorgEventItem::Draw() {
  if (Page != nullptr) TQorgCharacter::Draw();
}

TQorgEventItem* TQorgEvent::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SEventNotFound);
}

TQorgEventItem* TQorgEvent::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SEventNotFound);
}

void TQorgEvent::ClearEvents() {
  // Frees the events retired by earlier calls whose updates have since returned; those still
  // running wait for a later call.
  std::erase_if(RetiredEvents, [](const std::unique_ptr<TCatalogItem>& e) {
    return !static_cast<TQorgEventItem&>(*e).Updating;
  });
  // One pass: each event is let go while it is at hand, a big map's events are not walked twice.
  for (std::unique_ptr<TCatalogItem>& item : Items) {
    auto& e = static_cast<TQorgEventItem&>(*item);
    if (!e.Updating) {
      item.reset();
      continue;
    }
    e.Runner.ForgetOwners();
    e.Retired = true;
    // The map file's records go with the old map: the rest of the update sees no page.
    e.Page = nullptr;
    e.EventRecord = nullptr;
    RetiredEvents.push_back(std::move(item));
  }
  // Removes the emptied slots left by the loop, so nothing may read the list in between. The
  // indexes still hold pointers to the freed events, and Index must rebuild them before they are
  // used.
  Clear();
}

void TQorgEvent::RefreshPages() {
  Index();
  // This may refer to Pageless itself, which is why the loop collects into StillPageless and swaps
  // only after it has finished.
  const std::vector<TQorgEventItem*>& due = PagesDue();
  // Set after PagesDue has used the old count and before the pages are looked up, so a later
  // change is seen by the next refresh.
  RefreshedAtChange = System().GetStoreChangeCount();
  PageLooks += due.size();
  StillPageless.clear();
  for (TQorgEventItem* e : due) {
    e->RefreshPage();
    if (e->Page == nullptr) StillPageless.push_back(e);
  }
  Pageless.swap(StillPageless);
  PagesFresh = true;
}

const std::vector<TQorgEventItem*>& TQorgEvent::PagesDue() {
  if (!PagesFresh) return ChangingPages;
  // Each list due stands in list order: one alone is the answer as it is; more are merged by
  // marks at their places, which also leave out an event that two of them hold.
  const std::vector<TQorgEventItem*>* first = nullptr;
  bool more = false;
  const auto add = [&](const std::vector<TQorgEventItem*>& events) {
    if (events.empty() || &events == first) return;
    if (first == nullptr) {
      first = &events;
      return;
    }
    if (!more) MarkDue(*first);
    more = true;
    MarkDue(events);
  };
  // Gathers the events that depend on a switch or variable changed since the last refresh. If the
  // store cannot give all those changes, the code falls back on looking at every changing event.
  const bool kept =
      System().ForEachStoreChangeSince(RefreshedAtChange, [&](bool isSwitch, int32_t id) {
        auto found = Dependants.find(isSwitch ? SwitchKey(id) : VariableKey(id));
        if (found != Dependants.end()) add(found->second);
      });
  if (!kept) return ChangingPages;
  add(AlwaysDue);
  add(Pageless);
  Due.clear();
  if (first == nullptr) return Due;
  if (!more) return *first;
  // Takes the set bits from lowest to highest, which gives list order: bit 3 of word 1 is place 1
  // * 64 + 3 = 67. Clearing the lowest bit with bits - 1 moves on to the next, and each word is
  // left zero.
  for (size_t word = 0; word < DueMarks.size(); ++word)
    for (uint64_t bits = std::exchange(DueMarks[word], 0); bits != 0; bits &= bits - 1)
      Due.push_back(ChangingPages[word * 64 + static_cast<size_t>(std::countr_zero(bits))]);
  return Due;
}

void TQorgEvent::MarkDue(const std::vector<TQorgEventItem*>& events) {
  for (const TQorgEventItem* e : events)
    DueMarks[e->ChangingPosition / 64] |= uint64_t{1} << (e->ChangingPosition % 64);
}

namespace {

uint64_t TileKey(int32_t x, int32_t y) {
  // The casts to unsigned keep a negative y from spreading its sign bits over the half that holds
  // x.
  return uint64_t{static_cast<uint32_t>(x)} << 32 | static_cast<uint32_t>(y);
}

} // namespace

void TQorgEvent::Index() {
  if (IndexedRevision == GetRevision()) return;
  Tiles.clear();
  ChangingPages.clear();
  Dependants.clear();
  AlwaysDue.clear();
  for (int i = 0; i < GetCount(); ++i) {
    TQorgEventItem* e = GetItem(i);
    e->IndexedIn = this;
    e->ListPosition = i;
    e->IndexedTile = TileKey(e->X, e->Y);
    Tiles[e->IndexedTile].push_back(e);
    // Events with a fixed page are filed by tile only. They get no ChangingPosition, so they must
    // not reach MarkDue.
    if (e->HasFixedPage()) continue;
    e->ChangingPosition = ChangingPages.size();
    ChangingPages.push_back(e);
    // What the conditions of the event's pages read (ConditionHolds).
    std::vector<int64_t> keys;
    bool always = false;
    for (int p = 0; p < e->EventRecord->Pages.GetCount(); ++p) {
      const TQorEventCondition& c = e->EventRecord->Pages.GetItem(p)->Condition;
      if (c.Flags & TQorEventCondition::SwitchAFlag) keys.push_back(SwitchKey(c.SwitchA));
      if (c.Flags & TQorEventCondition::SwitchBFlag) keys.push_back(SwitchKey(c.SwitchB));
      if (c.Flags & TQorEventCondition::VariableFlag) keys.push_back(VariableKey(c.Variable));
      always = always ||
               (c.Flags & (TQorEventCondition::ItemFlag | TQorEventCondition::HeroFlag |
                           TQorEventCondition::Timer1Flag | TQorEventCondition::Timer2Flag)) != 0;
    }
    if (always) AlwaysDue.push_back(e);
    // An event whose pages name the same switch twice is filed once under its key.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    for (int64_t key : keys) Dependants[key].push_back(e);
  }
  // Rounds up to whole words: 65 changing events need (65 + 63) / 64 = 2.
  DueMarks.assign((ChangingPages.size() + 63) / 64, 0);
  // The events were made or read since the last refresh: each looks at its next one.
  PagesFresh = false;
  Pageless.clear();
  IndexedRevision = GetRevision();
}

void TQorgEvent::Moved(TQorgEventItem& event) {
  // A list changed since its index was made makes it afresh at its next use.
  if (IndexedRevision != GetRevision()) return;
  const uint64_t tile = TileKey(event.X, event.Y);
  if (tile == event.IndexedTile) return;
  auto from = Tiles.find(event.IndexedTile);
  if (from == Tiles.end() || !std::erase(from->second, &event)) {
    // Not filed where it should be: the index is made afresh.
    IndexedRevision = ~uint64_t{0};
    return;
  }
  if (from->second.empty()) Tiles.erase(from);
  // May rehash the map and so invalidate iterators; the entry at from is dealt with before this.
  std::vector<TQorgEventItem*>& entered = Tiles[tile];
  // Inserts by list position, because GetEventAt searches by halving and needs that order.
  entered.insert(std::upper_bound(entered.begin(), entered.end(), &event,
                                  [](const TQorgEventItem* a, const TQorgEventItem* b) {
                                    return a->ListPosition < b->ListPosition;
                                  }),
                 &event);
  event.IndexedTile = tile;
}

// The result points into Tiles and may go stale as soon as an event moves or the index is rebuilt.
const std::vector<TQorgEventItem*>* TQorgEvent::EventsAt(int32_t x, int32_t y) {
  Index();
  auto found = Tiles.find(TileKey(x, y));
  return found == Tiles.end() ? nullptr : &found->second;
}

// With events at positions 2, 5 and 9 on the tile, index 3 finds the one at 5 and sets index to 5;
// a caller goes on with 6. When nothing is found index is left alone.
TQorgEventItem* TQorgEvent::GetEventAt(int32_t x, int32_t y, int& index) {
  const std::vector<TQorgEventItem*>* events = EventsAt(x, y);
  if (events == nullptr) return nullptr;
  // Found by halving, as a tile's events stand in list order: a walk through the events of one
  // tile, a look-up for each, then costs no more than N log N however many share the tile.
  const auto at = std::lower_bound(
      events->begin(), events->end(), index,
      [](const TQorgEventItem* e, int position) { return e->ListPosition < position; });
  if (at == events->end()) return nullptr;
  index = (*at)->ListPosition;
  return *at;
}

void TQorgEvent::LoadFromStream(TMemoryStream& stream) {
  if (QorgParty->SavedMapCounter == LoadedMap().EditCounter) TCatalog::LoadFromStream(stream);
}
