#include "state/SceneServices.h"

#include "platform/SysUtils.h"

TBattleSetup BattleSetup;
TShopSetup ShopSetup;
TNameEntrySetup NameEntrySetup;
TSaveFileSetup SaveFileSetup;

TLink<TFieldServices> FieldServices("FieldServices");

TFieldServices& GetFieldServices() {
  if (FieldServices == nullptr) throw Exception("The field scene's services are not installed.");
  return *FieldServices;
}

TLink<TBattleServices> BattleServices("BattleServices");

TBattleServices& GetBattleServices() {
  if (BattleServices == nullptr) RaiseMissingLink("BattleServices");
  return *BattleServices;
}
