// The live events of the loaded map: each shows, moves and starts by the highest page whose
// conditions hold.
#pragma once

#include "data/Catalog.h"
#include "data/QD_Event.h"
#include "state/QGD_Character.h"
#include "state/QGD_Scripter.h"

#include <cstdint>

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

  TQorEventItem* EventRecord = nullptr;
  TQorEventPageItem* Page = nullptr;
  uint8_t Starting;
  int32_t CustomRouteIndex;
  uint8_t StartedByKey;
  TQorgRegularScripter Runner;

private:
  bool ConditionHolds(const TQorEventCondition& c) const;
  // The highest page whose condition holds.
  TQorEventPageItem* FindPage() const;
  int32_t Pause() const;
};

class TQorgEvent : public TCatalogOf<TQorgEventItem> {
public:
  TQorgEventItem* GetByIndex(int index) const;
  TQorgEventItem* GetByID(int32_t id) const;
  void RefreshPages();
  // The saved list counts only when the map file is unchanged since the save: the player
  // character, read first, holds the edit counter it was saved with.
  void LoadFromStream(TMemoryStream& stream) override;
};
