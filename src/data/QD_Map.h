// A map: two layers of tile ids, its events and its settings, read from "Map%.4d.qmu".
#pragma once

#include "data/Catalog.h"
#include "data/MapEditUtils.h"
#include "data/QD_Event.h"
#include "platform/SysUtils.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class TQorChipSetItem;
class TQorMap;
class TQorMapTree;

// Cell values: water 0..2999, animated 3000..3999, terrain autotiles 4000..4999, lower tiles
// 5000..5143, upper tiles 10000..10143 (10000 is the empty upper cell).
using TTileId = uint16_t;

inline constexpr TTileId EmptyUpperTile = 10000;
// The most cells a map may have; a file asking for more is refused.
inline constexpr int64_t MaxMapCells = 16777216;

// What the map asks of the tileset graphic; the graphics layer implements it.
class TMapChipSetGraphic {
public:
  virtual ~TMapChipSetGraphic() = default;
  // Loads the tileset image when its file differs from the one loaded.
  virtual void SetChipSet(TQorChipSetItem* chipSet) = 0;
  // The autotile kind that the picture of kind index (0..17) joins with; 0 for 0..5, -1
  // outside 0..17.
  virtual int32_t GetAutoTileLink(int index) const = 0;
};

// What the map asks of the character-set cache; the graphics layer implements it.
class TMapCharSetCache {
public:
  virtual ~TMapCharSetCache() = default;
  virtual void ClearMarks() = 0;
  // Loads the file into the cache (or finds it there) and marks it in use.
  virtual int Acquire(const std::string& name) = 0;
  // Drops sheets no page marked.
  virtual void Purge() = 0;
};

class TQorMapLayer {
public:
  TQorMapLayer(TQorMap* map, TTileId defaultTile);

  // 20 x 15, filled with the default tile.
  void Reset();
  void Fill();
  // A coordinate outside is brought inside once by the width (height) on a wrapping axis;
  // -1 when it is still outside.
  int32_t GetTile(int32_t x, int32_t y) const;
  // Ignored outside the layer; never wraps.
  void SetTile(int32_t x, int32_t y, int32_t id);
  // Filled with the default tile, then the overlapping old cells copied in place. Negative
  // sizes are 0.
  void Resize(int32_t width, int32_t height);

  // The map painter: recomputes the shape of the cell (x, y) drawn with tileId from the
  // neighbours whose bits are in mask, keeping the cell's shape for the others. Nothing
  // outside the layer.
  void UpdateAutoTile(int32_t x, int32_t y, int mask, int32_t tileId);
  // UpdateAutoTile after bringing x and y inside a looping layer.
  void UpdateAutoTileAt(int32_t x, int32_t y, int mask, int32_t tileId);
  // Puts the pen tile at (x, y) and reshapes the eight neighbours toward it.
  void PaintTile(int32_t x, int32_t y);

  // The random dungeon generator: rebuilds this layer from the map's generator settings, the
  // mode (0 corridors, 1 rooms, 2 maze, 3 open floor) and the eighteen generator tiles, with
  // passages through the events, the party (unless partyX is negative) and the vehicles whose
  // start is on this map. The upper layer gets only 2 x 2 objects in mode 3.
  void GenerateDungeon(bool upper, int32_t mode, int32_t partyX, int32_t partyY,
                       const TQorEvent& events, const TQorMapTree* mapTree,
                       const std::array<TTileId, 18>& tiles);
  // The shuffled points that the passages join: events + (width + height) / 100 + 5 of them.
  std::vector<TDungeonPoint> MakeWaypoints(int32_t partyX, int32_t partyY, const TQorEvent& events,
                                           const TQorMapTree* mapTree) const;
  // An L-shaped corridor that bends at the end's row; cells of its row may become the point
  // the next corridor starts from.
  static void DrawCorridorA(TDungeonPlan& plan, TDungeonPoint from, TDungeonPoint to, int16_t tile,
                            TDungeonPoint& corridorPoint);
  // The other bend; the next corridor starts from the end.
  static void DrawCorridorB(TDungeonPlan& plan, TDungeonPoint from, TDungeonPoint to, int16_t tile,
                            TDungeonPoint& corridorPoint);
  // A path of value on the room plan, with a room where it crosses another path.
  void DrawRoomPath(TDungeonPlan& rooms, TDungeonPoint from, TDungeonPoint to, int16_t value) const;
  // A rectangle of the map's room size, grown by up to one cell on each side at random.
  void DrawRoom(TDungeonPlan& rooms, TDungeonPoint centre, int16_t value) const;

  int32_t Width = 0;
  int32_t Height = 0;
  bool WrapX = false;
  bool WrapY = false;
  // Row by row: x + y * Width.
  std::vector<TTileId> Cells;
  TTileId DefaultTile;
  TTileId PenTile;
  TQorMap* Map;

private:
  int32_t AutoTileLink(int kind) const;
  void GenerateUpper(TDungeonPlan& plan, int wallRows, const std::array<TTileId, 18>& tiles);
  void PaintPlan(TDungeonPlan& plan, int wallRows, int32_t mode,
                 const std::vector<TDungeonPoint>& waypoints, const std::array<TTileId, 18>& tiles);
};

// A record stored in a file of its own, with a signature.
class TQorBaseMapUnit : public TCatalogItem {
public:
  explicit TQorBaseMapUnit(int32_t id) : TCatalogItem(id) {}

  // Clear, then the signature "QorMapUnit" (else EReadError with message 65295) and the
  // record.
  virtual void LoadFromFile(const std::string& fileName);
  // Not used by the player.
  virtual void SaveToFile(const std::string& fileName);
  // The map file of the id in the game folder, then SetID.
  void LoadMap(int32_t mapId);
  // Removes the map file of the id from the temporary "MOLVEN_TEMP" folder, then SetID.
  void DeleteTempMap(int32_t mapId);

  // The file's content: the signature, then the record.
  void LoadUnitFromStream(TMemoryStream& stream);
  void SaveUnitToStream(TMemoryStream& stream);

  bool Unsaved = false;
};

inline constexpr const char* MapUnitSignature = "QorMapUnit";
// "Map%.4d.qmu": Map0007.qmu, Map12345.qmu.
std::string MapFileName(int32_t mapId);
// Removes the map file of the id from the temporary "MOLVEN_TEMP" folder, if it is there.
void DeleteTempMapFile(int32_t mapId);

class TQorMap : public TQorBaseMapUnit {
public:
  explicit TQorMap(int32_t id);

  void DescribeField(int chunkId, TCatalogVarData& data, bool reading) override;
  // Generator tile chunks 60 to 62 are zeroed too.
  void Clear() override;
  // A width or height below 1, or more than MaxMapCells cells, raises the stream read error.
  void LoadFromStream(TMemoryStream& stream) override;
  // The record, then the loops set, the tileset handed to the tileset graphic, and the
  // pages' character sets loaded into the cache.
  void LoadFromFile(const std::string& fileName) override;
  // Raises the edit counter first.
  void SaveToFile(const std::string& fileName) override;

  void SetScrollType(uint8_t scrollType);
  bool IsHorizontalLoop() const { return ScrollType == 2 || ScrollType == 3; }
  bool IsVerticalLoop() const { return ScrollType == 1 || ScrollType == 3; }
  // Entry 0..17 of the generator tiles; 0 for any other entry.
  TTileId GetGeneratorTile(int index) const;
  // Marks the character sets of every page in the cache and drops the others.
  void PreloadCharSets();
  // Rebuilds the upper and then the lower layer with the dungeon generator, on entering a
  // generated map: the upper one from tiles 0, 2 and 6 to 17 without the party, the lower one
  // from tiles 0 to 5 with the party at (partyX, partyY).
  void GenerateDungeon(int32_t partyX, int32_t partyY, const TQorMapTree* mapTree);

  int32_t ChipSetId;
  int32_t Width;
  int32_t Height;
  // 0 none, 1 y loops, 2 x loops, 3 both.
  uint8_t ScrollType;
  uint8_t UsePanorama;
  std::string PanoramaFile;
  uint8_t PanoramaLoopX;
  uint8_t PanoramaLoopY;
  uint8_t PanoramaScrollX;
  int32_t PanoramaSpeedX;
  uint8_t PanoramaScrollY;
  int32_t PanoramaSpeedY;
  uint8_t Generated;
  // 0 corridors, 1 rooms, 2 maze, 3 open floor.
  int32_t GeneratorMode;
  uint8_t Chunk42;
  std::array<int32_t, 5> Chunks43To47;
  int32_t WidenPassages;
  int32_t RoomWidth;
  int32_t RoomHeight;
  uint8_t ClearBorder;
  uint8_t TwoRowWalls;
  uint8_t FloorDecorationA;
  uint8_t FloorDecorationB;
  uint8_t ObjectB;
  uint8_t ObjectC;
  std::array<uint8_t, 36> Chunk60;
  std::array<uint8_t, 36> Chunk61;
  std::array<TTileId, 18> GeneratorTiles;
  TQorMapLayer LowerLayer;
  TQorMapLayer UpperLayer;
  TQorEvent Events;
  int32_t EditCounter;

  // The graphics of the run-time map that draws this map, which owns and sets them; without
  // them a map loads without graphics.
  TMapChipSetGraphic* ChipSetGraphic = nullptr;
  TMapCharSetCache* CharSetCache = nullptr;

  // The writer leaves out a layer whose size is not the map's.
  bool DescribesTheIdsOfItsClass() const override { return false; }

private:
  // The reader resizes the layer to the map's size first; the writer leaves out a layer
  // whose size is not the map's.
  void DescribeLayer(TQorMapLayer& layer, TCatalogVarData& d, bool reading, const char* name);
  void CheckSize() const;
};

extern TLink<TQorMap> CurrentMap;
