// Seeded mutators over valid map and map-tree files: every mutant loads or raises an
// Exception, never crashes, hangs or allocates without bound.
#include "data/QD_Map.h"
#include "data/QD_MapTree.h"
#include "platform/SysUtils.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

// Mutates everything after the signature; answers how many mutants were refused.
int Mutate(const std::string& original, size_t signatureSize,
           const std::function<void(const std::string&)>& load) {
  std::mt19937 random(4242);
  int failures = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = original;
    int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits; ++e) {
      size_t at = signatureSize + random() % (bytes.size() - signatureSize);
      switch (random() % 4) {
      case 0:
        bytes[at] = static_cast<char>(random());
        break;
      case 1:
        bytes[at] = static_cast<char>(0x80 | random());
        break;
      case 2:
        bytes.erase(at, 1 + random() % 8);
        break;
      default:
        bytes.insert(at, std::string(1 + random() % 4, static_cast<char>(random())));
      }
      if (bytes.size() <= signatureSize) bytes = original;
    }
    try {
      load(bytes);
    } catch (const Exception&) {
      ++failures;
    }
  }
  return failures;
}

TEST(MapFuzz, MutatedMapFilesNeverCrash) {
  TQorMap map(0);
  map.Width = 4;
  map.Height = 3;
  map.LowerLayer.Resize(4, 3);
  map.UpperLayer.Resize(4, 3);
  map.PanoramaFile = std::string("Sky");
  map.GeneratorTiles[3] = 5000;
  for (int32_t id = 1; id <= 3; ++id) {
    TQorEventItem* event = map.Events.GetOrCreate(id);
    event->Name = std::string("E");
    TQorEventPageItem* page = event->Pages.GetOrCreate(2);
    page->SpriteFile = std::string("Hero");
    TQorEventScriptLine* line = page->Script.Add();
    line->Code = 10110;
    line->Text = std::string("Hello");
    line->SetParamCount(3);
    std::string route("\x20\x05\x22\x03Hat\x07\x23\x02se\x50\x64\x32\x0b", 15);
    page->MoveRoute.SetCommands(reinterpret_cast<const uint8_t*>(route.data()),
                                static_cast<int32_t>(route.size()));
  }
  TMemoryStream valid;
  map.SaveUnitToStream(valid);
  int failures = Mutate(valid.Bytes(), 11, [&](const std::string& bytes) {
    TMemoryStream s(bytes);
    map.LoadUnitFromStream(s);
  });
  EXPECT_GT(failures, 0);
}

TEST(MapFuzz, MutatedMapTreeFilesNeverCrash) {
  TQorMapTree tree;
  for (int32_t id = 0; id <= 4; ++id) {
    TQorMapTreeItem* node = tree.GetOrCreate(id);
    node->Parent = id / 2;
    node->Name = std::string("Map");
    node->Music.FileName = std::string("Song");
    node->Encounters.Reset(2);
    node->AreaRect[0] = 3;
    tree.TreeOrder.push_back(node);
  }
  tree.StartPosition.Positions[0] = {1, 2, 3};
  TMemoryStream valid;
  tree.SaveTreeToStream(valid);
  int failures = Mutate(valid.Bytes(), 11, [&](const std::string& bytes) {
    TMemoryStream s(bytes);
    tree.LoadTreeFromStream(s);
    // Whatever was read, the walk up the parents ends.
    for (int i = 0; i < tree.GetCount(); ++i)
      tree.FindInherited(tree.GetItem(i)->ID, true, [](const TQorMapTreeItem&) { return false; });
  });
  EXPECT_GT(failures, 0);
}

} // namespace
