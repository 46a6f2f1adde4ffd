/*
 * Builds the smallest set of game files in memory and writes them to a temporary folder, the full
 * game taking its database from the same routine that tests can call alone.
 */
#include "support/GameFolders.h"

#include "data/DataBaseObj.h"
#include "data/QD_MapTree.h"
#include "data/StreamUtils.h"

#include <memory>

void WriteMinimalGame(const TTempFolder& folder, const std::string& title) {
  std::string ini = "[MOLVEN]\nFullPackageFlag=1\n";
  if (!title.empty()) ini += "GameTitle=" + title + "\n";
  folder.Write("MOLVEN.ini", ini);
  TMemoryStream tree;
  TQorMapTree().SaveTreeToStream(tree);
  folder.Write("MOLVEN.qmt", tree.Bytes());
  WriteMinimalDataBase(folder);
}

void WriteMinimalDataBase(const TTempFolder& folder, const std::function<void()>& fill) {
  // Made before fill runs, which works on the table globals, and saved after it so that the
  // changes reach the file.
  auto database = std::make_unique<TQorDataBase>();
  if (fill) fill();
  TMemoryStream stream;
  database->SaveToStream(stream);
  folder.Write("MOLVEN.qdb", stream.Bytes());
}
