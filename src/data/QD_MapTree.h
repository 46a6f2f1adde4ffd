// The map tree: every map and area of the game with the settings they inherit from their
// parents, and the start positions; read once from "MOLVEN.qmt".
#pragma once

#include "data/Catalog.h"
#include "data/QD_System.h"
#include "platform/SysUtils.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// One random-encounter entry.
class TQorEncountItem : public TCatalogItem {
public:
  explicit TQorEncountItem(int32_t id) : TCatalogItem(id) { TQorEncountItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  int32_t Troop;
};

class TQorEncount : public TCatalogOf<TQorEncountItem> {};

// One node, a map or an area; its id is the map id. Mode settings 0 inherit the parent's.
class TQorMapTreeItem : public TCatalogItem {
public:
  enum : uint8_t { KindArea = 2 };

  explicit TQorMapTreeItem(int32_t id) : TCatalogItem(id) { TQorMapTreeItem::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  bool IsArea() const { return NodeKind == KindArea; }
  // The area rectangle: 0 left, 1 top, 2 right, 3 bottom (right and bottom exclusive).
  int32_t GetAreaRect(int side) const;

  // 0 at the top of the tree.
  int32_t Parent;
  int32_t Chunk3;
  // 2: an area of its parent map; any other value: a map.
  uint8_t NodeKind;
  int32_t Chunk5;
  int32_t Chunk6;
  uint8_t Chunk7;
  // 0 as the parent, 1 keep the music that plays, 2 play Music.
  uint8_t MusicMode;
  TQorMusic Music;
  // 0 as the parent, 1 the terrain's background, 2 BattleBackground.
  uint8_t BattleBackgroundMode;
  std::string BattleBackground;
  // 0 as the parent, 1 allowed, any other value forbidden.
  uint8_t TeleportPermission;
  uint8_t EscapePermission;
  uint8_t SavePermission;
  TQorEncount Encounters;
  int32_t EncounterSteps;
  // Four little-endian int32: left, top, right, bottom.
  std::array<uint8_t, 16> AreaRect;
};

// The start positions of the party and the vehicles; map id 0: none.
class TQorMapStartPosition : public TCatalogBaseItem {
public:
  enum : int { KindParty = 0, KindBoat = 1, KindShip = 2, KindAirship = 3 };

  TQorMapStartPosition() { TQorMapStartPosition::Clear(); }
  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  void Clear() override;

  // By kind; 0 for any other kind.
  int32_t GetMapID(int kind) const;
  int32_t GetX(int kind) const;
  int32_t GetY(int kind) const;

  // Per kind: map id, x, y.
  std::array<std::array<int32_t, 3>, 4> Positions;
};

inline constexpr const char* MapTreeSignature = "QorMapTree";
inline constexpr const char* MapTreeFileName = "MOLVEN.qmt";

class TQorMapTree : public TCatalogOf<TQorMapTreeItem> {
public:
  // Reads "MOLVEN.qmt" of the game folder (found ignoring case); a missing file raises
  // EFOpenError naming the full path.
  void Load();
  // The file's content: the signature (else EReadError with message 65295), the nodes, the
  // tree order (an id that is no node raises message 65286), the active map id and the start
  // positions.
  void LoadTreeFromStream(TMemoryStream& stream);
  void SaveTreeToStream(TMemoryStream& stream);

  TQorMapTreeItem* GetByID(int32_t id) const;
  TQorMapTreeItem* GetByIndex(int index) const;
  // The first node, from the map's own up through the parents, that found accepts; nullptr
  // when the walk reaches the top first. The top is id 0 (looked at only withRoot) or a
  // parent that is no node; the walk takes at most as many steps as there are nodes.
  TQorMapTreeItem* FindInherited(int32_t mapId, bool withRoot,
                                 const std::function<bool(const TQorMapTreeItem&)>& found) const;

  // The editor's tree order.
  std::vector<TQorMapTreeItem*> TreeOrder;
  std::vector<TQorMapTreeItem*> SecondList;
  int32_t ActiveMapId = 0;
  TQorMapStartPosition StartPosition;
};

extern TLink<TQorMapTree> MapTree;
