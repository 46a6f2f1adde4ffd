// The interpreter's host in the running program: every answer comes from the game state.
#include "data/ErrorMessage.h"
#include "media/Sonvex.h"
#include "platform/SysUtils.h"
#include "state/QGD_Character.h"
#include "state/QGD_CmnEvent.h"
#include "state/QGD_Event.h"
#include "state/QGD_Map.h"
#include "state/QGD_Scripter.h"

namespace {

// Adapts the live game state to the TScripterHost interface, holding no state of its own. Event
// questions go through MapEvents, which passes both the map and its event list through Linked; the
// remaining ones read the map, the common events or the audio layer directly. The single static
// instance serves callers through the ScripterHost pointer between InstallScripterHost and
// RemoveScripterHost.
TQorgEvent& MapEvents() {
  return Linked(Linked(QorgMap, "QorgMap").Events.get(), "QorgMap->Events");
}

class TGameScripterHost : public TScripterHost {
public:
  int GetEventCount() override { return MapEvents().GetCount(); }
  int32_t GetEventIdAt(int index) override {
    TQorgEventItem* event = MapEvents().GetByIndex(index);
    if (event == nullptr) RaiseResString(SEventNotFound);
    return event->ID;
  }
  bool IsEventStarting(int32_t id) override { return MapEvents().GetByID(id)->Starting != 0; }
  void ClearEventStarting(int32_t id) override { MapEvents().GetByID(id)->Starting = 0; }
  bool IsEventActive(int32_t id) override { return MapEvents().GetByID(id)->Active != 0; }
  bool IsEventStartedByKey(int32_t id) override {
    return MapEvents().GetByID(id)->StartedByKey != 0;
  }
  // An event with no current page has no script to hand out, so that case raises. The result
  // refers into the page itself and is valid only while that page exists.
  const TQorEventScriptList& GetEventCurrentScript(int32_t id) override {
    TQorgEventItem* event = MapEvents().GetByID(id);
    if (event->Page == nullptr) RaiseResString(SEventPageNotFound);
    return event->Page->Script;
  }
  // Looks in the event's record, so the page need not be the current one. A missing record and an
  // unknown page id raise the same error.
  const TQorEventScriptList& GetEventPageScript(int32_t id, int32_t pageId) override {
    TQorgEventItem* event = MapEvents().GetByID(id);
    TQorEventPageItem* page =
        event->EventRecord != nullptr ? event->EventRecord->Pages.GetByID(pageId) : nullptr;
    if (page == nullptr) RaiseResString(SEventPageNotFound);
    return page->Script;
  }
  void DisableEvent(int32_t id) override { MapEvents().GetByID(id)->Active = 0; }
  void FinishEventScript(int32_t id) override { MapEvents().GetByID(id)->FinishScript(); }
  void RefreshEventPages() override { MapEvents().RefreshPages(); }
  bool AnyForcedRouteRunning() override {
    TQorgMap& map = Linked(QorgMap, "QorgMap");
    for (int i = 0; i < map.GetCharacterCount(); ++i) {
      const TQorgCharacter* character = map.GetCharacter(i);
      // A route can be both active and done, so both flags are tested; a finished one no longer
      // counts as running.
      if (character != nullptr && character->ForcedRouteActive && !character->ForcedRouteDone)
        return true;
    }
    return false;
  }
  int32_t GetCharacterDirection(int32_t code, int32_t ownerEventId) override {
    // GetCharacter resolves codes against a frame, so a throwaway one is built that carries just
    // the owner id.
    TQorgScriptData frame(0);
    frame.OwnerEventId = ownerEventId;
    return TQorgBaseScripter::GetCharacter(code, frame).Direction;
  }

  // The first ready event in index order wins; 0 means none is ready.
  int32_t FirstAutoStartCommonEvent() override {
    TQorgCommonEvent& events = Linked(QorgCommonEvent, "QorgCommonEvent");
    for (int i = 0; i < events.GetCount(); ++i) {
      TQorgCommonEventItem* event = events.GetByIndex(i);
      if (event != nullptr && event->IsAutoStartReady()) return event->ID;
    }
    return 0;
  }

  bool HasMusicPlayedOnce() override { return AudioHasMusicPlayedOnce() != 0; }
};

TGameScripterHost GameScripterHost;

} // namespace

void InstallScripterHost() {
  ScripterHost = &GameScripterHost;
}

void RemoveScripterHost() {
  // Clears the pointer only if it still names this host, leaving one installed since in place.
  if (ScripterHost == &GameScripterHost) ScripterHost = nullptr;
}
