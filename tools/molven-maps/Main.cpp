// molven-maps map SOURCE.txt OUT.json | molven-maps database IN.json OUT.json
//
// map: turns a readable map source into the map JSON that molven-data builds. A source holds
// "chipset ID"; "scroll fixed|loop-vertical|loop-horizontal|loop-both"; "panorama FILE
// [loop-x] [loop-y] [scroll-x SPEED] [scroll-y SPEED]";
// "dungeon corridors|rooms|maze|open TILE x 18" (the layers are generated on entry); "legend"
// with indented lines "LETTER TILE-ID"; "lower" and "upper", each with
// indented rows of one legend letter per cell; and "event ID X Y NAME" blocks of "page" blocks.
// A page takes "sprite FILE INDEX" (or "tile INDEX" for an upper-layer tile), "facing
// up|right|down|left", "trigger key|touch|event-touch|auto|parallel", "move fixed|random|
// up-down|left-right|toward|away|route", "route repeat|once [skip] CODE..." (the page's own move
// route, each code followed by its parameters: "32 ID", "33 ID", "34 FILE INDEX", "35 FILE
// VOLUME TEMPO BALANCE"), "frequency N", "speed N", "no-overlap", "layer below|same|above",
// "animation KIND", "pattern N", "when-switch ID", "when-item ID" (owned or worn by a member),
// "when-timer SECONDS" (timer 1 at or below) and "script", whose lines nest by two spaces and are
// command words (message, more, face, switch, items, gold, party, full-heal, shop, traded,
// not-traded, inn, stay, leave, transfer, if-switch, else, end, sound, wait, erase) or "CODE P0 P1
// ... | TEXT". A script line's parameters are checked against its code: their count, the range of
// the values that select something, and times or sizes with which the command would do nothing.
// Lines starting with '#' are comments.
//
// database: expands the shorthands of a database source (stat curves as end points, tileset
// tables as tile id ranges, battle commands and initial equipment as lists, the scripts of
// common events and troop pages as lists of script lines) into the hex fields of the database JSON;
// everything else is copied unchanged.
#include "ScriptChecks.h"
#include "molven-data/MolvenData.h"

#include "data/QD_ChipSet.h"
#include "data/QD_Map.h"
#include "data/QD_Player.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformIni.h"
#include "platform/PlatformText.h"
#include "platform/SysUtils.h"

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw Exception(where + ": " + what);
}

// Game texts are CP932; a character it lacks is refused rather than changed.
std::string Cp932(const std::string& utf8, const std::string& where) {
  if (!IsValidCp932Text(utf8)) Fail(where, "\"" + utf8 + "\" has characters CP932 lacks");
  return Utf8ToCp932(utf8);
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

int32_t Number(const std::string& word, const std::string& where) {
  int value;
  if (!TryStrToInt(word, value)) Fail(where, "\"" + word + "\" is no number");
  return value;
}

// The text after the first n words.
std::string RestOfLine(const std::string& text, int n) {
  size_t at = text.find_first_not_of(' ');
  for (int i = 0; i < n && at != std::string::npos; ++i)
    at = text.find_first_not_of(' ', text.find(' ', at));
  return at == std::string::npos ? "" : text.substr(at);
}

// ---- Map sources

struct TSourceLine {
  int Number;
  int Indent; // leading spaces
  std::string Text;
};

class TMapSource {
public:
  TMapSource(const std::string& path, const std::string& text) : Path(path) {
    std::istringstream in(text);
    int number = 0;
    for (std::string line; std::getline(in, line);) {
      ++number;
      size_t start = line.find_first_not_of(' ');
      if (start == std::string::npos || line[start] == '#') continue;
      Lines.push_back({number, static_cast<int>(start), line.substr(start)});
    }
  }

  void Convert(TQorMap& map) {
    while (At < Lines.size()) {
      const TSourceLine& line = Lines[At++];
      std::vector<std::string> w = Words(line.Text);
      const std::string where = Where(line);
      if (w[0] == "chipset" && w.size() == 2) {
        map.ChipSetId = Number(w[1], where);
      } else if (w[0] == "scroll" && w.size() == 2) {
        map.ScrollType = static_cast<uint8_t>(
            Choice(w[1], {"fixed", "loop-vertical", "loop-horizontal", "loop-both"}, where));
      } else if (w[0] == "panorama" && w.size() >= 2) {
        map.UsePanorama = 1;
        map.PanoramaFile = w[1];
        ReadPanoramaMotion(map, w, where);
      } else if (w[0] == "dungeon" && w.size() == 2 + map.GeneratorTiles.size()) {
        map.Generated = 1;
        map.GeneratorMode = Choice(w[1], {"corridors", "rooms", "maze", "open"}, where);
        for (size_t i = 0; i < map.GeneratorTiles.size(); ++i)
          map.GeneratorTiles[i] = static_cast<TTileId>(Number(w[2 + i], where));
      } else if (w[0] == "legend" && w.size() == 1) {
        ReadLegend();
      } else if ((w[0] == "lower" || w[0] == "upper") && w.size() == 1) {
        ReadGrid(map, w[0] == "lower" ? map.LowerLayer : map.UpperLayer, where);
      } else if (w[0] == "event" && w.size() >= 4) {
        ReadEvent(map, w, where);
      } else {
        Fail(where, "unknown line \"" + line.Text + "\"");
      }
    }
  }

private:
  std::string Where(const TSourceLine& line) const {
    return Path + ":" + std::to_string(line.Number);
  }

  // Lines deeper than the heading, up to the next line at or above its indent.
  bool InBlock(int headingIndent) const {
    return At < Lines.size() && Lines[At].Indent > headingIndent;
  }

  void ReadLegend() {
    int indent = Lines[At - 1].Indent;
    while (InBlock(indent)) {
      const TSourceLine& line = Lines[At++];
      std::vector<std::string> w = Words(line.Text);
      if (w.size() < 2 || w[0].size() != 1) Fail(Where(line), "expected LETTER TILE-ID");
      Legend[w[0][0]] = Number(w[1], Where(line));
    }
  }

  // Rows of one letter per cell; the first grid sets the map's size.
  void ReadGrid(TQorMap& map, TQorMapLayer& layer, const std::string& where) {
    int indent = Lines[At - 1].Indent;
    std::vector<const TSourceLine*> rows;
    while (InBlock(indent)) rows.push_back(&Lines[At++]);
    if (rows.empty()) Fail(where, "empty grid");
    int32_t width = static_cast<int32_t>(rows[0]->Text.size());
    int32_t height = static_cast<int32_t>(rows.size());
    if (&layer == &map.LowerLayer) {
      map.Width = width;
      map.Height = height;
      map.LowerLayer.Resize(width, height);
      map.UpperLayer.Resize(width, height);
    } else if (width != map.Width || height != map.Height) {
      Fail(where, "the upper grid's size differs from the lower grid's");
    }
    for (int32_t y = 0; y < height; ++y) {
      const std::string& row = rows[y]->Text;
      if (static_cast<int32_t>(row.size()) != width)
        Fail(Where(*rows[y]), "rows of unequal length");
      for (int32_t x = 0; x < width; ++x) {
        auto tile = Legend.find(row[x]);
        if (tile == Legend.end())
          Fail(Where(*rows[y]), std::string("letter '") + row[x] + "' is not in the legend");
        layer.SetTile(x, y, tile->second);
      }
    }
    // Water and terrain autotiles take the shapes their neighbours give them, as the editor's
    // painter draws them.
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x)
        if (layer.GetTile(x, y) < 5000) layer.UpdateAutoTile(x, y, 0xff, layer.GetTile(x, y));
  }

  // event ID X Y NAME..., then its pages.
  void ReadEvent(TQorMap& map, const std::vector<std::string>& w, const std::string& where) {
    int indent = Lines[At - 1].Indent;
    TQorEventItem* event = map.Events.GetOrCreate(Number(w[1], where));
    event->X = Number(w[2], where);
    event->Y = Number(w[3], where);
    event->Name = Cp932(RestOfLine(Lines[At - 1].Text, 4), where);
    event->Pages.Clear();
    int32_t pageId = 0;
    while (InBlock(indent)) {
      const TSourceLine& line = Lines[At++];
      if (line.Text != "page") Fail(Where(line), "expected \"page\"");
      ReadPage(*event->Pages.GetOrCreate(++pageId), line.Indent);
    }
    if (pageId == 0) Fail(where, "an event without pages");
  }

  // After the file: "loop-x", "loop-y", "scroll-x SPEED" and "scroll-y SPEED" (scrolling
  // on its own, which loops that way too).
  static void ReadPanoramaMotion(TQorMap& map, const std::vector<std::string>& w,
                                 const std::string& where) {
    static const char* const Words[] = {"loop-x", "loop-y", "scroll-x", "scroll-y"};
    for (size_t i = 2; i < w.size(); ++i) {
      int word = 0;
      while (word < 4 && w[i] != Words[word]) ++word;
      if (word == 4) Fail(where, "unknown panorama setting \"" + w[i] + "\"");
      if (word < 2) {
        (word == 0 ? map.PanoramaLoopX : map.PanoramaLoopY) = 1;
        continue;
      }
      if (++i == w.size()) Fail(where, "\"" + w[i - 1] + "\" needs a speed");
      const int32_t speed = Number(w[i], where);
      if (word == 2) {
        map.PanoramaLoopX = map.PanoramaScrollX = 1;
        map.PanoramaSpeedX = speed;
      } else {
        map.PanoramaLoopY = map.PanoramaScrollY = 1;
        map.PanoramaSpeedY = speed;
      }
    }
  }

  static int32_t Choice(const std::string& word, std::initializer_list<const char*> names,
                        const std::string& where) {
    int32_t index = 0;
    for (const char* name : names) {
      if (word == name) return index;
      ++index;
    }
    return Number(word, where);
  }

  void ReadPage(TQorEventPageItem& page, int indent) {
    while (InBlock(indent)) {
      const TSourceLine& line = Lines[At++];
      std::vector<std::string> w = Words(line.Text);
      const std::string where = Where(line);
      auto arg = [&](size_t i) -> const std::string& {
        if (i >= w.size()) Fail(where, "\"" + w[0] + "\" needs more words");
        return w[i];
      };
      if (w[0] == "sprite") {
        page.SpriteFile = Cp932(arg(1), where);
        page.SpriteIndex = Number(arg(2), where);
      } else if (w[0] == "tile") {
        page.SpriteFile.clear();
        page.SpriteIndex = Number(arg(1), where);
      } else if (w[0] == "facing") {
        page.Direction =
            static_cast<uint8_t>(Choice(arg(1), {"up", "right", "down", "left"}, where));
      } else if (w[0] == "trigger") {
        page.Trigger = static_cast<uint8_t>(
            Choice(arg(1), {"key", "touch", "event-touch", "auto", "parallel"}, where));
      } else if (w[0] == "move") {
        page.MoveKind = static_cast<uint8_t>(
            Choice(arg(1), {"fixed", "random", "up-down", "left-right", "toward", "away", "route"},
                   where));
      } else if (w[0] == "route") {
        ReadRoute(page.MoveRoute, w, where);
      } else if (w[0] == "frequency") {
        page.Frequency = Number(arg(1), where);
      } else if (w[0] == "speed") {
        page.Speed = Number(arg(1), where);
      } else if (w[0] == "no-overlap" && w.size() == 1) {
        page.BlocksEvents = 1;
      } else if (w[0] == "layer") {
        page.Layer = static_cast<uint8_t>(Choice(arg(1), {"below", "same", "above"}, where));
      } else if (w[0] == "animation") {
        page.AnimKind = static_cast<uint8_t>(Number(arg(1), where));
      } else if (w[0] == "pattern") {
        page.Pattern = Number(arg(1), where);
      } else if (w[0] == "when-switch") {
        page.Condition.Flags |= 1;
        page.Condition.SwitchA = Number(arg(1), where);
      } else if (w[0] == "when-item") {
        page.Condition.Flags |= TQorEventCondition::ItemFlag;
        page.Condition.Item = Number(arg(1), where);
      } else if (w[0] == "when-timer") {
        page.Condition.Flags |= 0x20;
        page.Condition.Timer1 = Number(arg(1), where);
      } else if (w[0] == "script") {
        ReadScript(page, line.Indent);
      } else {
        Fail(where, "unknown page line \"" + line.Text + "\"");
      }
    }
    TMemoryStream block;
    page.Script.SaveToStream(block);
    page.ScriptBytes.assign(block.Bytes().begin(), block.Bytes().end());
    page.ScriptLength = static_cast<int32_t>(page.ScriptBytes.size());
  }

  // route repeat|once [skip] CODE...: each code followed by its parameters: "32 ID" or "33 ID"
  // for a switch on or off, "34 FILE INDEX" for a sprite, "35 FILE VOLUME TEMPO BALANCE" for a
  // sound; every other code has none.
  static void ReadRoute(TQorMoveRoute& route, const std::vector<std::string>& w,
                        const std::string& where) {
    if (w.size() < 3) Fail(where, "\"route\" needs repeat|once and commands");
    route.Repeat = static_cast<uint8_t>(Choice(w[1], {"once", "repeat"}, where));
    size_t i = 2;
    route.Skippable = w[i] == "skip" ? 1 : 0;
    if (route.Skippable) ++i;
    std::vector<std::unique_ptr<TQorMoveRouteItem>> commands;
    for (; i < w.size(); ++i) {
      const std::string& code = w[i];
      auto& command = *commands.emplace_back(std::make_unique<TQorMoveRouteItem>());
      command.Code = Number(code, where);
      if (command.Code < 0 || command.Code > 41)
        Fail(where, "move route code " + code + " is not one of 0-41");
      auto next = [&](const char* what) -> const std::string& {
        if (++i >= w.size()) Fail(where, "move route code " + code + " needs its " + what);
        return w[i];
      };
      if (command.Code == MoveCodeSwitchOn || command.Code == MoveCodeSwitchOff) {
        command.SwitchId = Number(next("switch id"), where);
      } else if (command.Code == MoveCodeChangeSprite) {
        command.SpriteFile = Cp932(next("sprite file"), where);
        command.SpriteIndex = Number(next("sprite index"), where);
      } else if (command.Code == MoveCodePlaySound) {
        command.SoundFile = Cp932(next("sound file"), where);
        command.SoundVolume = Number(next("volume"), where);
        command.SoundTempo = Number(next("tempo"), where);
        command.SoundBalance = Number(next("balance"), where);
      }
    }
    const std::string bytes = EncodeMoveRoute(commands);
    route.SetCommands(reinterpret_cast<const uint8_t*>(bytes.data()),
                      static_cast<int32_t>(bytes.size()));
  }

  // Script lines: a command word (or a command code) and its parameters; two spaces of
  // indent per nesting level.
  void ReadScript(TQorEventPageItem& page, int indent) {
    page.Script.Clear();
    int base = -1;
    while (InBlock(indent)) {
      const TSourceLine& line = Lines[At++];
      if (base < 0) base = line.Indent;
      if (line.Indent < base || (line.Indent - base) % 2 != 0)
        Fail(Where(line), "script lines nest by two spaces");
      AddCommand(page.Script, (line.Indent - base) / 2, line.Text, Where(line));
    }
    TQorEventScriptLine* end = page.Script.Add();
    end->Code = 0;
  }

public:
  static void AddCommand(TQorEventScriptList& script, int indent, const std::string& text,
                         const std::string& where) {
    std::vector<std::string> w = Words(text);
    const std::string rest = RestOfLine(text, 1);
    auto add = [&](int32_t code, const std::vector<int32_t>& params, const std::string& t = "") {
      const std::string problem = ScriptLineProblem(code, params);
      if (!problem.empty()) Fail(where, problem);
      TQorEventScriptLine* line = script.Add();
      line->Code = code;
      line->Indent = indent;
      line->Text = Cp932(t, where);
      line->SetParamCount(static_cast<int32_t>(params.size()));
      for (size_t i = 0; i < params.size(); ++i) line->SetParam(static_cast<int>(i), params[i]);
    };
    auto num = [&](size_t i) {
      if (i >= w.size()) Fail(where, "\"" + w[0] + "\" needs more words");
      return Number(w[i], where);
    };
    auto onOff = [&](size_t i) { return Choice(i < w.size() ? w[i] : "", {"on", "off"}, where); };
    auto addRemove = [&](size_t i) {
      return Choice(i < w.size() ? w[i] : "", {"add", "remove"}, where);
    };
    const std::string& c = w[0];
    if (c == "message") {
      add(10110, {}, rest);
    } else if (c == "more") {
      add(20110, {}, rest);
    } else if (c == "face") { // face FILE INDEX, or "face" alone to remove it
      add(10130, {w.size() > 2 ? num(2) : 0, 0, 0}, w.size() > 1 ? w[1] : "");
    } else if (c == "switch") { // switch ID on|off
      add(10210, {0, num(1), num(1), onOff(2)});
    } else if (c == "items") { // items add|remove ID COUNT
      add(10320, {addRemove(1), 0, num(2), 0, num(3)});
    } else if (c == "gold") { // gold add|remove AMOUNT
      add(10310, {addRemove(1), 0, num(2)});
    } else if (c == "party") { // party add|remove HERO
      add(10330, {addRemove(1), 0, num(2)});
    } else if (c == "full-heal") { // the whole party
      add(10490, {0, 0});
    } else if (c == "shop") { // shop KIND STYLE ITEM...
      std::vector<int32_t> p = {num(1), num(2), 0, 0};
      for (size_t i = 3; i < w.size(); ++i) p.push_back(num(i));
      add(10720, p);
    } else if (c == "traded") {
      add(20720, {});
    } else if (c == "not-traded") {
      add(20721, {});
    } else if (c == "inn") { // inn STYLE PRICE
      add(10730, {num(1), num(2)});
    } else if (c == "stay") {
      add(20730, {});
    } else if (c == "leave") {
      add(20731, {});
    } else if (c == "transfer") { // transfer MAP X Y [DIRECTION]
      std::vector<int32_t> p = {num(1), num(2), num(3)};
      if (w.size() > 4) p.push_back(Choice(w[4], {"keep", "up", "right", "down", "left"}, where));
      add(10810, p);
    } else if (c == "if-switch") { // if-switch ID on|off
      add(12010, {0, num(1), onOff(2)});
    } else if (c == "else") {
      add(22010, {});
    } else if (c == "end") {
      add(22011, {});
    } else if (c == "sound") { // sound NAME
      add(11550, {100, 100, 50}, w.size() > 1 ? w[1] : "");
    } else if (c == "wait") { // wait TENTHS
      add(11410, {num(1)});
    } else if (c == "erase") {
      add(12320, {});
    } else {
      // CODE P0 P1 ... [| TEXT]
      std::vector<int32_t> p;
      size_t i = 1;
      for (; i < w.size() && w[i] != "|"; ++i) p.push_back(num(i));
      size_t bar = text.find(" | ");
      add(num(0), p, bar == std::string::npos ? "" : text.substr(bar + 3));
    }
  }

private:
  std::string Path;
  std::vector<TSourceLine> Lines;
  size_t At = 0;
  std::map<char, int32_t> Legend;
};

int ConvertMap(const std::string& source, const std::string& out) {
  TQorMap map(0);
  TMapSource(source, ReadWholeFile(source)).Convert(map);
  TJsonValue fields = RecordToJson(map);
  TJsonValue json = TJsonValue::Object();
  json.Add("kind", TJsonValue::String("map"));
  for (auto& member : fields.Members)
    if (member.first != "ID") json.Add(member.first, std::move(member.second));
  ReplaceFileAtomically(out, WriteJson(json));
  return 0;
}

// ---- Database shorthands

TJsonValue* FindMember(TJsonValue& object, const std::string& key) {
  for (auto& member : object.Members)
    if (member.first == key) return &member.second;
  return nullptr;
}

// {"MaxHP": [level 1, level 99], ...}: straight lines from level 1 to 99.
void ExpandStatCurves(TJsonValue& field, const std::string& where) {
  static const char* kinds[] = {"MaxHP", "MaxSP", "Attack", "Defense", "Spirit", "Agility"};
  TStatCurves curves;
  curves.Clear();
  for (const auto& [key, ends] : field.Members) {
    int kind = 0;
    while (kind < StatKindCount && key != kinds[kind]) ++kind;
    if (kind == StatKindCount) Fail(where, "unknown stat \"" + key + "\"");
    if (ends.Kind != TJsonValue::jArray || ends.Items.size() != 2)
      Fail(where, key + ": expected [first, last]");
    int32_t first = JsonInt(ends.Items[0], key), last = JsonInt(ends.Items[1], key);
    for (int level = 1; level <= MaxStatLevel; ++level)
      curves.Set(kind, level, first + (last - first) * (level - 1) / (MaxStatLevel - 1));
  }
  field = TJsonValue::String(ToHex(std::string(curves.Bytes.begin(), curves.Bytes.end())));
}

// [id, ...]: the seven battle command ids, missing ones -1.
void ExpandBattleCommands(TJsonValue& field, const std::string& where) {
  std::array<int32_t, 7> ids;
  ids.fill(-1);
  if (field.Items.size() > ids.size()) Fail(where, "at most seven battle commands");
  for (size_t i = 0; i < field.Items.size(); ++i) ids[i] = JsonInt(field.Items[i], where);
  TBattleCommands commands;
  commands.Fill(ids);
  field = TJsonValue::String(ToHex(std::string(commands.Bytes.begin(), commands.Bytes.end())));
}

// [weapon, shield, armour, helmet, accessory]: the item ids a hero starts with.
void ExpandInitialEquipment(TJsonValue& field, const std::string& where) {
  if (field.Items.size() != 5) Fail(where, "InitialEquipment: expected five item ids");
  std::string bytes;
  for (const TJsonValue& id : field.Items) {
    int32_t item = JsonInt(id, where);
    if (item < 0 || item > 0xffff) Fail(where, "InitialEquipment: item ids are 16-bit");
    bytes += static_cast<char>(item);
    bytes += static_cast<char>(item >> 8);
  }
  field = TJsonValue::String(ToHex(bytes));
}

// Passability as a number or words joined by '+': block, down, left, right, up, pass (all
// four), above, wall, counter.
int32_t PassabilityValue(const std::string& text, const std::string& where) {
  static const std::map<std::string, int32_t> words = {
      {"block", 0}, {"down", 1},   {"left", 2},  {"right", 4},   {"up", 8},
      {"pass", 15}, {"above", 16}, {"wall", 32}, {"counter", 64}};
  int32_t value = 0;
  std::istringstream in(text);
  for (std::string word; std::getline(in, word, '+');) {
    auto found = words.find(word);
    value |= found != words.end() ? found->second : Number(word, where);
  }
  return value;
}

bool IsTileId(int32_t id) {
  return (id >= 0 && id < 3150) || (id >= 4000 && id < 4600) ||
         (id >= 5000 && id < 5000 + LowerTileCount - 18) ||
         (id >= 10000 && id < 10000 + UpperTileCount);
}

// ["FIRST[-LAST] VALUE", ...] over tile ids, onto the table the record's Clear gives.
void ExpandTileTable(TJsonValue& field, const std::string& name, const std::string& where) {
  TQorChipSetItem chipSet(1);
  bool terrain = name == "Terrain", upper = name == "UpperPassability";
  std::vector<int32_t> table;
  if (terrain)
    table.assign(chipSet.Terrain.begin(), chipSet.Terrain.end());
  else if (upper)
    table.assign(chipSet.UpperPassability.begin(), chipSet.UpperPassability.end());
  else
    table.assign(chipSet.LowerPassability.begin(), chipSet.LowerPassability.end());
  for (const TJsonValue& rule : field.Items) {
    std::vector<std::string> w = Words(rule.Text);
    if (rule.Kind != TJsonValue::jString || w.size() != 2)
      Fail(where, name + ": expected \"FIRST[-LAST] VALUE\"");
    size_t dash = w[0].find('-');
    int32_t first = Number(w[0].substr(0, dash), where);
    int32_t last = dash == std::string::npos ? first : Number(w[0].substr(dash + 1), where);
    int32_t value = terrain ? Number(w[1], where) : PassabilityValue(w[1], where);
    if (!IsTileId(first) || !IsTileId(last) || first > last)
      Fail(where, name + ": no tile range \"" + w[0] + "\"");
    for (int32_t id = first; id <= last; ++id) {
      if (!IsTileId(id) || (id >= 10000) != upper)
        Fail(where, name + ": tile " + std::to_string(id) + " is not in this table");
      table[static_cast<size_t>(TQorChipSetItem::TileIndexOf(id))] = value;
    }
  }
  std::string bytes;
  for (int32_t value : table) {
    bytes += static_cast<char>(value);
    if (terrain) bytes += static_cast<char>(value >> 8);
  }
  field = TJsonValue::String(ToHex(bytes));
}

// The member, when it is there and of the shorthand's kind, through expand.
void ExpandMember(TJsonValue& record, const char* name, TJsonValue::TKind kind,
                  const std::function<void(TJsonValue&)>& expand) {
  TJsonValue* field = FindMember(record, name);
  if (field != nullptr && field->Kind == kind) expand(*field);
}

// " ID" of a record that has one, for messages.
std::string RecordId(TJsonValue& record) {
  const TJsonValue* id = FindMember(record, "ID");
  return id != nullptr && id->Kind == TJsonValue::jNumber ? " " + std::to_string(JsonInt(*id, "ID"))
                                                          : "";
}

// "Script": ["LINE", ...]: a common event's or a troop page's script in the words of the map
// sources' scripts, nesting by two spaces; the end line is added and ScriptLength set.
void ExpandScript(TJsonValue& record, const std::string& where) {
  TJsonValue* field = FindMember(record, "Script");
  if (field == nullptr || field->Kind != TJsonValue::jArray) return;
  TQorEventScriptList script;
  for (const TJsonValue& line : field->Items) {
    const size_t spaces = line.Text.find_first_not_of(' ');
    if (line.Kind != TJsonValue::jString || spaces == std::string::npos || spaces % 2 != 0)
      Fail(where, "script lines are texts that nest by two spaces");
    TMapSource::AddCommand(script, static_cast<int>(spaces / 2), line.Text.substr(spaces),
                           where + ", script line " + std::to_string(script.GetCount() + 1));
  }
  script.Add()->Code = 0;
  TMemoryStream block;
  script.SaveToStream(block);
  *field = TJsonValue::String(ToHex(block.Bytes()));
  if (TJsonValue* length = FindMember(record, "ScriptLength"))
    *length = TJsonValue::Number(static_cast<double>(block.Bytes().size()));
  else
    record.Add("ScriptLength", TJsonValue::Number(static_cast<double>(block.Bytes().size())));
}

int ExpandDataBase(const std::string& source, const std::string& out) {
  TJsonValue json = ParseJson(ReadWholeFile(source));
  for (const char* table : {"DBPlayer", "DBJob"}) {
    const std::string where = source + ": " + table;
    if (TJsonValue* list = FindMember(json, table))
      for (TJsonValue& record : list->Items) {
        ExpandMember(record, "StatCurves", TJsonValue::jObject,
                     [&](TJsonValue& f) { ExpandStatCurves(f, where); });
        ExpandMember(record, "BattleCommands", TJsonValue::jArray,
                     [&](TJsonValue& f) { ExpandBattleCommands(f, where); });
        ExpandMember(record, "InitialEquipment", TJsonValue::jArray,
                     [&](TJsonValue& f) { ExpandInitialEquipment(f, where); });
      }
  }
  if (TJsonValue* list = FindMember(json, "DBCommonEvent"))
    for (TJsonValue& record : list->Items)
      ExpandScript(record, source + ": DBCommonEvent" + RecordId(record));
  if (TJsonValue* list = FindMember(json, "DBMonGroup"))
    for (TJsonValue& troop : list->Items)
      if (TJsonValue* pages = FindMember(troop, "Pages"))
        for (TJsonValue& page : pages->Items)
          ExpandScript(page, source + ": DBMonGroup" + RecordId(troop) + " page" + RecordId(page));
  const std::string where = source + ": DBChipSet";
  if (TJsonValue* list = FindMember(json, "DBChipSet"))
    for (TJsonValue& record : list->Items)
      for (const char* name : {"Terrain", "LowerPassability", "UpperPassability"})
        ExpandMember(record, name, TJsonValue::jArray,
                     [&](TJsonValue& f) { ExpandTileTable(f, name, where); });
  ReplaceFileAtomically(out, WriteJson(json));
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 4 && std::string(argv[1]) == "map") return ConvertMap(argv[2], argv[3]);
    if (argc == 4 && std::string(argv[1]) == "database") return ExpandDataBase(argv[2], argv[3]);
    const bool help = argc == 2 && std::string(argv[1]) == "--help";
    std::fputs("usage: molven-maps map SOURCE.txt OUT.json\n"
               "       molven-maps database IN.json OUT.json\n",
               help ? stdout : stderr);
    return help ? 0 : 2;
  } catch (const Exception& e) {
    std::fprintf(stderr, "molven-maps: %s\n", e.Message.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "molven-maps: %s\n", e.what());
  }
  return 1;
}
