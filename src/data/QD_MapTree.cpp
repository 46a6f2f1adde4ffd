/*
 * Loads, saves and searches a tree of maps whose nodes name their parent by id. The item types
 * list their fields by chunk id in DescribeField, and a chunk absent from the data leaves the
 * value that Clear set. The tree's stream holds signature, nodes, tree order, active map id and
 * start positions, so loading and saving must keep the same order. TreeOrder only points at nodes
 * the catalog holds, which ties its content to the nodes of the current load.
 */
#include "data/QD_MapTree.h"

#include "data/ErrorMessage.h"
#include "data/QD_Map.h"
#include "data/RuntimeData.h"
#include "platform/PlatformFiles.h"

#include <cstring>

TLink<TQorMapTree> MapTree("MapTree");

// ---- TQorEncountItem

void TQorEncountItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  // Read as troop 1 when absent, yet the writer leaves out 0.
  if (chunkId == 1) d.InitInteger(&Troop, 0, "Troop");
}

void TQorEncountItem::Clear() {
  TCatalogItem::Clear();
  Troop = 1;
}

// ---- TQorMapTreeItem

void TQorMapTreeItem::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  switch (chunkId) {
  case 1:
    d.InitString(&Name, true, "Name");
    break;
  case 2:
    d.InitInteger(&Parent, 0, "Parent");
    break;
  case 3:
    d.InitInteger(&Chunk3, 0, nullptr);
    break;
  case 4:
    d.InitData(vkBytes, &NodeKind, 1, "NodeKind");
    break;
  case 5:
    d.InitInteger(&Chunk5, 0, nullptr);
    break;
  case 6:
    d.InitInteger(&Chunk6, 0, nullptr);
    break;
  case 7:
    d.InitBoolean(&Chunk7, 0, nullptr);
    break;
  case 11:
    d.InitData(vkBytes, &MusicMode, 1, "MusicMode");
    break;
  case 12:
    d.InitData(&Music, "Music");
    break;
  case 21:
    d.InitData(vkBytes, &BattleBackgroundMode, 1, "BattleBackgroundMode");
    break;
  case 22:
    d.InitString(&BattleBackground, true, "BattleBackground");
    break;
  case 31:
    d.InitData(vkBytes, &TeleportPermission, 1, "TeleportPermission");
    break;
  case 32:
    d.InitData(vkBytes, &EscapePermission, 1, "EscapePermission");
    break;
  case 33:
    d.InitData(vkBytes, &SavePermission, 1, "SavePermission");
    break;
  case 41:
    d.InitData(&Encounters, "Encounters");
    break;
  case 44:
    // The 25 must equal the one in Clear: a node saved without this chunk gets its value from
    // there.
    d.InitInteger(&EncounterSteps, 25, "EncounterSteps");
    break;
  // The rectangle is kept as the 16 raw bytes of the stream; GetAreaRect decodes one side on
  // demand.
  case 51:
    d.InitData(vkBytes, AreaRect.data(), 16, "AreaRect");
    break;
  }
}

void TQorMapTreeItem::Clear() {
  TCatalogItem::Clear();
  Parent = 0;
  Chunk3 = 0;
  // Zero makes a new node a map, since IsArea is true only for 2.
  NodeKind = 0;
  Chunk5 = 0;
  Chunk6 = 0;
  Chunk7 = 0;
  MusicMode = 0;
  Music.Clear();
  BattleBackgroundMode = 0;
  BattleBackground.clear();
  TeleportPermission = 0;
  EscapePermission = 0;
  SavePermission = 0;
  Encounters.Clear();
  EncounterSteps = 25;
  AreaRect.fill(0);
}

// Any side outside 0 to 3 gives 0, which a caller can't tell from a stored 0.
int32_t TQorMapTreeItem::GetAreaRect(int side) const {
  if (side < 0 || side > 3) return 0;
  const uint8_t* b = AreaRect.data() + 4 * side;
  // Each byte is widened to unsigned before its shift, so a top byte of 128 or more can't overflow
  // a signed int. Side 2 starts at byte 8: bytes 44, 1, 0, 0 there give 44 + 256 = 300, and four
  // bytes of 255 give -1.
  return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                              static_cast<uint32_t>(b[2]) << 16 |
                              static_cast<uint32_t>(b[3]) << 24);
}

// ---- TQorMapStartPosition

void TQorMapStartPosition::DescribeField(int chunkId, TCatalogVarData& d, bool) {
  static const char* const Names[4][3] = {{"PartyMapId", "PartyX", "PartyY"},
                                          {"BoatMapId", "BoatX", "BoatY"},
                                          {"ShipMapId", "ShipX", "ShipY"},
                                          {"AirshipMapId", "AirshipX", "AirshipY"}};
  // The tens digit picks the kind and the units digit, from 1, the field: chunk 12 gives kind 1,
  // field 1, so BoatX. Ids such as 10 or 14 fall outside the three fields and describe nothing;
  // negative ids fail the field test too.
  int kind = chunkId / 10, field = chunkId % 10 - 1;
  if (kind > 3 || field < 0 || field > 2) return;
  d.InitInteger(&Positions[static_cast<size_t>(kind)][static_cast<size_t>(field)], 0,
                Names[kind][field]);
}

void TQorMapStartPosition::Clear() {
  for (auto& position : Positions) position.fill(0);
}

// An unknown kind reads as map id 0, the same as a kind with no start position.
int32_t TQorMapStartPosition::GetMapID(int kind) const {
  return kind >= 0 && kind <= 3 ? Positions[static_cast<size_t>(kind)][0] : 0;
}

int32_t TQorMapStartPosition::GetX(int kind) const {
  return kind >= 0 && kind <= 3 ? Positions[static_cast<size_t>(kind)][1] : 0;
}

int32_t TQorMapStartPosition::GetY(int kind) const {
  return kind >= 0 && kind <= 3 ? Positions[static_cast<size_t>(kind)][2] : 0;
}

// ---- TQorMapTree

void TQorMapTree::Load() {
  std::string path = FindGameFile(MapTreeFileName);
  // When the search finds nothing, the plain path in the game folder is opened instead, so the
  // failure carries a usable file name.
  TMemoryStream stream(ReadWholeFile(path.empty() ? GameFolder + MapTreeFileName : path));
  LoadTreeFromStream(stream);
}

void TQorMapTree::LoadTreeFromStream(TMemoryStream& stream) {
  // The reference lists go first: reading the nodes frees the items they point at.
  SecondList.clear();
  TreeOrder.clear();
  // Runs while the old nodes are still there, because their ids are what name the temporary map
  // files.
  for (int i = 0; i < GetCount(); ++i) DeleteTempMapFile(GetItem(i)->ID);
  std::string signature;
  ReadSizedString(stream, signature);
  // The lists are already empty here, so a wrong signature leaves the old nodes without a tree
  // order.
  if (signature != MapTreeSignature) RaiseBadSignature();
  LoadFromStream(stream);
  int32_t count = ReadVarInt(stream);
  // Every id takes at least one byte, so a count above the bytes left can't be true; with 10 bytes
  // left, 11 is refused before the loop starts.
  if (count < 0 || count > stream.Remaining()) RaiseStreamReadError();
  // The nodes must be loaded by now, as each id is turned into a pointer; an unknown id raises, so
  // no null enters the list.
  for (int32_t i = 0; i < count; ++i) TreeOrder.push_back(GetByID(ReadVarInt(stream)));
  ActiveMapId = ReadVarInt(stream);
  StartPosition.LoadFromStream(stream);
}

void TQorMapTree::SaveTreeToStream(TMemoryStream& stream) {
  WriteSizedString(stream, MapTreeSignature);
  SaveToStream(stream);
  WriteVarInt(stream, static_cast<uint32_t>(TreeOrder.size()));
  // Each entry must be a live node, since its id is read without a null test.
  for (const TQorMapTreeItem* item : TreeOrder)
    WriteVarInt(stream, static_cast<uint32_t>(item->ID));
  WriteVarInt(stream, static_cast<uint32_t>(ActiveMapId));
  StartPosition.SaveToStream(stream);
}

TQorMapTreeItem* TQorMapTree::GetByID(int32_t id) const {
  return GetByIDOrRaise(id, SMapNotFound);
}

TQorMapTreeItem* TQorMapTree::GetByIndex(int index) const {
  return GetByIndexOrRaise(index, SMapNotFound);
}

TQorMapTreeItem*
TQorMapTree::FindInherited(int32_t mapId, bool withRoot,
                           const std::function<bool(const TQorMapTreeItem&)>& found) const {
  TQorMapTreeItem* node = FindItem(mapId);
  // The step limit ends a walk through parents that form a loop: if 1 and 2 are each other's
  // parent in a tree of three nodes, it stops after three tests.
  for (int steps = 0; node != nullptr && steps < GetCount(); ++steps) {
    if (node->ID == 0 && !withRoot) return nullptr;
    if (found(*node)) return node;
    // Node 0 ends the walk even if its own Parent names another node. For map 5 under 2 under 0,
    // the nodes tested are 5, 2 and, with withRoot, 0.
    if (node->ID == 0) return nullptr;
    node = FindItem(node->Parent);
  }
  return nullptr;
}
