// The live events of the loaded map: each shows, moves and starts by the highest page whose
// conditions hold.
#pragma once

#include "data/Catalog.h"
#include "data/QD_Event.h"
#include "state/QGD_Character.h"
#include "state/QGD_Scripter.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class TQorgEvent;

class TQorgEventItem : public TQorgCharacter {
public:
  explicit TQorgEventItem(int32_t id);
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;
  void LoadFromStream(TMemoryStream& stream) override;
  void Move(TDirection direction) override;
  void DecideMovement() override;
  void UpdateFacing() override;
  void Update() override;
  void Draw() override;

  void RefreshPage();
  void Start();
  // The foreground interpreter finished the page script: the event turns back and moves on.
  void FinishScript();
  bool CheckTouchHere();
  bool CheckTouchAhead();
  int32_t GetPageId() const;
  int32_t GetTrigger() const;
  static bool ConditionFails(int32_t op, int32_t a, int32_t b);
  void TileChanged() override;
  // No page has a condition: the highest page is the page, whatever changes.
  bool HasFixedPage() const;

  TQorEventItem* EventRecord = nullptr;
  TQorEventPageItem* Page = nullptr;
  uint8_t Starting;
  int32_t CustomRouteIndex;
  uint8_t StartedByKey;
  TQorgRegularScripter Runner;

private:
  friend class TQorgEvent;
  // Set when the list let the event go while its update ran (see TQorgEvent::ClearEvents).
  bool Retired = false;
  // Set while its update runs, its script's lines or a step that updates another character on
  // the way; an update nested in it (a command's modal loop runs the field) leaves it set.
  bool Updating = false;
  bool ConditionHolds(const TQorEventCondition& c) const;
  // The highest page whose condition holds.
  TQorEventPageItem* FindPage() const;
  int32_t Pause() const;

  // The list whose index of tiles holds the event, its position in the list and the tile it is
  // filed under.
  TQorgEvent* IndexedIn = nullptr;
  int ListPosition = 0;
  uint64_t IndexedTile = 0;
  // Its place among the list's events whose page can change.
  size_t ChangingPosition = 0;
};

class TQorgEvent : public TCatalogOf<TQorgEventItem> {
public:
  TQorgEventItem* GetByIndex(int index) const;
  TQorgEventItem* GetByID(int32_t id) const;
  // Every event whose page can change looks for its page again, in list order; an event whose
  // pages have no conditions keeps the page it has. An event whose page stands and whose pages
  // look only at switches and variables none of which changed since it last looked keeps its
  // page without looking: it would find the same one.
  void RefreshPages();
  // How many times events of the list have looked for their pages at refreshes: what the
  // refreshes cost.
  uint64_t GetPageLooks() const { return PageLooks; }
  // The saved list counts only when the map file is unchanged since the save: the player
  // character, read first, holds the edit counter it was saved with.
  void LoadFromStream(TMemoryStream& stream) override;
  // Empties the list for another map's events. An event whose update is running (a line of its
  // script moved the party away, or a modal loop of one let another script do it, or its step
  // updated an event that did) is kept until the list is emptied again: the command and the
  // event's update return through it. Its script goes on to the end of that pass without its
  // owner, as the foreground's frames of the old map do, and is not run again; the event has
  // no page from then on: the step whose test let the map go is not taken, and a move route it
  // was running is read no further.
  void ClearEvents();

  // The first event standing on (x, y) at list position index or later; index is set to its
  // position. nullptr when there is none.
  TQorgEventItem* GetEventAt(int32_t x, int32_t y, int& index);
  // f (event) for the events on (x, y) in list order.
  template <class F> void ForEachAt(int32_t x, int32_t y, F f) {
    if (const std::vector<TQorgEventItem*>* events = EventsAt(x, y))
      for (TQorgEventItem* e : *events) f(*e);
  }
  // An event's tile changed.
  void Moved(TQorgEventItem& event);

private:
  // The events on a tile in list order, nullptr when none; the index is brought up to date
  // with the list first.
  const std::vector<TQorgEventItem*>* EventsAt(int32_t x, int32_t y);
  void Index();

  // Who looks for its page again at a refresh, in list order; valid until the next call.
  const std::vector<TQorgEventItem*>& PagesDue();
  // Marks the events of a list due, by their places in ChangingPages.
  void MarkDue(const std::vector<TQorgEventItem*>& events);

  std::unordered_map<uint64_t, std::vector<TQorgEventItem*>> Tiles;
  std::vector<TQorgEventItem*> ChangingPages;
  // Of the events whose page can change: those whose pages look at each switch and variable
  // (keyed by SwitchKey and VariableKey), those whose pages look at the inventory, the party or
  // the timers (which look again at every refresh), and those without a page after the last
  // refresh (which look again too, so that what a page-less event is given stays as it was).
  std::unordered_map<int64_t, std::vector<TQorgEventItem*>> Dependants;
  std::vector<TQorgEventItem*> AlwaysDue;
  std::vector<TQorgEventItem*> Pageless;
  // Where the lists due are merged: a bit for each changing event by its place, and the events
  // whose bits were set, in list order.
  std::vector<uint64_t> DueMarks;
  std::vector<TQorgEventItem*> Due;
  // The page-less events as the refresh under way finds them.
  std::vector<TQorgEventItem*> StillPageless;
  // The events let go while their scripts ran.
  std::vector<std::unique_ptr<TCatalogItem>> RetiredEvents;
  // Whether every changing event has looked for its page since the index was made, and the
  // store changes counted at the last refresh.
  bool PagesFresh = false;
  uint64_t RefreshedAtChange = 0;
  uint64_t PageLooks = 0;
  // The revision of the list the index was made for; none yet.
  uint64_t IndexedRevision = ~uint64_t{0};
};
