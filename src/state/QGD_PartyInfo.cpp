/*
 * Keeps the party's shared state: the ordered members, an inventory in three parallel byte arrays,
 * the gold, two frame timers and the battle counters. Members are held as ids alone and resolved
 * through QorgPlayer when needed, so the hero table must exist before this object is built,
 * cleared or asked about a hero. A load passes through FitRead, which trims what was read before
 * it is put to use. From then on the inventory stays sorted by id with no empty entries, which the
 * binary search behind the lookups by item id relies on.
 */
#include "state/QGD_PartyInfo.h"

#include "data/DataBaseObj.h"
#include "data/RuntimeData.h"
#include "media/VistrelDraw.h"
#include "platform/SysUtils.h"
#include "state/QGD_Map.h"
#include "state/QGD_Party.h"
#include "state/QGD_Player.h"
#include "state/QGD_System.h"
#include "state/QGD_Teleport.h"

#include <algorithm>
#include <climits>

TLink<TQorgPartyInfo> QorgPartyInfo("QorgPartyInfo");

namespace {

constexpr int FaceSize = 48;
constexpr int EquipmentSlots = 5;

// Has no bounds check: the caller makes sure that both bytes of the entry exist. Bytes 44 and 1
// give 44 + 256 = 300, and the result lies in 0..65535.
int32_t Get16(const TByteBuffer& buffer, int index) {
  size_t at = static_cast<size_t>(index) * 2;
  return buffer[at] | (buffer[at + 1] << 8);
}

// Keeps only the low 16 bits, so 65537 would be stored as 1. AddMember and AddItems refuse such
// ids before they get here.
void Set16(TByteBuffer& buffer, int index, int32_t value) {
  size_t at = static_cast<size_t>(index) * 2;
  buffer[at] = static_cast<uint8_t>(value);
  buffer[at + 1] = static_cast<uint8_t>(value >> 8);
}

template <class T> void EraseAt(T& buffer, size_t at, size_t n) {
  buffer.erase(buffer.begin() + static_cast<std::ptrdiff_t>(at),
               buffer.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Takes 64 bits so that the caller's sum cannot overflow before it is limited. 999990 + 50 becomes
// 999999, and paying more than is held leaves 0.
int32_t ClampGold(int64_t gold) {
  return static_cast<int32_t>(std::clamp<int64_t>(gold, 0, MaxGold));
}

// Looks for anything the skill could change: one of the first two Affects flags or a non-zero byte
// among the held conditions. MayUseInMenu refuses a skill item whose skill has neither.
bool AffectsOutsideBattle(const TQorSkillItem& skill) {
  if (skill.Affects[0] != 0 || skill.Affects[1] != 0) return true;
  const int n = skill.Conditions.GetHeldCount();
  return std::any_of(skill.Conditions.Bytes.begin(), skill.Conditions.Bytes.begin() + n,
                     [](uint8_t b) { return b != 0; });
}

} // namespace

TQorgPartyInfo::TQorgPartyInfo() {
  for (TVistrelSheet& sheet : FaceSheets) {
    sheet.SetSize(FaceSize, FaceSize);
    sheet.Transparent = true;
  }
  // Runs after the sheets are set up, because Clear adds the starting members and each of them
  // loads a face into its sheet.
  TQorgPartyInfo::Clear();
}

// Each array's byte size is computed from its count at the moment of the call, two bytes per id
// and one per count or use: 3 members make 6 bytes. The chunk ids belong to the stored format, so
// renumbering one would make existing records miss their field.
void TQorgPartyInfo::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitInteger(&MemberCount, INT_MAX, "MemberCount");
    break;
  case 2:
    d.InitData(&MemberIds, MemberCount * 2, "MemberIds");
    break;
  case 11:
    d.InitInteger(&InventoryCount, INT_MAX, "InventoryCount");
    break;
  case 12:
    d.InitData(&InventoryIds, InventoryCount * 2, "InventoryIds");
    break;
  case 13:
    d.InitData(&InventoryCounts, InventoryCount, "InventoryCounts");
    break;
  case 14:
    d.InitData(&InventoryUses, InventoryCount, "InventoryUses");
    break;
  case 21:
    d.InitInteger(&Gold, 0, "Gold");
    break;
  case 23:
    d.InitInteger(&Timer1Frames, 0, "Timer1Frames");
    break;
  case 24:
    d.InitBoolean(&Timer1Running, 0, "Timer1Running");
    break;
  case 25:
    d.InitBoolean(&Timer1Visible, 0, "Timer1Visible");
    break;
  case 26:
    d.InitBoolean(&Timer1InBattle, 0, "Timer1InBattle");
    break;
  case 27:
    d.InitInteger(&Timer2Frames, 0, "Timer2Frames");
    break;
  case 28:
    d.InitBoolean(&Timer2Running, 0, "Timer2Running");
    break;
  case 29:
    d.InitBoolean(&Timer2Visible, 0, "Timer2Visible");
    break;
  case 30:
    d.InitBoolean(&Timer2InBattle, 0, "Timer2InBattle");
    break;
  case 32:
    d.InitInteger(&BattleCount, 0, "BattleCount");
    break;
  case 33:
    d.InitInteger(&DefeatCount, 0, "DefeatCount");
    break;
  case 34:
    d.InitInteger(&EscapeCount, 0, "EscapeCount");
    break;
  case 35:
    d.InitInteger(&VictoryCount, 0, "VictoryCount");
    break;
  case 41:
    d.InitInteger(&TurnCount, 0, "TurnCount");
    break;
  case 42:
    d.InitInteger(&StepCount, 0, "StepCount");
    break;
  }
}

// The lists are emptied before the starting members join, because AddMember appends at MemberCount
// and refuses a hero who is already in.
void TQorgPartyInfo::Clear() {
  MemberCount = 0;
  MemberIds.clear();
  InventoryCount = 0;
  InventoryIds.clear();
  InventoryCounts.clear();
  InventoryUses.clear();
  Gold = 0;
  Timer1Frames = Timer2Frames = 0;
  Timer1Running = Timer1Visible = Timer1InBattle = 0;
  Timer2Running = Timer2Visible = Timer2InBattle = 0;
  BattleCount = VictoryCount = DefeatCount = EscapeCount = 0;
  TurnCount = StepCount = 0;
  const int32_t heroCount = QorgPlayer->GetCount();
  // Limited both by the stated count and by the ids really held, two bytes each: a count of 4 with
  // 6 bytes gives 3.
  const int32_t starting =
      std::min<int64_t>(DBSystem->PartyCount, static_cast<int64_t>(DBSystem->Party.size() / 2));
  for (int i = 0; i < starting; ++i) {
    const int32_t id = DBSystem->GetInitialPartyMember(i);
    // An id outside the hero table is passed over, and the next valid one takes its place in the
    // order.
    if (id >= 1 && id <= heroCount) AddMember(id);
  }
}

void TQorgPartyInfo::LoadFromStream(TMemoryStream& stream) {
  try {
    TCatalogBaseItem::LoadFromStream(stream);
  } catch (...) {
    FitRead(); // a record cut short keeps what it read, within the party's limits
    throw;
  }
  FitRead();
  // Asks for all four slots, since LoadFace ignores those past MemberCount. The face name and
  // index come from the hero, so the heroes have to be loaded before the party.
  for (int i = 0; i < MaxPartyMembers; ++i) LoadFace(i);
  QorgParty->RefreshSprite();
}

// Counts and arrays are read as separate fields and may disagree, so each count is cut to what its
// arrays can back before an entry is read.
void TQorgPartyInfo::FitRead() {
  const int32_t heldMembers = static_cast<int32_t>(MemberIds.size() / 2);
  const int32_t members = std::clamp(MemberCount, 0, std::min(MaxPartyMembers, heldMembers));
  // The ids are moved out and the list is rebuilt one by one. IsMember then sees just those
  // already kept, which drops duplicates: 2, 5, 2 becomes 2, 5.
  TByteBuffer ids = std::move(MemberIds);
  MemberIds.clear();
  MemberCount = 0;
  for (int i = 0; i < members; ++i) {
    const int32_t id = Get16(ids, i);
    if (!IsMember(id)) SetMemberId(MemberCount++, id);
  }

  // The shortest of the three arrays decides, since an entry needs its id, count and uses
  // together.
  const size_t held = std::min({InventoryIds.size() / 2, InventoryCounts.size(),
                                InventoryUses.size(), static_cast<size_t>(INT_MAX)});
  const int32_t entries = std::clamp(InventoryCount, 0, static_cast<int32_t>(held));
  // Only entries in ascending id order that hold a piece are kept.
  int kept = 0;
  // Starting at 0 also rejects an entry with id 0.
  int32_t lastId = 0;
  for (int i = 0; i < entries; ++i) {
    const int32_t id = Get16(InventoryIds, i);
    const uint8_t count = InventoryCounts[static_cast<size_t>(i)];
    // A skipped entry leaves lastId alone. Ids 3, 7, 5, 9 with counts 1, 0, 2, 4 keep 3, 5 and 9:
    // the 7 is empty, so the 5 is still compared with 3.
    if (id <= lastId || count == 0) continue;
    // Packing in place works because kept never passes i, so no unread entry is overwritten.
    Set16(InventoryIds, kept, id);
    InventoryCounts[static_cast<size_t>(kept)] = std::min<uint8_t>(count, MaxItemCount);
    InventoryUses[static_cast<size_t>(kept)] = InventoryUses[static_cast<size_t>(i)];
    lastId = id;
    ++kept;
  }
  InventoryCount = kept;
  InventoryIds.resize(static_cast<size_t>(kept) * 2);
  InventoryCounts.resize(static_cast<size_t>(kept));
  InventoryUses.resize(static_cast<size_t>(kept));

  Gold = ClampGold(Gold);
  Timer1Frames = std::clamp(Timer1Frames, 0, MaxTimerFrames);
  Timer2Frames = std::clamp(Timer2Frames, 0, MaxTimerFrames);
}

// ---- Members

int32_t TQorgPartyInfo::GetMemberId(int index) const {
  return index >= 0 && index < MemberCount ? Get16(MemberIds, index) : 0;
}

// Grows the buffer if needed but leaves MemberCount to the caller. AddMember and FitRead both pass
// MemberCount++ to append.
void TQorgPartyInfo::SetMemberId(int index, int32_t heroId) {
  MemberIds.resize(std::max(MemberIds.size(), static_cast<size_t>(index + 1) * 2));
  Set16(MemberIds, index, heroId);
}

TQorgPlayerItem* TQorgPartyInfo::GetMember(int index) const {
  if (index < 0 || index >= MemberCount) return nullptr;
  return QorgPlayer->GetByID(GetMemberId(index));
}

bool TQorgPartyInfo::IsMember(int32_t heroId) const {
  for (int i = 0; i < MemberCount; ++i)
    if (GetMemberId(i) == heroId) return true;
  return false;
}

// A full party, a hero who is already in and an id that does not fit 16 bits are ignored without
// an error.
void TQorgPartyInfo::AddMember(int32_t heroId) {
  if (MemberCount >= MaxPartyMembers || IsMember(heroId) || heroId <= 0 || heroId > 0xFFFF) return;
  // A hero that does not exist never joins.
  QorgPlayer->GetByID(heroId);
  SetMemberId(MemberCount++, heroId);
  // Must follow the increment above, because LoadFace ignores an index that is not below
  // MemberCount.
  LoadFace(MemberCount - 1);
}

void TQorgPartyInfo::RemoveMember(int32_t heroId) {
  for (int i = 0; i < MemberCount; ++i) {
    if (GetMemberId(i) != heroId) continue;
    EraseAt(MemberIds, static_cast<size_t>(i) * 2, 2);
    --MemberCount;
    // Everyone behind the leaver moves up a slot, so their faces are loaded again: removing index
    // 1 of 4 reloads slots 1 and 2.
    for (int j = i; j < MemberCount; ++j) LoadFace(j);
    return;
  }
}

void TQorgPartyInfo::LoadFace(int index) {
  if (index < 0 || index >= MemberCount) return;
  const TQorgPlayerItem* hero = GetMember(index);
  LoadFaceCell(GetFaceSheet(index), hero->GetFaceName(), hero->GetFaceIndex());
}

void TQorgPartyInfo::DrawFace(int index, int x, int y) {
  TVistrelBoard* board = GameDisplay->Board();
  if (board == nullptr) return;
  TVistrelSheet& sheet = GetFaceSheet(index);
  board->Draw(x, y, sheet, sheet.GetBoundsRect());
}

// ---- Inventory

// The ids ascend (a load keeps only entries in ascending order), so an item's place is found by
// halving: filling the inventory item by item costs no more than N log N.
int TQorgPartyInfo::FirstEntryFrom(int32_t itemId) const {
  // Entries before low are below the id, those from high on are not. With ids 3, 5, 9 and a search
  // for 6, the 5 moves low to 2, the 9 moves high to 2, and 2 is returned: the place where 6 would
  // be inserted.
  int low = 0, high = InventoryCount;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (Get16(InventoryIds, middle) < itemId)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

int TQorgPartyInfo::FindEntry(int32_t itemId) const {
  const int at = FirstEntryFrom(itemId);
  return at < InventoryCount && Get16(InventoryIds, at) == itemId ? at : -1;
}

int32_t TQorgPartyInfo::GetItemId(int index) const {
  return index >= 0 && index < InventoryCount ? Get16(InventoryIds, index) : 0;
}

int32_t TQorgPartyInfo::GetItemCount(int index) const {
  return index >= 0 && index < InventoryCount ? InventoryCounts[static_cast<size_t>(index)] : 0;
}

int32_t TQorgPartyInfo::GetItemUses(int index) const {
  return index >= 0 && index < InventoryCount ? InventoryUses[static_cast<size_t>(index)] : 0;
}

int32_t TQorgPartyInfo::GetOwnedCount(int32_t itemId) const {
  // A missing item gives index -1, which GetItemCount answers with 0.
  return GetItemCount(FindEntry(itemId));
}

// Reads the heroes' slots, not the inventory. A hero wearing the same item in two slots counts
// twice.
int32_t TQorgPartyInfo::GetEquippedCount(int32_t itemId) const {
  int32_t n = 0;
  for (int i = 0; i < MemberCount; ++i) {
    const TQorgPlayerItem* hero = GetMember(i);
    for (int slot = 0; slot < EquipmentSlots; ++slot)
      if (hero->GetEquipment(slot) == itemId) ++n;
  }
  return n;
}

bool TQorgPartyInfo::HasItem(int32_t itemId) const {
  return GetOwnedCount(itemId) > 0 || GetEquippedCount(itemId) > 0;
}

void TQorgPartyInfo::AddItems(int32_t itemId, int32_t n) {
  // Ids are stored in 16 bits; 0 is no item.
  if (itemId <= 0 || itemId > 0xFFFF || n <= 0) return;
  const int at = FirstEntryFrom(itemId);
  if (at < InventoryCount && Get16(InventoryIds, at) == itemId) {
    uint8_t& count = InventoryCounts[static_cast<size_t>(at)];
    // Pieces over the limit are dropped: 95 + 10 gives 99. The sum is made in 64 bits so that a
    // huge n cannot wrap.
    count = static_cast<uint8_t>(std::min<int64_t>(MaxItemCount, int64_t(count) + n));
    return;
  }
  const size_t pos = static_cast<size_t>(at);
  // Opens a two-byte gap for the id. The counts and uses below get one byte at the same entry,
  // which keeps the three arrays parallel.
  InventoryIds.insert(InventoryIds.begin() + static_cast<std::ptrdiff_t>(pos) * 2, 2, 0);
  Set16(InventoryIds, at, itemId);
  InventoryCounts.insert(InventoryCounts.begin() + static_cast<std::ptrdiff_t>(pos),
                         static_cast<uint8_t>(std::min(MaxItemCount, n)));
  InventoryUses.insert(InventoryUses.begin() + static_cast<std::ptrdiff_t>(pos), 0);
  ++InventoryCount;
}

// The index is not checked, so it must come from a successful search. All three arrays lose the
// same entry, or later items would take on each other's counts.
void TQorgPartyInfo::DeleteEntry(int index) {
  const size_t at = static_cast<size_t>(index);
  EraseAt(InventoryIds, at * 2, 2);
  EraseAt(InventoryCounts, at, 1);
  EraseAt(InventoryUses, at, 1);
  --InventoryCount;
}

void TQorgPartyInfo::RemoveItems(int32_t itemId, int32_t n) {
  const int at = FindEntry(itemId);
  if (n <= 0 || at < 0) return;
  uint8_t& count = InventoryCounts[static_cast<size_t>(at)];
  count = static_cast<uint8_t>(std::max<int64_t>(0, int64_t(count) - n));
  // Removing any piece forgets the uses already spent on the current one. It has to happen before
  // DeleteEntry, after which this index belongs to the next item.
  InventoryUses[static_cast<size_t>(at)] = 0;
  if (count == 0) DeleteEntry(at);
}

void TQorgPartyInfo::UseItem(int32_t itemId) {
  const TQorItemItem* item = DBItem->GetByID(itemId);
  // An item with 0 uses is never used up, nor is one that works while equipped.
  if (item->Uses == 0 || item->UsableWhenEquipped != 0) return;
  const int at = FindEntry(itemId);
  if (at < 0) return;
  uint8_t& uses = InventoryUses[static_cast<size_t>(at)];
  uses = static_cast<uint8_t>(uses + 1);
  // With 3 uses per piece, the first two raise the counter to 1 and 2. The third reaches 3 and
  // takes a piece, and RemoveItems sets the counter back to 0.
  if (uses >= item->Uses) RemoveItems(itemId, 1);
}

namespace {

// A teleport, an escape or a switch skill outside battle; false for any other kind.
bool MaySpecialSkillBeUsedNow(const TQorSkillItem& skill) {
  switch (skill.Kind) {
  case sknTeleport:
    return QorgTeleport->CanTeleportNow();
  case sknEscape:
    return QorgTeleport->CanEscapeNow();
  case sknSwitch:
    return skill.UsableOnMap != 0;
  default:
    return false;
  }
}

} // namespace

// An item usable while equipped is first judged by its skill. If that fails, it is still judged by
// its own kind below, so the first test can only allow, not refuse.
bool TQorgPartyInfo::MayUseInMenu(int32_t itemId) const {
  const TQorItemItem* item = DBItem->GetByID(itemId);
  if (item->UsableWhenEquipped != 0) {
    // Equipment that casts a teleport, an escape or a switch needs what the skill item needs:
    // the menu would otherwise open an empty destination list or jump to no escape point.
    const TQorSkillItem* skill = DBSkill->GetByID(item->SkillID);
    // Relies on the order of the scope values: the range from user to all allies leaves out the
    // scopes outside it.
    if (skill->Scope >= scpUser && skill->Scope <= scpAllAllies &&
        (skill->IsNormalSkill() || MaySpecialSkillBeUsedNow(*skill)))
      return true;
  }
  if (item->Kind == ikMedicine || item->Kind == ikBook || item->Kind == ikSeed) return true;
  if (item->Kind == ikSwitchItem) return item->SwitchOnMap != 0;
  if (item->Kind != ikSkillItem) return false;
  const TQorSkillItem* skill = DBSkill->GetByID(item->SkillID);
  if (!skill->IsNormalSkill()) return MaySpecialSkillBeUsedNow(*skill);
  if (skill->Scope < scpUser || !AffectsOutsideBattle(*skill)) return false;
  // One member who can act and may use the item is enough.
  for (int i = 0; i < MemberCount; ++i) {
    const TQorgPlayerItem* hero = GetMember(i);
    if (hero->CanAct() && hero->MayUse(*item)) return true;
  }
  return false;
}

bool TQorgPartyInfo::CanUseItem(int32_t itemId) const {
  if (itemId == 0) return false;
  // The menu and battle have separate rules, and in any other scene nothing can be used.
  if (QorgSystem->Scene == scMenu) return MayUseInMenu(itemId);
  if (QorgSystem->Scene != scBattle) return false;
  const TQorItemItem* item = DBItem->GetByID(itemId);
  if (item->UsableWhenEquipped != 0) return true;
  if (item->Kind == ikMedicine) return item->MapOnly == 0;
  if (item->Kind == ikSwitchItem) return item->SwitchInBattle != 0;
  if (item->Kind != ikSkillItem) return false;
  const TQorSkillItem* skill = DBSkill->GetByID(item->SkillID);
  // A teleport or escape skill is refused in battle, while a switch skill needs its own battle
  // flag.
  return skill->IsNormalSkill() || (skill->Kind == sknSwitch && skill->UsableInBattle != 0);
}

// ---- Money

void TQorgPartyInfo::AddGold(int32_t n) {
  Gold = ClampGold(int64_t(Gold) + n);
}

void TQorgPartyInfo::PayGold(int32_t n) {
  // Subtracting in 64 bits keeps even the lowest negative n from overflowing. A negative n adds
  // gold.
  Gold = ClampGold(int64_t(Gold) - n);
}

// ---- Timers

void TQorgPartyInfo::SetTimer(int timer, int32_t seconds) {
  // The extra 59 frames show the starting second for its full length: 10 seconds is 659 frames,
  // and 659 down to 600 all divide to 10. The limit of 359999 frames is 5999 seconds, or 99:59.
  const int32_t frames =
      static_cast<int32_t>(std::clamp<int64_t>(int64_t(seconds) * 60 + 59, 0, MaxTimerFrames));
  (timer == 0 ? Timer1Frames : Timer2Frames) = frames;
}

// Leaves the frames alone, as StopTimer does, so a stopped timer goes on from where it was.
void TQorgPartyInfo::StartTimer(int timer, bool visible, bool inBattle) {
  if (timer == 0) {
    Timer1Running = 1;
    Timer1Visible = visible;
    Timer1InBattle = inBattle;
  } else {
    Timer2Running = 1;
    Timer2Visible = visible;
    Timer2InBattle = inBattle;
  }
}

void TQorgPartyInfo::StopTimer(int timer) {
  if (timer == 0)
    Timer1Running = Timer1Visible = Timer1InBattle = 0;
  else
    Timer2Running = Timer2Visible = Timer2InBattle = 0;
}

void TQorgPartyInfo::UpdateTimers() {
  for (int timer = 0; timer < 2; ++timer) {
    int32_t& frames = timer == 0 ? Timer1Frames : Timer2Frames;
    if ((timer == 0 ? Timer1Running : Timer2Running) == 0 || frames <= 0) continue;
    --frames;
    // A timer is set to seconds x 60 + 59, so this is each change of the shown second.
    if (frames % 60 == 59) QorgMap->RefreshEvents();
    // Stops once the shown second is 0, with 59 frames left. A 1-second timer starts at 119 and
    // gets there after 60 updates, when the events are refreshed just before the timer stops.
    if (frames / 60 == 0) StopTimer(timer);
  }
}

// ---- Counters and averages

bool TQorgPartyInfo::IsTurnMatching(int32_t interval, int32_t start) const {
  if (interval == 0) return TurnCount == start;
  // With interval 3 and start 2, this matches turns 2, 5, 8 and so on.
  return TurnCount >= start && int64_t(TurnCount) % interval == int64_t(start) % interval;
}

// The division drops the fraction: 3, 4 and 6 average 4. An average of 0 and an empty party both
// give 1, so the result is never 0.
template <class F> int32_t TQorgPartyInfo::MemberAverage(F value) const {
  if (MemberCount == 0) return 1;
  int64_t sum = 0;
  for (int i = 0; i < MemberCount; ++i) sum += value(*GetMember(i));
  const int64_t average = sum / MemberCount;
  return average == 0 ? 1 : static_cast<int32_t>(average);
}

int32_t TQorgPartyInfo::GetAverageAgility() const {
  return MemberAverage([](const TQorgPlayerItem& h) { return h.GetAgility(); });
}

int32_t TQorgPartyInfo::GetAverageLevel() const {
  return MemberAverage([](const TQorgPlayerItem& h) { return h.GetLevel(); });
}

int32_t TQorgPartyInfo::GetFatigue() const {
  if (MemberCount == 0) return 0;
  int64_t hp = 0, maxHp = 0, sp = 0, maxSp = 0;
  for (int i = 0; i < MemberCount; ++i) {
    const TQorgPlayerItem* hero = GetMember(i);
    hp += hero->HP;
    maxHp += hero->GetMaxHP();
    sp += hero->SP;
    maxSp += hero->GetMaxSP();
  }
  // HP weighs two thirds and SP one third, summed over the party. HP 50/100 and SP 10/40 give (1 +
  // 0.25) * 100 / 3 = 41.7, cut to 41, so the fatigue is 59. The floor of 1 avoids dividing by
  // zero: a party without any SP has a fatigue of 34 even at full HP.
  const double f = (double(hp) / double(std::max<int64_t>(maxHp, 1)) * 2 +
                    double(sp) / double(std::max<int64_t>(maxSp, 1))) *
                   100 / 3;
  // HP or SP above their maximum would leave the percentage.
  return 100 - static_cast<int32_t>(std::clamp(f, 0.0, 100.0));
}
