/*
 * Checks how the map tree is read, written and searched: its nodes, the tree order, the active map
 * and the start positions. A file is put together in hex from three parts, so a test can swap or
 * drop one of them and see how reading fails. The last test builds its nodes by hand instead and
 * follows a setting up through the parents.
 */
#include "HexFixture.h"

#include "data/QD_MapTree.h"
#include "data/RuntimeData.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace {

// Nodes 0 (the top), 1 (a map with music "Son" and one encounter without chunk 1) and 2 (an
// area of map 1 with 10 steps and troop 7).
const std::string Nodes = "03 00 00 "
                          "01 01 01 46 0b 01 02 0c 06 01 03 53 6f 6e 00 29 03 01 01 00 00 "
                          "02 02 01 01 04 01 02 29 06 01 01 01 01 07 00 2c 01 0a 33 10 01 00 "
                          "00 00 02 00 00 00 05 00 00 00 06 00 00 00 00";
const std::string TreeOrder = "03 00 01 02";
// The active map 2 comes first, then a record that puts the party on map 1 at (5, 6) and the boat
// on map 2. The airship has no chunk and so reads as map 0.
const std::string Rest = "02 01 01 01 02 01 05 03 01 06 0b 01 02 00";

std::string TreeFile(const std::string& order = TreeOrder, const std::string& rest = Rest) {
  return Bytes(SignatureHex("QorMapTree") + Nodes + " " + order + " " + rest);
}

void LoadTree(TQorMapTree& tree, const std::string& bytes) {
  TMemoryStream stream(bytes);
  tree.LoadTreeFromStream(stream);
}

TEST(MapTree, ReadsNodesTreeOrderAndStartPositions) {
  TQorMapTree tree;
  LoadTree(tree, TreeFile());
  ASSERT_EQ(tree.GetCount(), 3);
  const TQorMapTreeItem& map = *tree.GetByID(1);
  EXPECT_EQ(map.Name, "F");
  // Node 1 has no chunk for this, so 25 is the default; troop 1 and volume 100 below are defaults
  // too.
  EXPECT_EQ(map.EncounterSteps, 25);
  ASSERT_EQ(map.Encounters.GetCount(), 1);
  EXPECT_EQ(map.Encounters.GetItem(0)->Troop, 1);
  EXPECT_EQ(map.MusicMode, 2);
  EXPECT_EQ(map.Music.FileName, "Son");
  EXPECT_EQ(map.Music.Volume, 100);
  EXPECT_FALSE(map.IsArea());
  EXPECT_EQ(tree.GetByID(0)->Music.FileName, "(OFF)");

  const TQorMapTreeItem& area = *tree.GetByIndex(2);
  EXPECT_EQ(area.Parent, 1);
  EXPECT_TRUE(area.IsArea());
  EXPECT_EQ(area.EncounterSteps, 10);
  EXPECT_EQ(area.Encounters.GetItem(0)->Troop, 7);
  EXPECT_EQ(area.GetAreaRect(0), 1);
  EXPECT_EQ(area.GetAreaRect(1), 2);
  EXPECT_EQ(area.GetAreaRect(2), 5);
  EXPECT_EQ(area.GetAreaRect(3), 6);

  ASSERT_EQ(tree.TreeOrder.size(), 3u);
  // The order holds pointers to the tree's own nodes, not ids, so an entry is valid only while its
  // node exists.
  EXPECT_EQ(tree.TreeOrder[2], &area);
  EXPECT_EQ(tree.ActiveMapId, 2);
  const TQorMapStartPosition& start = tree.StartPosition;
  EXPECT_EQ(start.GetMapID(TQorMapStartPosition::KindParty), 1);
  EXPECT_EQ(start.GetX(TQorMapStartPosition::KindParty), 5);
  EXPECT_EQ(start.GetY(TQorMapStartPosition::KindParty), 6);
  EXPECT_EQ(start.GetMapID(TQorMapStartPosition::KindBoat), 2);
  EXPECT_EQ(start.GetMapID(TQorMapStartPosition::KindAirship), 0);
  // 4 and -1 are no start position kinds; they give 0 instead of an error.
  EXPECT_EQ(start.GetMapID(4), 0);
  EXPECT_EQ(start.GetX(-1), 0);

  // The second writing is compared with the first, not with the input. This stream has to carry
  // the signature, since reading it back checks for one.
  TMemoryStream written;
  tree.SaveTreeToStream(written);
  TQorMapTree copy;
  LoadTree(copy, written.Bytes());
  TMemoryStream again;
  copy.SaveTreeToStream(again);
  EXPECT_EQ(Hex(again.Bytes()), Hex(written.Bytes()));
  EXPECT_EQ(copy.GetByID(2)->GetAreaRect(3), 6);
}

TEST(MapTree, BadFilesFail) {
  TQorMapTree tree;
  ExpectFailure<Exception>([&] { LoadTree(tree, TreeFile("02 01 09")); },
                           "Event script referenced a map that does not exist.");
  ExpectReadError([&] { LoadTree(tree, TreeFile(TreeOrder, "")); });
  // The order claims five ids but holds two; 8f ff ff ff 7f below is a count of -1.
  ExpectReadError([&] { LoadTree(tree, TreeFile("05 00 01", "")); });
  ExpectReadError([&] { LoadTree(tree, TreeFile("8f ff ff ff 7f", "")); });
  ExpectFailure<EReadError>([&] { LoadTree(tree, Bytes(SignatureHex("QorMapTreE") + "00")); },
                            "Event script referenced a \"shigunichi\" that does not exist.");
  ExpectFailure<Exception>([&] { tree.GetByID(3); },
                           "Event script referenced a map that does not exist.");
  ExpectFailure<Exception>([&] { tree.GetByIndex(-1); },
                           "Event script referenced a map that does not exist.");
}

TEST(MapTree, LoadReadsTheGameFoldersFileWhateverItsCase) {
  TTempFolder game;
  GameFolder = game.Path();
  TQorMapTree tree;
  ExpectFailure<EFOpenError>([&] { tree.Load(); },
                             "Cannot open file \"" + game.Path() + "MOLVEN.qmt\".");
  game.Write("molven.QMT", TreeFile());
  tree.Load();
  EXPECT_EQ(tree.GetCount(), 3);
  // Loading again replaces everything.
  tree.Load();
  EXPECT_EQ(tree.GetCount(), 3);
  EXPECT_EQ(tree.TreeOrder.size(), 3u);
  GameFolder.clear();
}

TEST(MapTree, InheritedSettingsWalkUpToTheTop) {
  TQorMapTree tree;
  auto node = [&](int32_t id, int32_t parent, uint8_t musicMode) {
    TQorMapTreeItem* item = tree.GetOrCreate(id);
    item->Parent = parent;
    item->MusicMode = musicMode;
  };
  // The chain is 3, 2, 1, 0, and node 0 is its own parent, so the walk has to stop there. Nodes 5
  // and 6 are each other's parent and neither has a music mode, so without a guard against loops
  // that walk would not end.
  node(0, 0, 2);
  node(1, 0, 0);
  node(2, 1, 1);
  node(3, 2, 0);
  node(4, 9, 0);
  node(5, 6, 0);
  node(6, 5, 0);
  auto music = [](const TQorMapTreeItem& item) { return item.MusicMode != 0; };
  auto found = [&](int32_t id, bool withRoot) {
    TQorMapTreeItem* item = tree.FindInherited(id, withRoot, music);
    return item != nullptr ? item->ID : -1;
  };
  EXPECT_EQ(found(3, false), 2);
  // The start node itself is tested too, before its parents; withRoot decides whether node 0 may
  // be the answer.
  EXPECT_EQ(found(2, false), 2);
  EXPECT_EQ(found(1, true), 0);
  EXPECT_EQ(found(1, false), -1);
  // A missing parent is the top; a loop of parents ends.
  EXPECT_EQ(found(4, true), -1);
  EXPECT_EQ(found(5, true), -1);
  EXPECT_EQ(found(7, true), -1);
}

} // namespace
