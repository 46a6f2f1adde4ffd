#include "state/SceneServices.h"

#include "platform/SysUtils.h"

TBattleSetup BattleSetup;
TShopSetup ShopSetup;
TNameEntrySetup NameEntrySetup;
TSaveFileSetup SaveFileSetup;

TFieldServices* FieldServices = nullptr;

TFieldServices& GetFieldServices() {
  if (FieldServices == nullptr) throw Exception("The field scene's services are not installed.");
  return *FieldServices;
}

TBattleServices* BattleServices = nullptr;

TBattleServices& GetBattleServices() {
  if (BattleServices == nullptr) RaiseMissingLink("BattleServices");
  return *BattleServices;
}
