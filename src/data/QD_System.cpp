/*
 * Describes the system record and the parts it is built from: music and sound references and the
 * test party entries. Runs of consecutive chunk ids index the music, sound and transition arrays
 * together with their name tables. The party and menu command lists are raw 16-bit buffers beside
 * a separate count, so reads go through Entry16, which checks both. Saving raises EditCounter
 * first, while Assign copies through a memory stream and avoids that step on the source.
 */
#include "data/QD_System.h"

#include <climits>

namespace {

// The file name a reference holds after Clear, in place of an empty string.
const char* const OffName = "(OFF)";

// Order follows chunks 31 to 38, as the index is the chunk id minus 31.
const char* const MusicNames[8] = {"TitleMusic", "BattleMusic", "VictoryMusic", "InnMusic",
                                   "BoatMusic",  "ShipMusic",   "AirshipMusic", "GameOverMusic"};

const char* const SoundNames[12] = {
    "CursorSound",      "DecisionSound", "CancelSound",          "BuzzerSound",
    "BattleStartSound", "EscapeSound",   "MonsterAttackSound",   "MonsterDamagedSound",
    "HeroDamagedSound", "EvasionSound",  "MonsterDefeatedSound", "ItemUseSound"};

const char* const TransitionNames[6] = {"TransitionMapErase",         "TransitionMapShow",
                                        "TransitionBattleStartErase", "TransitionBattleStartShow",
                                        "TransitionBattleEndErase",   "TransitionBattleEndShow"};

// An unsigned 16-bit little-endian entry of a buffer; 0 outside the count or the bytes held.
int32_t Entry16(const TByteBuffer& buffer, int32_t count, int index) {
  if (index < 0 || index >= count) return 0;
  size_t at = static_cast<size_t>(index) * 2;
  // The count and the buffer are separate fields and may disagree, so both bytes of the entry must
  // exist: with 3 bytes held and a count of 2, entry 1 needs bytes 2 and 3 and gives 0.
  if (at + 1 >= buffer.size()) return 0;
  return buffer[at] | (buffer[at + 1] << 8);
}

// The stated byte length of a buffer of count 16-bit entries.
int32_t Size16(int32_t count) {
  // Doubling is done only up to 1073741823, where the result 2147483646 still fits; a larger, zero
  // or negative count gives 0 instead of overflowing.
  return count > 0 && count <= INT32_MAX / 2 ? count * 2 : 0;
}

} // namespace

// ---- TQorAudioReference

void TQorAudioReference::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&FileName, false, "FileName");
    break;
  case 3:
    d.InitInteger(&Volume, 100, "Volume");
    break;
  case 4:
    d.InitInteger(&Tempo, 100, "Tempo");
    break;
  case 5:
    d.InitInteger(&Balance, 50, "Balance");
    break;
  }
}

void TQorAudioReference::Clear() {
  FileName = OffName;
  Volume = 100;
  Tempo = 100;
  Balance = 50;
}

// Copies just the four fields common to music and sound; FadeIn, which only music has, is copied
// by TQorMusic::Assign.
void TQorAudioReference::AssignReference(const TQorAudioReference& s) {
  FileName = s.FileName;
  Volume = s.Volume;
  Tempo = s.Tempo;
  Balance = s.Balance;
}

bool TQorAudioReference::SameReference(const TQorAudioReference& o) const {
  return FileName == o.FileName && Volume == o.Volume && Tempo == o.Tempo && Balance == o.Balance;
}

// ---- TQorMusic

void TQorMusic::DescribeField(int chunkId, TCatalogVarData& d, bool reading) {
  // Chunk 2 is the one id music adds; the base describes the rest.
  if (chunkId == 2)
    d.InitInteger(&FadeIn, 0, "FadeIn");
  else
    TQorAudioReference::DescribeField(chunkId, d, reading);
}

void TQorMusic::Clear() {
  TQorAudioReference::Clear();
  FadeIn = 0;
}

void TQorMusic::Assign(const TCatalogBaseItem& source) {
  // A source of another type fails the cast and leaves this object unchanged.
  if (auto* s = dynamic_cast<const TQorMusic*>(&source)) {
    AssignReference(*s);
    FadeIn = s->FadeIn;
  }
}

bool TQorMusic::IsEqual(const TQorMusic& other) const {
  return SameReference(other) && FadeIn == other.FadeIn;
}

// ---- TQorSound

void TQorSound::Assign(const TCatalogBaseItem& source) {
  if (auto* s = dynamic_cast<const TQorSound*>(&source)) AssignReference(*s);
}

// ---- TQorTestPlayerItem

void TQorTestPlayerItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  static const char* const EquipmentNames[5] = {"Equipment0", "Equipment1", "Equipment2",
                                                "Equipment3", "Equipment4"};
  switch (chunkId) {
  case 1:
    d.InitInteger(&HeroId, 1, "HeroId");
    break;
  case 2:
    d.InitInteger(&Level, 1, "Level");
    break;
  case 11:
  case 12:
  case 13:
  case 14:
  case 15:
    // Chunk 11 is slot 0, so chunk 13 describes slot 2.
    d.InitInteger(&Equipment[static_cast<size_t>(chunkId - 11)], 0, EquipmentNames[chunkId - 11]);
    break;
  }
}

void TQorTestPlayerItem::Clear() {
  TCatalogItem::Clear();
  HeroId = 1;
  Level = 1;
  Equipment.fill(0);
}

int32_t TQorTestPlayerItem::GetEquipment(int slot) const {
  return slot >= 0 && slot < 5 ? Equipment[static_cast<size_t>(slot)] : 0;
}

// ---- TQorSystem

void TQorSystem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  if (chunkId >= 31 && chunkId <= 38) {
    d.InitData(&Musics[static_cast<size_t>(chunkId - 31)], MusicNames[chunkId - 31]);
    return;
  }
  if (chunkId >= 41 && chunkId <= 52) {
    // Chunk 52 gives index 11, ItemUseSound, the last of the twelve.
    d.InitData(&Sounds[static_cast<size_t>(chunkId - 41)], SoundNames[chunkId - 41]);
    return;
  }
  if (chunkId >= 61 && chunkId <= 66) {
    // Each transition is a single byte with no default given here; Clear starts them at 0.
    d.InitData(vkBytes, &Transitions[static_cast<size_t>(chunkId - 61)], 1,
               TransitionNames[chunkId - 61]);
    return;
  }
  switch (chunkId) {
  case 10:
    d.InitInteger(&Chunk10, 2000, nullptr);
    break;
  case 11:
    d.InitString(&BoatName, true, "BoatName");
    break;
  case 12:
    d.InitString(&ShipName, true, "ShipName");
    break;
  case 13:
    d.InitString(&AirshipName, true, "AirshipName");
    break;
  case 14:
    d.InitInteger(&BoatIndex, 0, "BoatIndex");
    break;
  case 15:
    d.InitInteger(&ShipIndex, 0, "ShipIndex");
    break;
  case 16:
    d.InitInteger(&AirshipIndex, 0, "AirshipIndex");
    break;
  case 17:
    d.InitString(&TitleName, true, "TitleName");
    break;
  case 18:
    d.InitString(&GameOverName, true, "GameOverName");
    break;
  case 19:
    d.InitString(&SystemName, true, "SystemName");
    break;
  case 20:
    d.InitString(&System2Name, true, "System2Name");
    break;
  case 21:
    d.InitInteger(&PartyCount, 1, "PartyCount");
    break;
  case 22:
    // The size is worked out from PartyCount at the time of the call, so the value of chunk 21
    // must be in place before this one: 3 members give 6 bytes. Chunks 26 and 27 work the same
    // way.
    d.InitData(&Party, Size16(PartyCount), "Party");
    break;
  case 26:
    d.InitInteger(&MenuCommandCount, 1, "MenuCommandCount");
    break;
  case 27:
    d.InitData(&MenuCommands, Size16(MenuCommandCount), "MenuCommands");
    break;
  case 71:
    d.InitInteger(&WallpaperMode, 0, "WallpaperMode");
    break;
  case 72:
    d.InitInteger(&FontChoice, 0, "FontChoice");
    break;
  case 81:
    d.InitInteger(&Chunk81, 1, nullptr);
    break;
  case 82:
    d.InitData(vkBytes, &Chunk82, 1, nullptr);
    break;
  case 84:
    d.InitString(&BattleTestBackground, true, "BattleTestBackground");
    break;
  case 85:
    d.InitData(&TestParty, "TestParty");
    break;
  case 91:
    d.InitInteger(&EditCounter, 0, "EditCounter");
    break;
  case 94:
    d.InitInteger(&Chunk94, 1, nullptr);
    break;
  case 95:
    d.InitInteger(&Chunk95, 0, nullptr);
    break;
  case 96:
    d.InitInteger(&Chunk96, 0, nullptr);
    break;
  case 97:
    d.InitInteger(&UsabilityByClass, 0, "UsabilityByClass");
    break;
  case 98:
    d.InitInteger(&Chunk98, 0, nullptr);
    break;
  case 99:
    d.InitInteger(&FrameEnabled, 0, "FrameEnabled");
    break;
  case 100:
    d.InitString(&FrameName, true, "FrameName");
    break;
  case 101:
    d.InitBoolean(&MirrorAnimations, 0, "MirrorAnimations");
    break;
  }
}

// Sets the same values that DescribeField gives as defaults, and supplies the starting values of
// the raw-byte fields, such as Chunk82, which have no default there.
void TQorSystem::Clear() {
  Chunk10 = 2000;
  BoatName.clear();
  ShipName.clear();
  AirshipName.clear();
  BoatIndex = ShipIndex = AirshipIndex = 0;
  TitleName.clear();
  GameOverName.clear();
  SystemName.clear();
  System2Name.clear();
  PartyCount = 1;
  // Id 1 as a little-endian pair, matching the count of one.
  Party = {1, 0};
  // One command entry of unset value: the main menu then shows only its quit entry.
  MenuCommandCount = 1;
  MenuCommands = {0, 0};
  for (TQorMusic& music : Musics) music.Clear();
  for (TQorSound& sound : Sounds) sound.Clear();
  Transitions.fill(0);
  WallpaperMode = 0;
  FontChoice = 0;
  Chunk81 = 1;
  Chunk82 = 1;
  BattleTestBackground.clear();
  TestParty.Clear();
  EditCounter = 0;
  Chunk94 = 1;
  Chunk95 = Chunk96 = 0;
  UsabilityByClass = 0;
  Chunk98 = 0;
  FrameEnabled = 0;
  FrameName.clear();
  MirrorAnimations = 0;
}

void TQorSystem::Assign(const TCatalogBaseItem& source) {
  TMemoryStream copy;
  // The qualified call skips TQorSystem::SaveToStream, so copying does not raise the source's
  // EditCounter. The cast is needed because saving is not a const method.
  const_cast<TCatalogBaseItem&>(source).TCatalogBaseItem::SaveToStream(copy);
  // Writing leaves the position at the end, so it is moved back for the load.
  copy.SetPosition(0);
  LoadFromStream(copy);
}

void TQorSystem::SaveToStream(TMemoryStream& stream) {
  // The counter rises before the write, so a record holding 4 is saved with 5. Unsigned addition
  // lets it wrap at the 32-bit limit, where signed overflow would be undefined.
  EditCounter = static_cast<int32_t>(static_cast<uint32_t>(EditCounter) + 1);
  TCatalogBaseItem::SaveToStream(stream);
}

int32_t TQorSystem::GetInitialPartyMember(int index) const {
  return Entry16(Party, PartyCount, index);
}

int32_t TQorSystem::GetMenuCommand(int index) const {
  return Entry16(MenuCommands, MenuCommandCount, index);
}
