/*
 * Tests one script line against a table keyed by command code and answers with the first thing
 * wrong, or with an empty string. The lookup comes first, then the parameter count, then the
 * ranges in table order, and last the command's own rule if it has one. A rule therefore runs only
 * on a line whose count and ranges have passed. The table is built once, on first use, and only
 * read after that.
 */
#include "ScriptChecks.h"

#include "data/QD_MoveRoute.h"
#include "platform/SysUtils.h"

#include <functional>
#include <map>
#include <memory>

namespace {

// One parameter's allowed values, both ends included. Index counts from 0, as the P numbers in the
// messages do. Name is not owned: the table points it at string literals, which last as long as
// the program.
struct TParamRange {
  int Index;
  int32_t Low, High;
  const char* Name;
};

// A count of -1 for Most: any number of parameters from Least on (goods, route bytes).
struct TCommandShape {
  int Least, Most;
  std::vector<TParamRange> Ranges;
  // A further rule of the values: why they fail it, or empty.
  std::function<std::string(const std::vector<int32_t>&)> Rule;
};

// A parameter past the end of a line reads 0.
int32_t Param(const std::vector<int32_t>& params, size_t i) {
  return i < params.size() ? params[i] : 0;
}

// A move route given as parameters from P4 on, a byte each, must be whole commands of the codes
// a route carries out.
std::string RouteBytesProblem(const std::vector<int32_t>& params) {
  std::string bytes;
  // P0 to P3 are not route bytes and are skipped here. A line of exactly four parameters leaves
  // the string empty.
  for (size_t i = 4; i < params.size(); ++i) {
    // This test has to precede the cast below: narrowed to a byte, 256 would turn into 0 and pass
    // for a different route byte.
    if (params[i] < 0 || params[i] > 255)
      return "the route byte P" + std::to_string(i) + " is " + std::to_string(params[i]) +
             ", not 0 to 255";
    bytes += static_cast<char>(params[i]);
  }
  TMemoryStream block(bytes);
  std::vector<std::unique_ptr<TQorMoveRouteItem>> commands;
  try {
    // Where one command ends and the next begins is left to the decoder. A route cut inside a
    // command shows as a read past the end, and only that exception becomes a message; others go
    // on to the caller.
    DecodeMoveRoute(block, commands);
  } catch (const EReadError&) {
    return "the route bytes end inside a command";
  }
  for (const auto& command : commands)
    if (command->Code < 0 || command->Code > 41)
      return "the route holds code " + std::to_string(command->Code) + ", not one of 0-41";
  return "";
}

// An entry reads code, least count, most count, ranges and rule; a range reads index, low, high
// and name. Entry 10140 thus takes exactly one parameter, and P0 must be 0 to 5. A code may stand
// here once only, because a map keeps a single entry per key. The static local lives to the end of
// the program, so the reference returned stays valid.
const std::map<int32_t, TCommandShape>& Shapes() {
  // Parameter counts: the parameters a command reads, fewer only where it reads the last ones
  // by the line's count (a transfer's direction, a battle's condition, formation and terrain).
  static const std::map<int32_t, TCommandShape> shapes = {
      // Flow.
      {1005, {1, 1, {}, {}}},
      {12010, {1, 5, {{0, 0, 10, "condition kind"}}, {}}},
      {12110, {1, 1, {}, {}}},
      {12120, {1, 1, {}, {}}},
      {12210, {0, 0, {}, {}}},
      {12220, {0, 0, {}, {}}},
      {22210, {0, 0, {}, {}}},
      {12310, {0, 0, {}, {}}},
      {12320, {0, 0, {}, {}}},
      {12330, {2, 3, {{0, 0, 2, "event kind"}}, {}}},
      {22010, {0, 0, {}, {}}},
      // State, heroes and messages.
      {10110, {0, 0, {}, {}}},
      {10120, {4, 4, {}, {}}},
      {10130, {3, 3, {}, {}}},
      {10140, {1, 1, {{0, 0, 5, "cancel kind"}}, {}}},
      {20140, {1, 1, {{0, 0, 4, "choice index"}}, {}}},
      {10150, {2, 2, {}, {}}},
      {10210, {4, 4, {{0, 0, 2, "range kind"}, {3, 0, 2, "operation"}}, {}}},
      {10220,
       {6, 7, {{0, 0, 2, "range kind"}, {3, 0, 5, "operation"}, {4, 0, 8, "operand kind"}}, {}}},
      {10230, {6, 6, {{0, 0, 2, "action"}, {1, 0, 1, "operand kind"}}, {}}},
      {10310, {3, 3, {{0, 0, 1, "add or remove"}, {1, 0, 1, "operand kind"}}, {}}},
      {10320,
       {5,
        5,
        {{0, 0, 1, "add or remove"}, {1, 0, 1, "operand kind"}, {3, 0, 1, "operand kind"}},
        {}}},
      {10330, {3, 3, {{0, 0, 1, "add or remove"}, {1, 0, 1, "operand kind"}}, {}}},
      {10410, {6, 6, {{0, 0, 2, "target"}, {2, 0, 1, "gain or lose"}}, {}}},
      {10420, {6, 6, {{0, 0, 2, "target"}, {2, 0, 1, "gain or lose"}}, {}}},
      {10430, {6, 6, {{0, 0, 2, "target"}, {2, 0, 1, "raise or lower"}, {3, 0, 5, "stat"}}, {}}},
      {10440, {5, 5, {{0, 0, 2, "target"}, {2, 0, 1, "learn or forget"}}, {}}},
      {10450, {5, 5, {{0, 0, 2, "target"}, {2, 0, 1, "equip or remove"}}, {}}},
      {10460, {6, 6, {{0, 0, 2, "target"}, {2, 0, 1, "recover or damage"}}, {}}},
      {10470, {5, 5, {{0, 0, 2, "target"}, {2, 0, 1, "recover or consume"}}, {}}},
      {10480, {4, 4, {{0, 0, 2, "target"}, {2, 0, 1, "inflict or remove"}}, {}}},
      {10490, {2, 2, {{0, 0, 2, "target"}}, {}}},
      {10500, {8, 8, {{0, 0, 2, "target"}}, {}}},
      {1008, {7, 7, {{0, 0, 2, "target"}}, {}}},
      {1009, {4, 4, {{0, 0, 2, "target"}}, {}}},
      {10610, {1, 1, {}, {}}},
      {10620, {1, 1, {}, {}}},
      {10630, {3, 3, {}, {}}},
      {10640, {2, 2, {}, {}}},
      {10650, {2, 2, {{0, 0, 2, "vehicle"}}, {}}},
      {10660, {5, 5, {{0, 0, 6, "music slot"}}, {}}},
      {10670, {4, 4, {{0, 0, 11, "sound slot"}}, {}}},
      {10680, {2, 2, {}, {}}},
      {10690, {2, 2, {{0, 0, 5, "transition slot"}}, {}}},
      // Battle.
      {1006, {2, 3, {{0, 0, 2, "who"}}, {}}},
      {1007, {3, 3, {}, {}}},
      {13110, {5, 5, {{1, 0, 1, "raise or lower"}, {2, 0, 2, "amount kind"}}, {}}},
      {13120, {4, 4, {{1, 0, 1, "raise or lower"}, {2, 0, 1, "amount kind"}}, {}}},
      {13130, {3, 3, {{1, 0, 1, "inflict or remove"}}, {}}},
      {13150, {1, 1, {}, {}}},
      {13210, {0, 0, {}, {}}},
      {13260, {3, 5, {}, {}}},
      {13410, {0, 0, {}, {}}},
      // Scenes and placement.
      {10710,
       {6,
        9,
        {{0, 0, 1, "troop kind"},
         {2, 0, 2, "background kind"},
         {3, 0, 2, "escape"},
         {4, 0, 1, "defeat"},
         {5, 0, 1, "first strike"},
         {6, 0, 4, "battle condition"},
         {7, 0, 2, "formation"}},
        {}}},
      {20710, {0, 0, {}, {}}},
      {20711, {0, 0, {}, {}}},
      {20712, {0, 0, {}, {}}},
      {10720, {4, -1, {{0, 0, 2, "shop kind"}, {1, 0, 2, "message style"}}, {}}},
      {20720, {0, 0, {}, {}}},
      {20721, {0, 0, {}, {}}},
      {10730, {2, 2, {{0, 0, 1, "message style"}}, {}}},
      {20730, {0, 0, {}, {}}},
      {20731, {0, 0, {}, {}}},
      {10740, {3, 3, {}, {}}},
      {10810, {3, 4, {{3, 0, 4, "direction"}}, {}}},
      {10820, {3, 3, {}, {}}},
      {10830, {3, 4, {{3, 0, 4, "direction"}}, {}}},
      {10840, {0, 0, {}, {}}},
      {10850, {5, 6, {{0, 0, 2, "vehicle"}, {5, 0, 4, "direction"}}, {}}},
      {10860, {4, 5, {{4, 0, 4, "direction"}}, {}}},
      {10870, {2, 2, {}, {}}},
      {10910, {4, 4, {}, {}}},
      {10920, {4, 4, {}, {}}},
      {12420, {0, 0, {}, {}}},
      {12510, {0, 0, {}, {}}},
      // Screen, pictures, movement, audio and map.
      {11010, {1, 1, {}, {}}},
      {11020, {1, 1, {}, {}}},
      {11030, {6, 6, {}, {}}},
      {11040,
       {6, 7, {{0, 0, 31, "red"}, {1, 0, 31, "green"}, {2, 0, 31, "blue"}, {6, 0, 2, "mode"}}, {}}},
      {11050,
       {4,
        5,
        {{4, 0, 2, "mode"}},
        // A timed shake lasts its time: of time 0 it never moves the screen.
        [](const std::vector<int32_t>& p) -> std::string {
          // P4 is optional here: with four parameters it reads 0, so a line with P2 of 0 fails
          // whether P4 is left out or given as 0. With P4 of 1 or 2, a P2 of 0 passes.
          return Param(p, 4) == 0 && Param(p, 2) == 0 ? "a shake of time 0 does nothing" : "";
        }}},
      {11060, {5, 5, {{0, 0, 3, "action"}, {1, 0, 3, "direction"}}, {}}},
      {11070, {2, 2, {{0, 0, 4, "weather"}, {1, 0, 2, "strength"}}, {}}},
      // The picture commands name pictures 1 to 50; no other id is shown.
      {11110,
       {14,
        -1,
        {{0, 1, 50, "picture"}, {12, 0, 2, "effect"}},
        // A picture drawn at no size is not seen.
        [](const std::vector<int32_t>& p) -> std::string {
          // P5 is sure to be present, since a line of fewer than 14 parameters is turned away
          // before rules run. Negative values fail along with 0.
          return Param(p, 5) <= 0
                     ? "a magnification of " + std::to_string(Param(p, 5)) + " shows nothing"
                     : "";
        }}},
      {11120, {16, 17, {{0, 1, 50, "picture"}, {12, 0, 2, "effect"}}, {}}},
      {11130, {1, 1, {{0, 1, 50, "picture"}}, {}}},
      {11210, {4, 4, {}, {}}},
      {11310, {1, 1, {}, {}}},
      {11320, {7, 7, {{1, 0, 31, "red"}, {2, 0, 31, "green"}, {3, 0, 31, "blue"}}, {}}},
      {11330, {4, -1, {}, RouteBytesProblem}},
      {11340, {0, 0, {}, {}}},
      {11350, {0, 0, {}, {}}},
      {11410, {1, 2, {}, {}}},
      {11510, {4, 4, {}, {}}},
      {11520, {1, 1, {}, {}}},
      {11530, {0, 0, {}, {}}},
      {11540, {0, 0, {}, {}}},
      {11550, {3, 3, {}, {}}},
      {11560, {5, 5, {}, {}}},
      {11610, {5, 14, {}, {}}},
      {11710, {1, 1, {}, {}}},
      {11720, {6, 6, {}, {}}},
      {11740, {1, 1, {}, {}}},
      // The substitution tables hold tile indexes of a layer, 0 to 143: 5003 is index 3.
      {11750,
       {3,
        3,
        {{0, 0, 1, "layer"}, {1, 0, 143, "old tile index"}, {2, 0, 143, "new tile index"}},
        {}}},
      {11810, {6, 6, {}, {}}},
      {11820, {1, 1, {}, {}}},
      {11830, {5, 5, {}, {}}},
      {11840, {1, 1, {}, {}}},
      {11910, {0, 0, {}, {}}},
      {11930, {1, 1, {}, {}}},
      {11950, {0, 0, {}, {}}},
      {11960, {1, 1, {}, {}}},
  };
  return shapes;
}

// Words the count message: 4 and -1 give "at least 4", 3 and 3 give "3", 3 and 4 give "3 to 4".
// The open-ended case goes first, or -1 would be printed as an upper limit.
std::string Counts(int least, int most) {
  if (most < 0) return "at least " + std::to_string(least);
  if (least == most) return std::to_string(least);
  return std::to_string(least) + " to " + std::to_string(most);
}

} // namespace

// Example: code 10810 with the parameters 1, 5, 5, 7 has a count within 3 to 4, but P3 is outside
// its range, so the result is "command 10810: the direction (P3) is 7, not 0 to 4".
std::string ScriptLineProblem(int32_t code, const std::vector<int32_t>& params) {
  auto shape = Shapes().find(code);
  // An empty answer therefore also covers codes that are not in the table; it does not show that
  // the code is known.
  if (shape == Shapes().end()) return "";
  const TCommandShape& s = shape->second;
  const std::string command = "command " + std::to_string(code);
  const int count = static_cast<int>(params.size());
  if (count < s.Least || (s.Most >= 0 && count > s.Most))
    return command + " takes " + Counts(s.Least, s.Most) + " parameters, not " +
           std::to_string(count);
  for (const TParamRange& range : s.Ranges) {
    // An optional parameter that is left out has nothing to test: 10860 with four parameters skips
    // its P4 range. This also keeps the index below within the vector.
    if (range.Index >= count) continue;
    const int32_t value = params[static_cast<size_t>(range.Index)];
    if (value < range.Low || value > range.High)
      return command + ": the " + range.Name + " (P" + std::to_string(range.Index) + ") is " +
             std::to_string(value) + ", not " + std::to_string(range.Low) + " to " +
             std::to_string(range.High);
  }
  // An entry written with {} holds an empty std::function, which tests false here; calling it
  // would throw.
  if (s.Rule) {
    const std::string broken = s.Rule(params);
    if (!broken.empty()) return command + ": " + broken;
  }
  return "";
}
