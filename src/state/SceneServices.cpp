/*
 * Holds the shared set-up records and the service links, each link given its own name.
 */
#include "state/SceneServices.h"

#include "platform/SysUtils.h"

TBattleSetup BattleSetup;
TShopSetup ShopSetup;
TNameEntrySetup NameEntrySetup;
TSaveFileSetup SaveFileSetup;

TLink<TFieldServices> FieldServices("FieldServices");
TLink<TBattleServices> BattleServices("BattleServices");
