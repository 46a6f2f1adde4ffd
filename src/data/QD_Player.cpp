/*
 * Stores the hero records of the database and maps their fields to numbered chunks. DescribeField
 * handles the hero's own ids and passes the rest to THeroClassTraits, and Clear likewise resets
 * both parts. Stat curves, battle commands and initial equipment stay as packed little-endian
 * bytes that are described to the chunks as they are, while their accessors do the packing and
 * range checks. Saving trims the rank arrays by the database's counts before writing, so those
 * counts have to be in place by then.
 */
#include "data/QD_Player.h"

#include "data/ErrorMessage.h"

namespace {

size_t CurveOffset(int kind, int level) {
  // Levels start at 1 and take two bytes each. Max SP at level 1 is at (1 * 99 + 0) * 2 = 198, and
  // agility at level 99 is at 1186, the last pair of the 1188 bytes. Callers check the ranges
  // first.
  return (static_cast<size_t>(kind) * MaxStatLevel + static_cast<size_t>(level - 1)) * 2;
}

} // namespace

// ---- TStatCurves

void TStatCurves::Clear() {
  for (int kind = 0; kind < StatKindCount; ++kind)
    for (int level = 1; level <= MaxStatLevel; ++level) Set(kind, level, kind == skMaxSP ? 0 : 1);
}

int32_t TStatCurves::Get(int kind, int level) const {
  // Without the level check, level 100 of one kind would read level 1 of the next.
  if (kind < 0 || kind >= StatKindCount || level < 1 || level > MaxStatLevel) return 0;
  size_t at = CurveOffset(kind, level);
  return Bytes[at] | (Bytes[at + 1] << 8);
}

void TStatCurves::Set(int kind, int level, int32_t value) {
  if (kind < 0 || kind >= StatKindCount || level < 1 || level > MaxStatLevel) return;
  size_t at = CurveOffset(kind, level);
  // Only the low 16 bits are kept: 70000 comes back as 4464 and -1 as 65535.
  Bytes[at] = static_cast<uint8_t>(value);
  Bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// ---- THeroClassTraits

void THeroClassTraits::ClearTraits() {
  // The flags and experience values match the defaults in DescribeTraits; change the two together.
  TwoWeapons = EquipmentFixed = AutoBattle = StrongDefense = 0;
  StatCurves.Clear();
  ExpBase = 300;
  ExpInflation = 300;
  ExpCorrection = 0;
  ConditionRanks.Clear();
  AttributeRanks.Clear();
  BattleCommands.Fill({-1, -1, -1, -1, -1, -1, -1});
}

void THeroClassTraits::DescribeTraits(int chunkId, TCatalogVarData& d) {
  switch (chunkId) {
  case 21:
    d.InitBoolean(&TwoWeapons, 0, "TwoWeapons");
    break;
  case 22:
    d.InitBoolean(&EquipmentFixed, 0, "EquipmentFixed");
    break;
  case 23:
    d.InitBoolean(&AutoBattle, 0, "AutoBattle");
    break;
  case 24:
    d.InitBoolean(&StrongDefense, 0, "StrongDefense");
    break;
  case 31:
    // The curves are described as one block of 1188 bytes with no default, so their starting
    // values come from ClearTraits.
    d.InitData(vkBytes, StatCurves.Bytes.data(), static_cast<int32_t>(StatCurves.Bytes.size()),
               "StatCurves");
    break;
  case 41:
    d.InitInteger(&ExpBase, 300, "ExpBase");
    break;
  case 42:
    d.InitInteger(&ExpInflation, 300, "ExpInflation");
    break;
  case 43:
    d.InitInteger(&ExpCorrection, 0, "ExpCorrection");
    break;
  case 71:
    ConditionRanks.DescribeCount(d, "ConditionRankCount");
    break;
  case 72:
    ConditionRanks.DescribeBytes(d, "ConditionRanks");
    break;
  case 73:
    AttributeRanks.DescribeCount(d, "AttributeRankCount");
    break;
  case 74:
    AttributeRanks.DescribeBytes(d, "AttributeRanks");
    break;
  case 80:
    d.InitData(vkBytes, BattleCommands.Bytes.data(), 28, "BattleCommands");
    break;
  }
}

void THeroClassTraits::TrimRanks() {
  ConditionRanks.Trim(DefaultRank, DataBaseConditionCount());
  AttributeRanks.Trim(DefaultRank, DataBaseAttributeCount());
}

// ---- TBattleCommands

void TBattleCommands::Fill(const std::array<int32_t, 7>& ids) {
  // Each id is split low byte first, so 1 becomes 1, 0, 0, 0. Going through unsigned makes -1 a
  // plain bit pattern, four bytes of 255.
  for (size_t i = 0; i < ids.size(); ++i)
    for (size_t b = 0; b < 4; ++b)
      Bytes[i * 4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(ids[i]) >> (8 * b));
}

int32_t TBattleCommands::Get(int position) const {
  // The seventh id, position 6, is part of the described block but reads as -1 here.
  if (position < 0 || position > 5) return -1;
  uint32_t value = 0;
  for (size_t b = 0; b < 4; ++b)
    value |= static_cast<uint32_t>(Bytes[static_cast<size_t>(position) * 4 + b]) << (8 * b);
  // Casting back to signed turns four bytes of 255 into -1 again.
  return static_cast<int32_t>(value);
}

// ---- TLearnedSkillItem

void TLearnedSkillItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  if (chunkId == 1)
    d.InitInteger(&Level, 1, "Level");
  else if (chunkId == 2)
    d.InitInteger(&SkillID, 1, "SkillID");
}

void TLearnedSkillItem::Clear() {
  TCatalogItem::Clear();
  Level = 1;
  SkillID = 1;
}

// ---- TQorPlayerItem

void TQorPlayerItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitString(&Title, true, "Title");
    break;
  case 3:
    d.InitString(&SpriteName, true, "SpriteName");
    break;
  case 4:
    d.InitInteger(&SpriteIndex, 0, "SpriteIndex");
    break;
  case 5:
    d.InitBoolean(&SpriteTransparent, 0, "SpriteTransparent");
    break;
  case 7:
    d.InitInteger(&InitialLevel, 1, "InitialLevel");
    break;
  case 8:
    d.InitInteger(&MaxLevel, 99, "MaxLevel");
    break;
  case 9:
    d.InitBoolean(&CriticalHits, 1, "CriticalHits");
    break;
  case 10:
    d.InitInteger(&CriticalRate, 30, "CriticalRate");
    break;
  case 15:
    d.InitString(&FaceName, true, "FaceName");
    break;
  case 16:
    d.InitInteger(&FaceIndex, 0, "FaceIndex");
    break;
  case 51:
    d.InitData(vkBytes, InitialEquipment.data(), 10, "InitialEquipment");
    break;
  case 56:
    d.InitInteger(&UnarmedAnimation, 1, "UnarmedAnimation");
    break;
  case 57:
    d.InitInteger(&JobID, 0, "JobID");
    break;
  case 58:
    d.InitInteger(&Chunk58, 0, nullptr);
    break;
  case 59:
    d.InitInteger(&BattleX, 220, "BattleX");
    break;
  case 60:
    d.InitInteger(&BattleY, 120, "BattleY");
    break;
  case 62:
    d.InitInteger(&BattleSet, 1, "BattleSet");
    break;
  case 63:
    d.InitData(&Learning, "Learning");
    break;
  case 64:
    d.InitInteger(&Chunk64, 0, nullptr);
    break;
  case 66:
    d.InitBoolean(&Chunk66, 0, nullptr);
    break;
  case 67:
    d.InitString(&Chunk67, true, nullptr);
    break;
  // The ids above must stay distinct from the trait ids, since a case here would hide the shared
  // field of the same number.
  default:
    DescribeTraits(chunkId, d);
  }
}

void TQorPlayerItem::Clear() {
  TCatalogItem::Clear();
  Title.clear();
  SpriteName.clear();
  SpriteIndex = 0;
  SpriteTransparent = 0;
  InitialLevel = 1;
  MaxLevel = 99;
  CriticalHits = 1;
  CriticalRate = 30;
  FaceName.clear();
  FaceIndex = 0;
  // The traits are a second base class outside TCatalogItem, so they need their own reset.
  ClearTraits();
  InitialEquipment.fill(0);
  UnarmedAnimation = 1;
  JobID = 0;
  Chunk58 = 0;
  BattleX = 220;
  BattleY = 120;
  BattleSet = 1;
  Learning.Clear();
  Chunk64 = 0;
  Chunk66 = 0;
  Chunk67.clear();
}

void TQorPlayerItem::SaveToStream(TMemoryStream& stream) {
  // Trimming comes before the write so that the rank counts and bytes go out already shortened.
  TrimRanks();
  WriteChunks(stream);
}

int32_t TQorPlayerItem::GetInitialEquipment(int slot) const {
  if (slot < 0 || slot > 4) return 0;
  size_t at = static_cast<size_t>(slot) * 2;
  // Slot 2 lies at bytes 4 and 5; the bytes 44 and 1 there give 44 + 256 = 300.
  return InitialEquipment[at] | (InitialEquipment[at + 1] << 8);
}

void TQorPlayerItem::SetInitialEquipment(int slot, int32_t id) {
  if (slot < 0 || slot > 4) return;
  size_t at = static_cast<size_t>(slot) * 2;
  // Ids are cut to 16 bits, so 65537 is stored as 1.
  InitialEquipment[at] = static_cast<uint8_t>(id);
  InitialEquipment[at + 1] = static_cast<uint8_t>(id >> 8);
}

TQorPlayerItem* TQorPlayer::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SHeroNotFound);
}
