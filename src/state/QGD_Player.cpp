/*
 * Keeps the heroes' changeable state on top of the database: level, experience, skills, equipment,
 * job, looks and battle commands. A hero starts from its database record in Clear, and a save
 * record is then read over that. DescribeField moves the lists through byte buffers, and
 * TakeReadArrays turns them back once the whole record is in. Stats are computed on demand from a
 * curve (the job's, or the hero's own), modifiers and equipment, so a change of level, job or
 * modifier has to be followed by a cut of HP and SP. Job changes reuse the experience and level
 * functions, and the order of their steps matters.
 */
#include "state/QGD_Player.h"

#include "data/DataBaseObj.h"
#include "data/ErrorMessage.h"
#include "graphics/GameWindows.h"
#include "platform/SysUtils.h"
#include "state/QGD_PartyInfo.h"
#include "state/QGD_Screen.h"

#include <algorithm>
#include <cassert>
#include <cmath>

// The name passed here is the same as the variable's.
TLink<TQorgPlayer> QorgPlayer("QorgPlayer");

namespace {

// Low byte first and unsigned, so the result lies in 0 to 65535: bytes 44 and 1 give 300.
int32_t Get16(const uint8_t* p) {
  return p[0] | (p[1] << 8);
}

// Keeps the low 16 bits; 300 is stored as 44, 1.
void Put16(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// ConditionMode counts on armour alone; for a weapon the answer is false whatever the mode.
bool InflictsConditions(const TQorItemItem& item) {
  return item.IsArmor() && item.ConditionMode == 1;
}

void AddMessage(const std::string& line) {
  QorMessagePool->Add(line);
}

} // namespace

// The base constructor stores the ID first, because Clear looks the hero up by it. The qualified
// call names this class's Clear, as virtual dispatch would inside a constructor.
TQorgPlayerItem::TQorgPlayerItem(int32_t id) : TQorgUnitItem(id) {
  TQorgPlayerItem::Clear();
}

const TQorPlayerItem& TQorgPlayerItem::Hero() const {
  return *DBPlayer->GetByID(ID);
}

// Null means that the hero's own curve applies. That is the case for -1 (job not changed) and also
// for 0, which GetJobID still reports as the job.
const TQorJobItem* TQorgPlayerItem::CurveJob() const {
  return JobOverride > 0 ? DBJob->GetByID(JobOverride) : nullptr;
}

int32_t TQorgPlayerItem::GetCurve(int kind, int32_t level) const {
  const TQorJobItem* job = CurveJob();
  return job != nullptr ? job->GetStatAtLevel(kind, level) : Hero().GetStatAtLevel(kind, level);
}

int32_t TQorgPlayerItem::GetJobID() const {
  return JobOverride != -1 ? JobOverride : Hero().JobID;
}

// The save record

void TQorgPlayerItem::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  // Passed where other fields give their default: a value that no ordinary level, experience or HP
  // takes.
  constexpr int32_t always = INT32_MIN;
  switch (chunkId) {
  case 1:
    d.InitString(&Name, false, "Name");
    break;
  case 2:
    d.InitString(&Title, false, "Title");
    break;
  case 11:
    d.InitString(&SpriteName, true, "SpriteName");
    break;
  case 12:
    d.InitInteger(&SpriteIndex, 0, "SpriteIndex");
    break;
  case 13:
    d.InitInteger(&SpriteTransparency, 0, "SpriteTransparency");
    break;
  case 21:
    d.InitString(&FaceName, true, "FaceName");
    break;
  case 22:
    d.InitInteger(&FaceIndex, 0, "FaceIndex");
    break;
  case 31:
    d.InitInteger(&Level, always, "Level");
    break;
  case 32:
    d.InitInteger(&Exp, always, "Exp");
    break;
  case 33:
    d.InitInteger(&MaxHPModifier, always, "MaxHPModifier");
    break;
  case 34:
    d.InitInteger(&MaxSPModifier, always, "MaxSPModifier");
    break;
  case 41:
    d.InitInteger(&AttackModifier, 0, "AttackModifier");
    break;
  case 42:
    d.InitInteger(&DefenseModifier, 0, "DefenseModifier");
    break;
  case 43:
    d.InitInteger(&SpiritModifier, 0, "SpiritModifier");
    break;
  case 44:
    d.InitInteger(&AgilityModifier, 0, "AgilityModifier");
    break;
  case 51:
    // The count is refreshed for writing only. When reading, the field receives the stored count,
    // and TakeReadArrays uses it later.
    if (!reading) SkillCountField = GetSkillCount();
    d.InitInteger(&SkillCountField, always, "SkillCount");
    break;
  case 52:
    // Remembers that the record held this block; without it TakeReadArrays leaves the skills from
    // Clear alone.
    ReadSkills |= reading;
    if (!reading) {
      SkillBytes.assign(Skills.size() * 2, 0);
      for (size_t i = 0; i < Skills.size(); ++i) Put16(&SkillBytes[i * 2], Skills[i]);
    }
    d.InitData(&SkillBytes, static_cast<int32_t>(SkillBytes.size()), "Skills");
    break;
  case 61:
    // A block of the wrong size is skipped: it keeps the equipment an earlier block gave, or
    // the cleared one.
    if (!reading || !ReadEquipment)
      for (int s = 0; s < EquipSlotCount; ++s) Put16(&EquipmentBytes[s * 2], Equipment[s]);
    // Set after the test above, so that only the first block read fills the buffer from Equipment;
    // a second one in the same record starts from what the first gave.
    ReadEquipment |= reading;
    d.InitData(vkBytes, EquipmentBytes.data(), EquipmentBytes.size(), "Equipment");
    break;
  case 71:
    d.InitInteger(&HP, always, "HP");
    break;
  case 72:
    d.InitInteger(&SP, always, "SP");
    break;
  case 80:
    // Four bytes per command, low byte first, so that the -1 of an unused entry survives as four
    // bytes of 255. The buffer is filled beforehand for the same reason as the equipment's.
    if (!reading || !ReadCommands)
      for (size_t p = 0; p < BattleCommands.size(); ++p)
        for (int b = 0; b < 4; ++b)
          CommandBytes[p * 4 + b] = static_cast<uint8_t>(BattleCommands[p] >> (8 * b));
    ReadCommands |= reading;
    d.InitData(vkBytes, CommandBytes.data(), CommandBytes.size(), "BattleCommands");
    break;
  case 81:
    // Either of the two condition blocks marks the conditions as read. The list then takes the
    // smaller of the count and the data's length, so one block without the other gives an empty
    // list.
    ReadConditions |= reading;
    if (!reading) ConditionCountField = static_cast<int32_t>(ConditionTurns.size());
    d.InitInteger(&ConditionCountField, 0, "ConditionCount");
    break;
  case 82:
    ReadConditions |= reading;
    if (!reading) {
      ConditionBytes.assign(ConditionTurns.size() * 2, 0);
      for (size_t i = 0; i < ConditionTurns.size(); ++i)
        Put16(&ConditionBytes[i * 2], ConditionTurns[i]);
    }
    d.InitData(&ConditionBytes, static_cast<int32_t>(ConditionBytes.size()), "ConditionTurns");
    break;
  case 83:
    d.InitBoolean(&CustomCommands, 0, "CustomCommands");
    break;
  case 90:
    d.InitInteger(&JobOverride, -1, "JobOverride");
    break;
  case 91:
    d.InitInteger(&Row, 0, "Row");
    break;
  case 92:
    d.InitBoolean(&TwoWeapons, 0, "TwoWeapons");
    break;
  case 93:
    d.InitBoolean(&EquipmentFixed, 0, "EquipmentFixed");
    break;
  case 94:
    d.InitBoolean(&AutoBattle, 0, "AutoBattle");
    break;
  case 95:
    d.InitBoolean(&StrongDefense, 0, "StrongDefense");
    break;
  case 96:
    d.InitInteger(&BattleSetOverride, 0, "BattleSetOverride");
    break;
  default:
    break;
  }
}

void TQorgPlayerItem::LoadFromStream(TMemoryStream& stream) {
  // Fills the buffers and the Read flags through DescribeField. Decoding waits until the end
  // because an array's count and its data are separate blocks.
  TQorgUnitItem::LoadFromStream(stream);
  TakeReadArrays();
}

void TQorgPlayerItem::TakeReadArrays() {
  // Clear has run first; the arrays the record holds replace its values.
  if (ReadSkills) {
    Skills.clear();
    // Takes no more entries than the bytes can supply: a count of 5 with 6 bytes gives 3 skills. A
    // negative count gives none, and an odd last byte is ignored.
    const size_t n =
        std::min(static_cast<size_t>(std::max(SkillCountField, 0)), SkillBytes.size() / 2);
    for (size_t i = 0; i < n; ++i) Skills.push_back(Get16(&SkillBytes[i * 2]));
  }
  if (ReadEquipment)
    for (int s = 0; s < EquipSlotCount; ++s) Equipment[s] = Get16(&EquipmentBytes[s * 2]);
  if (ReadCommands)
    for (size_t p = 0; p < BattleCommands.size(); ++p) {
      // Built unsigned, since the top byte reaches the sign bit; four bytes of 255 come back as
      // -1.
      uint32_t v = 0;
      for (int b = 0; b < 4; ++b) v |= static_cast<uint32_t>(CommandBytes[p * 4 + b]) << (8 * b);
      BattleCommands[p] = static_cast<int32_t>(v);
    }
  if (ReadConditions) {
    // Bounded by count and data in the same way as the skills.
    const size_t n =
        std::min(static_cast<size_t>(std::max(ConditionCountField, 0)), ConditionBytes.size() / 2);
    ConditionTurns.assign(n, 0);
    for (size_t i = 0; i < n; ++i)
      ConditionTurns[i] = static_cast<uint16_t>(Get16(&ConditionBytes[i * 2]));
  }
}

void TQorgPlayerItem::Clear() {
  TQorgUnitItem::Clear();
  // What a record read after this does not give keeps the values set below.
  SkillCountField = ConditionCountField = 0;
  SkillBytes.clear();
  ConditionBytes.clear();
  // Stale flags would make TakeReadArrays overwrite the new values with buffers that this record
  // did not fill.
  ReadSkills = ReadEquipment = ReadCommands = ReadConditions = false;
  // DatabaseText is a marker, not a name to show: GetName and GetTitle answer with the database's
  // text while it is there.
  Name = DatabaseText;
  Title = DatabaseText;
  SpriteName.clear();
  FaceName.clear();
  SpriteIndex = SpriteTransparency = FaceIndex = 0;
  MaxHPModifier = MaxSPModifier = AttackModifier = DefenseModifier = SpiritModifier =
      AgilityModifier = 0;
  Skills.clear();
  SkillsBeforeChange.clear();
  BattleSetOverride = 0;
  CustomCommands = 0;
  BattleCommands.fill(-1);
  Equipment.fill(0);
  Gauge = 0;
  ClassChanged = false;
  ItemListIDs.clear();
  ItemListCounts.clear();
  CurrentHand = 0;
  StripFrame = StrikesDone = StrikesApplied = 0;
  ProjectileFrames = 20;
  ProjectileX.fill(0);
  ProjectileY.fill(0);
  TrailX.fill(0);
  TrailY.fill(0);
  MovementKind = AfterimageKind = StrikeCount = 0;
  Ranged = 0;
  ProjectileArc = ProjectileTarget = ProjectileSpeed = 0;
  PoseAnimationID = PoseAnimationCounter = 0;
  PoseAnimationPose = 0;
  LastCommandID = ComboCommandID = 0;
  ComboCount = 1;
  AutomaticThisBattle = 0;
  TotalStrikes = 0;
  GraphicsLoaded = 0;
  // FindItem allows for an ID without a database hero. Such an item keeps the neutral values above
  // and gets no starting level, skills or equipment.
  const TQorPlayerItem* hero = DBPlayer->FindItem(ID);
  if (hero == nullptr) return;
  // The level comes first, since experience, HP, SP and the skills learnt below all depend on it.
  Level = hero->InitialLevel;
  Exp = ExpForLevel(Level);
  HP = hero->GetStatAtLevel(skMaxHP, Level);
  SP = hero->GetStatAtLevel(skMaxSP, Level);
  // Must be set before the equipment: FitsSlot reads it to decide whether the second hand takes a
  // weapon or a shield.
  TwoWeapons = hero->TwoWeapons;
  EquipmentFixed = hero->EquipmentFixed;
  AutoBattle = hero->AutoBattle;
  StrongDefense = hero->StrongDefense;
  for (int i = 0; i < hero->Learning.GetCount(); ++i) {
    const TQorPlayerLearningItem* entry = hero->Learning.GetItem(i);
    // The hero starts with the skills of all levels up to the initial one; LearnSkill sorts them
    // and drops repeats.
    if (entry->Level <= Level) LearnSkill(entry->SkillID);
  }
  Equipment.fill(0);
  std::array<int32_t, EquipSlotCount> initial;
  for (int s = 0; s < EquipSlotCount; ++s) initial[s] = hero->GetInitialEquipment(s);
  // A two-handed weapon in either hand leaves no room for the second hand's item, so that one is
  // dropped.
  if (initial[0] != 0 && initial[1] != 0 &&
      (DBItem->GetByID(initial[0])->IsTwoHandedWeapon() ||
       DBItem->GetByID(initial[1])->IsTwoHandedWeapon()))
    initial[1] = 0;
  for (int s = 0; s < EquipSlotCount; ++s) {
    // An item this hero may not wear leaves its slot empty. The slots are written directly, so the
    // party's inventory does not change.
    if (initial[s] == 0 || !CanEquip(s, initial[s])) continue;
    Equipment[s] = initial[s];
    AddInflictedConditions(*DBItem->GetByID(initial[s]));
  }
}

// Names and looks

std::string TQorgPlayerItem::GetName() const {
  return Name == DatabaseText ? Hero().Name : Name;
}

// A name equal to the database's is stored as the marker, so the hero goes on following the
// database text.
void TQorgPlayerItem::SetName(const std::string& name) {
  Name = name == Hero().Name ? DatabaseText : name;
}

std::string TQorgPlayerItem::GetTitle() const {
  return Title == DatabaseText ? Hero().Title : Title;
}

void TQorgPlayerItem::SetTitle(const std::string& title) {
  Title = title == Hero().Title ? DatabaseText : title;
}

std::string TQorgPlayerItem::GetSpriteName() const {
  return SpriteName.empty() ? Hero().SpriteName : SpriteName;
}

// The index belongs to the sprite name. Without a name of its own the hero uses the database's
// index, whatever SpriteIndex holds.
int32_t TQorgPlayerItem::GetSpriteIndex() const {
  return SpriteName.empty() ? Hero().SpriteIndex : SpriteIndex;
}

int32_t TQorgPlayerItem::GetSpriteTransparency() const {
  if (!SpriteName.empty()) return SpriteTransparency;
  // The database has a yes/no flag; it becomes the same 3 or 0 that SetSprite stores.
  return Hero().SpriteTransparent != 0 ? 3 : 0;
}

void TQorgPlayerItem::SetSprite(const std::string& name, int32_t index, bool transparent) {
  const TQorPlayerItem& hero = Hero();
  // All three must match before the override is dropped. The same file with another index is still
  // an override.
  if (name == hero.SpriteName && index == hero.SpriteIndex &&
      transparent == (hero.SpriteTransparent != 0)) {
    SpriteName.clear();
    SpriteIndex = SpriteTransparency = 0;
    return;
  }
  SpriteName = name;
  SpriteIndex = index;
  SpriteTransparency = transparent ? 3 : 0;
}

std::string TQorgPlayerItem::GetFaceName() const {
  return FaceName.empty() ? Hero().FaceName : FaceName;
}

int32_t TQorgPlayerItem::GetFaceIndex() const {
  return FaceName.empty() ? Hero().FaceIndex : FaceIndex;
}

void TQorgPlayerItem::SetFace(const std::string& name, int32_t index) {
  const TQorPlayerItem& hero = Hero();
  // Name and index are compared together, as one face file can serve several heroes through its
  // index.
  if (name == hero.FaceName && index == hero.FaceIndex) {
    FaceName.clear();
    FaceIndex = 0;
    return;
  }
  FaceName = name;
  FaceIndex = index;
}

// 0 stands for no override.
int32_t TQorgPlayerItem::GetBattleGraphicSet() const {
  return BattleSetOverride != 0 ? BattleSetOverride : Hero().BattleSet;
}

// Level

int32_t TQorgPlayerItem::ExpForLevel(int32_t level) const {
  // Level 1 and anything below need no experience; LoseLevels relies on this when it asks for a
  // level below 1.
  if (level < 2) return 0;
  const TQorJobItem* job = CurveJob();
  const TQorPlayerItem& hero = Hero();
  const double base = job != nullptr ? job->ExpBase : hero.ExpBase;
  const double inflation = job != nullptr ? job->ExpInflation : hero.ExpInflation;
  const double correction = job != nullptr ? job->ExpCorrection : hero.ExpCorrection;
  double sum = 0;
  double v = 0;
  // Total experience for the level: (level - 1) * (base + correction), plus inflation times 1 + 2
  // + ... + (level - 1). With base 30, inflation 30 and correction 0, level 3 gives 60 + 30 + 60 =
  // 150. Only the inflation sum grows from round to round; the value after the last round is the
  // result.
  for (int32_t e = 2; e <= level; ++e) {
    sum += (e - 1) * inflation;
    v = std::trunc((level - 1) * base + sum + (level - 1) * correction);
    // MaxExp + 1 marks a level that cannot be reached, since Exp is held at MaxExp or below.
    // Leaving here also keeps a huge sum out of the cast to int32_t.
    if (v > MaxExp) return MaxExp + 1;
  }
  return static_cast<int32_t>(v);
}

int32_t TQorgPlayerItem::GetMaxLevel() const {
  // Searches downwards for the highest level whose experience fits within MaxExp, so a steep curve
  // can end below the hero's MaxLevel. The result is at least 1.
  for (int32_t level = Hero().MaxLevel; level >= 1; --level)
    if (ExpForLevel(level) <= MaxExp) return level;
  return 1;
}

// Stats

const TQorItemItem* TQorgPlayerItem::EquippedItem(int slot) const {
  return Equipment[slot] != 0 ? DBItem->GetByID(Equipment[slot]) : nullptr;
}

// The member pointer picks which bonus of each item is added. Curve 40, modifier 5, a weapon with
// 12 and armour with 3 give 60; the clamp comes after the sum, so a negative bonus can offset a
// positive one.
int32_t TQorgPlayerItem::BaseStat(int kind, int32_t modifier, int32_t TQorItemItem::*bonus,
                                  int32_t high) const {
  int32_t v = GetCurve(kind, Level) + modifier;
  for (int s = 0; s < EquipSlotCount; ++s)
    if (const TQorItemItem* item = EquippedItem(s)) v += item->*bonus;
  return Clamp(v, 1, high);
}

// Equipment adds nothing to the maxima. HP has a minimum of 1, while a hero may have no SP at all.
int32_t TQorgPlayerItem::GetMaxHP() const {
  return Clamp(GetCurve(skMaxHP, Level) + MaxHPModifier, 1, 9999);
}

int32_t TQorgPlayerItem::GetMaxSP() const {
  return Clamp(GetCurve(skMaxSP, Level) + MaxSPModifier, 0, 999);
}

int32_t TQorgPlayerItem::GetBaseAttack() const {
  return BaseStat(skAttack, AttackModifier, &TQorItemItem::AttackBonus, 999);
}

int32_t TQorgPlayerItem::GetBaseDefense() const {
  return BaseStat(skDefense, DefenseModifier, &TQorItemItem::DefenseBonus, 999);
}

int32_t TQorgPlayerItem::GetBaseSpirit() const {
  return BaseStat(skSpirit, SpiritModifier, &TQorItemItem::SpiritBonus, 999);
}

int32_t TQorgPlayerItem::GetBaseAgility() const {
  return BaseStat(skAgility, AgilityModifier, &TQorItemItem::AgilityBonus, 999);
}

// The armour's bonus and the striking hand's weapon only.
int32_t TQorgPlayerItem::HandStat(int kind, int32_t battleBonus, int32_t modifier,
                                  int32_t TQorItemItem::*bonus) const {
  // Not clamped here; each caller applies its own range.
  int32_t v = GetCurve(kind, Level) + battleBonus + modifier;
  for (int s = 0; s < EquipSlotCount; ++s) {
    const TQorItemItem* item = EquippedItem(s);
    if (item == nullptr) continue;
    // CurrentHand is a slot number, 0 or 1. With weapons of +20 and +15 in the two hands and
    // CurrentHand 1, only the 15 counts; a shield in the second hand counts for either value.
    if (s >= esArmor || item->IsArmor() || (s == CurrentHand && item->IsWeapon()))
      v += item->*bonus;
  }
  return v;
}

int32_t TQorgPlayerItem::GetHandAttack() const {
  int32_t v = HandStat(skAttack, AttackBonus, AttackModifier, &TQorItemItem::AttackBonus);
  // Conditions of the same kind do not add up: two that halve still halve once. One that halves
  // and one that doubles cancel out.
  bool halves = false;
  bool doubles = false;
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id) {
    // Condition id sits at index id - 1, and 0 turns means that the hero does not have it.
    if (ConditionTurns[id - 1] == 0) continue;
    const TQorStatusItem& c = *DBStatus->GetByID(id);
    if (c.AffectsAttack == 0) continue;
    halves |= c.StatEffect == 0;
    doubles |= c.StatEffect == 1;
  }
  if (halves && !doubles)
    v /= 2;
  else if (doubles && !halves)
    v *= 2;
  // The upper limit is 9999, not the 999 of the base stat, which leaves room for doubling.
  return Clamp(v, 1, 9999);
}

int32_t TQorgPlayerItem::GetHandAgility() const {
  return Clamp(HandStat(skAgility, AgilityBonus, AgilityModifier, &TQorItemItem::AgilityBonus), 1,
               999);
}

int32_t TQorgPlayerItem::GetAttributeRank(int32_t attribute) const {
  const TQorJobItem* job = CurveJob();
  int32_t rank =
      job != nullptr ? job->GetAttributeRank(attribute) : Hero().GetAttributeRank(attribute);
  for (int s = 0; s < EquipSlotCount; ++s) {
    const TQorItemItem* item = EquippedItem(s);
    // Worn pieces raise the rank by one step in total; the loop stops at the first that protects.
    // Weapons do not count here. A rank already at 4 stays there.
    if (item != nullptr && !item->IsWeapon() && item->GetAttributeFlag(attribute) != 0) {
      ++rank;
      break;
    }
  }
  return Clamp(rank, 0, 4);
}

int32_t TQorgPlayerItem::GetConditionRank(int32_t condition) const {
  // Condition numbers start at 1, so others get the default rank without a lookup.
  if (condition <= 0) return DefaultRank;
  const TQorJobItem* job = CurveJob();
  return job != nullptr ? job->GetConditionRank(condition) : Hero().GetConditionRank(condition);
}

int32_t TQorgPlayerItem::GetStatTotal() const {
  return GetAttack() + GetDefense() + GetSpirit() + GetAgility();
}

// Skills

int32_t TQorgPlayerItem::GetSkill(int index) const {
  return index >= 0 && index < GetSkillCount() ? Skills[index] : 0;
}

// Keeps the list ascending and without repeats. The binary search needs the list to be in order
// already, so code that fills Skills in another way has to keep it sorted.
void TQorgPlayerItem::LearnSkill(int32_t skill) {
  auto at = std::lower_bound(Skills.begin(), Skills.end(), skill);
  if (at == Skills.end() || *at != skill) Skills.insert(at, skill);
}

void TQorgPlayerItem::ForgetSkill(int32_t skill) {
  Skills.erase(std::remove(Skills.begin(), Skills.end(), skill), Skills.end());
}

bool TQorgPlayerItem::HasSkill(int32_t skill) const {
  return std::find(Skills.begin(), Skills.end(), skill) != Skills.end();
}

// Equipment

int32_t TQorgPlayerItem::GetEquipment(int slot) const {
  return slot >= 0 && slot < EquipSlotCount ? Equipment[slot] : 0;
}

bool TQorgPlayerItem::FitsSlot(int slot, const TQorItemItem& item) const {
  switch (slot) {
  case esWeapon:
    return item.Kind == ikWeapon;
  case esShield:
    // The second hand takes a weapon or a shield, not both kinds: which one depends on TwoWeapons.
    return item.Kind == (TwoWeapons != 0 ? ikWeapon : ikShield);
  default:
    // The item kinds follow the order of the slots, one higher: slot 2 takes kind 3. Reordering
    // either enum breaks this.
    return item.Kind == slot + 1;
  }
}

bool TQorgPlayerItem::CanEquip(int slot, int32_t item) const {
  assert(slot >= 0 && slot < EquipSlotCount);
  // 0 means taking the item off and fits every slot. The range test below must come before the
  // lookup by ID.
  if (item == 0) return true;
  if (item < 0 || item > DBItem->GetCount()) return false;
  const TQorItemItem& it = *DBItem->GetByID(item);
  return MayUse(it) && FitsSlot(slot, it);
}

// Asking for item 0 tells whether some slot is empty.
bool TQorgPlayerItem::IsEquipped(int32_t item) const {
  return std::find(Equipment.begin(), Equipment.end(), item) != Equipment.end();
}

namespace {

// Reports a conflict, not just a two-handed weapon: one held with the other hand empty gives
// false.
bool EitherTwoHanded(const std::array<int32_t, EquipSlotCount>& e) {
  return e[0] != 0 && e[1] != 0 &&
         (DBItem->GetByID(e[0])->IsTwoHandedWeapon() || DBItem->GetByID(e[1])->IsTwoHandedWeapon());
}

} // namespace

// Writes the slot without checks, inventory changes or conditions; Equip does all of these. On a
// conflict the item just set stays and the other hand is cleared.
void TQorgPlayerItem::SetEquipment(int slot, int32_t item) {
  assert(slot >= 0 && slot < EquipSlotCount);
  Equipment[slot] = item;
  if (slot <= esShield && EitherTwoHanded(Equipment)) Equipment[1 - slot] = 0;
}

void TQorgPlayerItem::AddInflictedConditions(const TQorItemItem& item) {
  if (!InflictsConditions(item)) return;
  for (int i = 0; i < DBStatus->GetCount(); ++i) {
    const TQorStatusItem* c = DBStatus->GetItem(i);
    // Outside battle only conditions with Persistence 1 are added; in battle all that the armour
    // inflicts.
    if (item.GetConditionFlag(c->ID) != 0 && (c->Persistence == 1 || IsInBattle()))
      AddCondition(c->ID);
  }
}

void TQorgPlayerItem::Equip(int slot, int32_t item) {
  if (slot < 0 || slot >= EquipSlotCount) return;
  // Putting on what is already worn changes nothing, so neither the inventory nor the conditions
  // are touched.
  if (CanEquip(slot, item) && item != Equipment[slot]) {
    if (slot <= esShield && Equipment[1 - slot] != 0) {
      const TQorItemItem& other = *DBItem->GetByID(Equipment[1 - slot]);
      // A cursed two-handed weapon in the other hand would have to come off to make room, so the
      // change is refused before any item has moved.
      if (other.IsTwoHandedWeapon() && other.Cursed != 0) return;
    }
    const int32_t old = Equipment[slot];
    // A swap keeps the number of items: the old one returns to the party and the new one leaves
    // it.
    if (old != 0) QorgPartyInfo->AddItems(old, 1);
    if (item != 0) QorgPartyInfo->RemoveItems(item, 1);
    Equipment[slot] = item;
    if (old != 0) {
      // The old armour's conditions go before the new one's are added. In the other order, a
      // condition that both inflict would be lost.
      const TQorItemItem& o = *DBItem->GetByID(old);
      if (InflictsConditions(o))
        for (int i = 0; i < DBStatus->GetCount(); ++i) {
          const int32_t c = DBStatus->GetItem(i)->ID;
          if (o.GetConditionFlag(c) != 0) RemoveCondition(c);
        }
    }
    if (item != 0) AddInflictedConditions(*DBItem->GetByID(item));
  }
  // Resolves a conflict in favour of the newer item. With a two-handed sword in slot 0, a shield
  // put into slot 1 stays and slot 0 is emptied.
  if (slot <= esShield && EitherTwoHanded(Equipment)) Unequip(1 - slot);
}

int TQorgPlayerItem::CountEquippable(int slot) const {
  const TQorgPartyInfo& party = *QorgPartyInfo;
  // Starts at 1 for the choice of wearing nothing.
  int n = 1;
  for (int i = 0; i < party.InventoryCount; ++i) {
    const TQorItemItem& item = *DBItem->GetByID(party.GetItemId(i));
    if (MayUse(item) && FitsSlot(slot, item)) ++n;
  }
  return n;
}

int32_t TQorgPlayerItem::GetEquippable(int slot, int k) const {
  const TQorgPartyInfo& party = *QorgPartyInfo;
  for (int i = 0; i < party.InventoryCount; ++i) {
    const int32_t id = party.GetItemId(i);
    const TQorItemItem& item = *DBItem->GetByID(id);
    // k falls only when an item fits, because the test stops earlier otherwise. With three fitting
    // items CountEquippable gives 4: k of 0 to 2 finds them, and 3 runs past the end and gives 0,
    // the empty choice.
    if (MayUse(item) && FitsSlot(slot, item) && k-- == 0) return id;
  }
  return 0;
}

bool TQorgPlayerItem::IsConditionHeldByEquipment(int32_t condition) const {
  // Starts after the weapon slot. A second weapon in the shield slot is passed over by
  // InflictsConditions.
  for (int s = esShield; s <= esAccessory; ++s) {
    const TQorItemItem* item = EquippedItem(s);
    if (item != nullptr && InflictsConditions(*item) && item->GetConditionFlag(condition) != 0)
      return true;
  }
  return false;
}

void TQorgPlayerItem::ApplyArmourConditions() {
  // Adds every condition the worn armour inflicts, without the test for Persistence or battle that
  // AddInflictedConditions makes.
  for (int s = esShield; s <= esAccessory; ++s) {
    const TQorItemItem* item = EquippedItem(s);
    if (item == nullptr || !InflictsConditions(*item)) continue;
    for (int i = 0; i < DBStatus->GetCount(); ++i) {
      const int32_t c = DBStatus->GetItem(i)->ID;
      if (item->GetConditionFlag(c) != 0) AddCondition(c);
    }
  }
  RefreshIdlePose();
}

void TQorgPlayerItem::AfterRecoverAll() {
  ApplyArmourConditions();
}

// Usable items

void TQorgPlayerItem::BuildItemList() {
  // Builds two parallel arrays, IDs ascending and a count for each; an insertion must hit the same
  // index in both.
  ItemListIDs.clear();
  ItemListCounts.clear();
  auto add = [this](int32_t id, int32_t count) {
    auto at = std::lower_bound(ItemListIDs.begin(), ItemListIDs.end(), id);
    const auto i = at - ItemListIDs.begin();
    if (at == ItemListIDs.end() || *at != id) {
      ItemListIDs.insert(at, id);
      ItemListCounts.insert(ItemListCounts.begin() + i, 0);
    }
    // A new entry starts at 0 and is raised here, so new and known items take the same path. The
    // limit of 99 also keeps the sum within uint8_t.
    ItemListCounts[i] = static_cast<uint8_t>(std::min(ItemListCounts[i] + count, 99));
  };
  const TQorgPartyInfo& party = *QorgPartyInfo;
  for (int i = 0; i < party.InventoryCount; ++i)
    add(party.GetItemId(i), std::max(party.GetItemCount(i), 0));
  // A worn item that can be used is added to those in the bag: 2 carried and 1 worn are listed as
  // 3.
  for (int s = 0; s < EquipSlotCount; ++s) {
    const TQorItemItem* item = EquippedItem(s);
    if (item != nullptr && item->UsableWhenEquipped != 0) add(item->ID, 1);
  }
}

int32_t TQorgPlayerItem::GetListedItem(int i) const {
  return i >= 0 && i < GetListedItemCount() ? ItemListIDs[i] : 0;
}

int32_t TQorgPlayerItem::GetListedItemCount(int i) const {
  return i >= 0 && i < GetListedItemCount() ? ItemListCounts[i] : 0;
}

bool TQorgPlayerItem::CanUseItem(int32_t item) {
  if (item == 0) return false;
  const TQorItemItem& it = *DBItem->GetByID(item);
  // Medicine skips the hero's own restriction; the party's check applies to every kind.
  if (it.Kind != ikMedicine && !MayUse(it)) return false;
  return QorgPartyInfo->CanUseItem(item);
}

// Battle commands

int32_t TQorgPlayerItem::GetBattleCommand(int position) const {
  // Only positions 0 to 5 can be asked for, though BattleCommands stores a seventh entry.
  if (position > 5 || position < 0) return -1;
  return CustomCommands != 0 ? BattleCommands[position] : Hero().GetBattleCommand(position);
}

void TQorgPlayerItem::SetBattleCommand(int position, int32_t id) {
  // Writes the hero's own list, which GetBattleCommand reads only while CustomCommands is set.
  if (position >= 0 && position < 6) BattleCommands[position] = id;
}

// The roster

TQorgPlayer::TQorgPlayer() {
  ResetHeroes();
}

void TQorgPlayer::ResetHeroes() {
  const int n = DBPlayer->GetCount();
  // Creates the missing heroes first; the second loop then resets those that existed before as
  // well.
  for (int32_t id = 1; id <= n; ++id) GetOrCreate(id);
  for (int i = 0; i < n && i < GetCount(); ++i) GetItem(i)->Clear();
}

void TQorgPlayer::LoadFromStream(TMemoryStream& stream) {
  TCatalog::LoadFromStream(stream);
  const int n = DBPlayer->GetCount();
  // A save with fewer heroes than the database is filled up with heroes in their starting state;
  // those it holds are kept.
  for (int32_t id = 1; id <= n; ++id)
    if (FindItem(id) == nullptr) GetOrCreate(id);
}

TQorgPlayerItem* TQorgPlayer::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SHeroNotFound);
}

TQorgPlayerItem* TQorgPlayer::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SHeroNotFound);
}

// Progression

void TQorgPlayerItem::CutToMaxima() {
  // Lowers values above the maximum and does not heal when a maximum rises.
  HP = std::min(HP, GetMaxHP());
  SP = std::min(SP, GetMaxSP());
}

// Learns the curve owner's entries with above < level <= upTo (and level 1 when asked).
void TQorgPlayerItem::LearnOwnerSkills(int32_t above, int32_t upTo, bool showMessages) {
  const TQorJobItem* job = CurveJob();
  // GainExp asks for levels above the old one, which leaves out level 1. After a job change the
  // new job's level 1 skills are still unlearnt, so they are let in: above 1 and upTo 5 then
  // learns levels 1 to 5.
  const bool levelOne = job != nullptr && ClassChanged;
  auto learn = [&](int32_t level, int32_t skill) {
    if (!((above < level && level <= upTo) || (levelOne && level == 1))) return;
    LearnSkill(skill);
    if (showMessages) AddMessage(DBSkill->GetByID(skill)->Name + DBVocabulary->GetTerm(37));
  };
  if (job != nullptr)
    for (int i = 0; i < job->Learning.GetCount(); ++i)
      learn(job->Learning.GetItem(i)->Level, job->Learning.GetItem(i)->SkillID);
  else
    for (int i = 0; i < Hero().Learning.GetCount(); ++i)
      learn(Hero().Learning.GetItem(i)->Level, Hero().Learning.GetItem(i)->SkillID);
}

void TQorgPlayerItem::GainExp(int32_t n, bool showMessages) {
  // Added in 64 bits, so a large n cannot overflow before the limits apply.
  Exp = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Exp} + n, 0, MaxExp));
  const int32_t old = Level;
  // Raises the level alone; LoseExp is the one that lowers it. The limit is worked out once, as it
  // does not depend on the current level.
  const int32_t maxLevel = GetMaxLevel();
  while (Exp >= ExpForLevel(Level + 1) && Level < maxLevel) ++Level;
  // A job change counts even when no level is gained, so that a hero at level 1 still learns the
  // new job's first skills.
  if (Level > old || ClassChanged) {
    if (showMessages)
      AddMessage(GetName() + "  " + DBVocabulary->GetTerm(123) + "\001" + std::to_string(Level) +
                 "\001" + DBVocabulary->GetTerm(36));
    LearnOwnerSkills(old, Level, showMessages);
    if (showMessages) AddMessage("");
  }
  CutToMaxima();
}

void TQorgPlayerItem::LoseExp(int32_t n) {
  // Levels drop until the experience covers them, but not below 1. Skills learnt on the way up are
  // kept.
  Exp = static_cast<int32_t>(std::clamp<int64_t>(int64_t{Exp} - n, 0, MaxExp));
  while (Level > 1 && Exp < ExpForLevel(Level)) --Level;
  CutToMaxima();
}

void TQorgPlayerItem::GainLevels(int32_t n, bool showMessages) {
  // Turned into experience, so the hero lands exactly on the new level's threshold: at 20 points,
  // with 150 needed, 130 are added. Past the last reachable level the limits in GainExp take over.
  GainExp(ExpForLevel(Level + n) - Exp, showMessages);
}

void TQorgPlayerItem::LoseLevels(int32_t n) {
  // Experience beyond the lower level's threshold is lost too. A target below level 2 means 0
  // experience.
  LoseExp(Exp - ExpForLevel(Level - n));
}

// Gives the field itself so that callers can change it; null for a kind without a modifier.
int32_t* TQorgPlayerItem::Modifier(int kind) {
  switch (kind) {
  case skMaxHP:
    return &MaxHPModifier;
  case skMaxSP:
    return &MaxSPModifier;
  case skAttack:
    return &AttackModifier;
  case skDefense:
    return &DefenseModifier;
  case skSpirit:
    return &SpiritModifier;
  case skAgility:
    return &AgilityModifier;
  default:
    return nullptr;
  }
}

void TQorgPlayerItem::ChangeStatModifier(int kind, int32_t d) {
  // An unknown kind changes nothing. The sum is made in 64 bits and limited before it is stored.
  if (int32_t* m = Modifier(kind)) *m = ClampedModifier(kind, int64_t{*m} + d);
  CutToMaxima();
}

int32_t TQorgPlayerItem::ClampedModifier(int kind, int64_t value) {
  const int32_t limit = kind == skMaxHP ? 9999 : 999;
  return static_cast<int32_t>(std::clamp<int64_t>(value, -limit, limit));
}

// A job of 0 or below gives back the hero's own settings. A resetLevel other than 0 leaves the
// hero at level 1. skillMode 0 keeps the old skills, 1 takes the new job's and 2 joins both.
// statMode 0 keeps the stats, 1 halves them, 2 gives those of level 1, 3 those of the current
// level, and other values leave the modifiers alone.
void TQorgPlayerItem::ChangeJob(int32_t job, int32_t resetLevel, int32_t skillMode,
                                int32_t statMode, bool showMessages) {
  const TQorJobItem* record = job > 0 ? DBJob->GetByID(job) : nullptr;
  // Everything old is saved before JobOverride changes, because the getters follow the new curve
  // from then on.
  const int32_t oldLevel = Level;
  const int32_t oldHP = HP;
  const int32_t oldSP = SP;
  const std::array<int32_t, StatKindCount> oldStats = {GetMaxHP(),   GetMaxSP(),  GetAttack(),
                                                       GetDefense(), GetSpirit(), GetAgility()};
  SkillsBeforeChange = Skills;

  // Compared with the override, not with GetJobID: giving a hero without an override the number of
  // its database job counts as a change.
  ClassChanged = JobOverride != job;
  JobOverride = job;
  const TQorPlayerItem& hero = Hero();
  TwoWeapons = record != nullptr ? record->TwoWeapons : hero.TwoWeapons;
  EquipmentFixed = record != nullptr ? record->EquipmentFixed : hero.EquipmentFixed;
  AutoBattle = record != nullptr ? record->AutoBattle : hero.AutoBattle;
  StrongDefense = record != nullptr ? record->StrongDefense : hero.StrongDefense;
  BattleSetOverride = record != nullptr ? record->BattleSet : hero.BattleSet;
  for (int p = 0; p < 7; ++p)
    BattleCommands[p] = record != nullptr ? record->GetBattleCommand(p) : hero.GetBattleCommand(p);
  // Makes GetBattleCommand use the list just copied.
  CustomCommands = 1;

  if (ClassChanged) {
    for (int s = 0; s < EquipSlotCount; ++s) Unequip(s);
    Skills.clear();
  }
  // Drops a hero of up to level 99 to level 1 with 0 experience, so the levels can be gained again
  // on the new curve. From level 20, the 19 levels below lead back to 20.
  LoseLevels(98);
  const bool learn = skillMode > 0 && ClassChanged;
  if (resetLevel == 0)
    GainLevels(oldLevel - 1, showMessages && learn);
  else if (learn)
    LearnOwnerSkills(0, 1, showMessages);

  // GainLevels learns skills in every mode, so mode 0 has to put the saved list back afterwards.
  if (skillMode == 0)
    Skills = SkillsBeforeChange;
  else if (skillMode == 2)
    for (int32_t s : SkillsBeforeChange) LearnSkill(s);

  auto current = [this](int kind) {
    switch (kind) {
    case skMaxHP:
      return GetMaxHP();
    case skMaxSP:
      return GetMaxSP();
    case skAttack:
      return GetAttack();
    case skDefense:
      return GetDefense();
    case skSpirit:
      return GetSpirit();
    default:
      return GetAgility();
    }
  };
  if (statMode == 0 || statMode == 1) {
    // The current stat already contains the modifier, so the missing difference is added to it.
    // With old attack 80, current 65 and modifier 5, mode 0 gives 20 and mode 1, aiming at 40,
    // gives -20. The kinds must number the stats in the order of oldStats.
    for (int kind = 0; kind < StatKindCount; ++kind) {
      const int32_t goal = statMode == 0 ? oldStats[kind] : oldStats[kind] / 2;
      *Modifier(kind) = ClampedModifier(kind, int64_t{*Modifier(kind)} + goal - current(kind));
    }
  } else if (statMode == 2 || statMode == 3) {
    for (int kind = 0; kind < StatKindCount; ++kind) {
      *Modifier(kind) = 0;
      // Cancels the growth since level 1: a curve of 30 at level 1 and 100 now gives -70. In mode
      // 3 the modifier stays 0.
      if (statMode == 2)
        *Modifier(kind) = ClampedModifier(kind, GetCurve(kind, 1) - GetCurve(kind, Level));
    }
  }
  // A dead hero stays dead.
  HP = GetConditionTurns(DeathCondition) > 0 ? 0 : Clamp(oldHP, 1, GetMaxHP());
  // The saved value is used because the drop to level 1 may have cut SP.
  SP = Clamp(oldSP, 0, GetMaxSP());
  // Left set, it would make the next GainExp announce a level and teach level 1 skills again.
  ClassChanged = false;
}

void TQorgPlayerItem::ChangeBattleCommand(int32_t command, bool add) {
  if (command > DBBattle->Commands.GetCount()) return;
  // The first change copies the hero's list, so the other commands stay when the own list takes
  // over.
  if (CustomCommands == 0) {
    for (int p = 0; p < 7; ++p) BattleCommands[p] = Hero().GetBattleCommand(p);
    CustomCommands = 1;
  }
  if (add) {
    // Fills the first entry below 1 and puts a 0 behind it: adding 5 to 1, 2, 0, -1, -1, -1 gives
    // 1, 2, 5, 0, -1, -1. A command already found on the way, or six filled entries, changes
    // nothing.
    for (int p = 0; p < 6; ++p) {
      if (BattleCommands[p] == command) return;
      if (BattleCommands[p] < 1) {
        BattleCommands[p] = command;
        if (p + 1 < 6) BattleCommands[p + 1] = 0;
        return;
      }
    }
  } else if (command > 0) {
    // Closes the gap by moving later entries forward: taking 2 from 1, 2, 5, 0, -1, -1 gives 1, 5,
    // 0, -1, -1, -1. A command that is not there leaves the list as it is.
    auto at = std::find(BattleCommands.begin(), BattleCommands.begin() + 6, command);
    for (auto p = at - BattleCommands.begin(); at != BattleCommands.begin() + 6 && p < 6; ++p)
      BattleCommands[p] = p < 5 ? BattleCommands[p + 1] : -1;
  } else {
    // Removing a command of 0 or below empties the six positions, with 0 in the first. The seventh
    // entry is kept.
    std::fill(BattleCommands.begin(), BattleCommands.begin() + 6, -1);
    BattleCommands[0] = 0;
  }
}

void TQorgPlayerItem::ApplyStepEffects(int32_t stepCount) {
  bool flash = false;
  for (int32_t id = 1; id <= static_cast<int32_t>(ConditionTurns.size()); ++id) {
    if (ConditionTurns[id - 1] == 0) continue;
    const TQorStatusItem& c = *DBStatus->GetByID(id);
    // The test for a positive interval also prevents a division by zero. With an interval of 4,
    // step 12 has an effect and step 13 none.
    if (c.HPStepInterval > 0 && stepCount % c.HPStepInterval == 0) {
      if (c.HPEffectMode == 1)
        GainHP(c.HPPerStepInterval);
      else if (c.HPEffectMode == 0) {
        LoseHP(c.HPPerStepInterval, false);
        flash = true;
      }
    }
    // HP and SP have separate intervals and modes, so one condition can restore one and drain the
    // other on the same step.
    if (c.SPStepInterval > 0 && stepCount % c.SPStepInterval == 0) {
      if (c.SPEffectMode == 1)
        GainSP(c.SPPerStepInterval);
      else if (c.SPEffectMode == 0) {
        LoseSP(c.SPPerStepInterval);
        flash = true;
      }
    }
  }
  // One flash for the step, however many conditions drained the hero; restoring does not cause
  // one.
  if (flash) QorgScreen->StartFlash(31, 10, 10, 20, 6, 0);
}
