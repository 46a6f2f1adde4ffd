#include "support/GameFolders.h"

void WriteMinimalGame(const TTempFolder& folder, const std::string& title) {
  std::string ini = "[MOLVEN]\nFullPackageFlag=1\n";
  if (!title.empty()) ini += "GameTitle=" + title + "\n";
  folder.Write("MOLVEN.ini", ini);
  folder.Write("MOLVEN.qdb", std::string("\x0bQorDataBase", 12));
}
