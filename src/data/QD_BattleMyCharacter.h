// Battler animation sets of the database: for a hero in side view, 32 poses (each a strip of
// a "BattleCharSet" image or a battle animation) and 32 weapon graphics (strips of a
// "BattleWeapon" image).
#pragma once

#include "data/Catalog.h"

// The named poses, by list position.
enum TBattlePose {
  bpIdleStance = 0,
  bpRightHand = 1,
  bpLeftHand = 2,
  bpSkill = 3,
  bpDead = 4,
  bpDamage = 5,
  bpBadStatus = 6,
  bpDefend = 7,
  bpWalkingLeft = 8,
  bpWalkingRight = 9,
  bpVictory = 10,
  bpItem = 11,
};

inline constexpr int BattlerPoseCount = 32;
inline constexpr int BattlerWeaponCount = 32;

class TQorBattleMyCharacterItem : public TCatalogItem {
public:
  explicit TQorBattleMyCharacterItem(int32_t id) : TCatalogItem(id) {
    TQorBattleMyCharacterItem::Clear();
  }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  std::string FileName;   // folder "BattleCharSet"
  int32_t Row;            // the strip of 48-pixel cells at y = 48 * Row
  int32_t ShowsAnimation; // non-zero: battle animation AnimationID instead of the strip
  int32_t AnimationID;
};

class TQorBattleMyCharacter : public TCatalogOf<TQorBattleMyCharacterItem> {
public:
  // By list position 0..31.
  TQorBattleMyCharacterItem* GetByIndex(int index) const;
};

class TQorCBAWeaponItem : public TCatalogItem {
public:
  explicit TQorCBAWeaponItem(int32_t id) : TCatalogItem(id) { TQorCBAWeaponItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  std::string FileName; // folder "BattleWeapon"
  int32_t Row;          // the strip of 64-pixel cells at y = 64 * Row
};

class TQorCBAWeapon : public TCatalogOf<TQorCBAWeaponItem> {
public:
  // By list position.
  TQorCBAWeaponItem* GetByIndex(int index) const;
};

class TQorAnimation2Item : public TCatalogItem {
public:
  explicit TQorAnimation2Item(int32_t id) : TCatalogItem(id) { TQorAnimation2Item::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // FramePeriod 20, 32 poses with the first twelve named, 32 weapon entries.
  void Clear() override;

  // The strike poses' frame period; a stored value below 1 counts as 1.
  int32_t GetFramePeriod() const { return FramePeriod < 1 ? 1 : FramePeriod; }

  int32_t FramePeriod;
  TQorBattleMyCharacter Poses;
  TQorCBAWeapon Weapons;
};

class TQorAnimation2 : public TCatalogOf<TQorAnimation2Item> {
public:
  TQorAnimation2Item* GetByID(int32_t id) const;
  TQorAnimation2Item* GetByIndex(int index) const;
};
