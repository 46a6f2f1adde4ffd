// The picture commands: show, move and erase.
#include "state/QGD_Scripter.h"

#include "state/QGD_Picture.h"
#include "state/QGD_System.h"

#include <utility>

namespace {

constexpr int FramesPerTenth = 6;

// nullptr for an id beyond the fifty pictures: the command does nothing.
TQorgPictureItem* Picture(int32_t id) {
  return QorgPicture->FindItem(id);
}

// (P2, P3), or the variables they name when P1 is set.
std::pair<int32_t, int32_t> PicturePosition(TQorgSystem& system, const TQorEventScriptLine& line) {
  if (line.GetParam(1) == 0) return {line.GetParam(2), line.GetParam(3)};
  return {system.GetVariable(line.GetParam(2)), system.GetVariable(line.GetParam(3))};
}

} // namespace

void TQorgBaseScripter::CmdShowPicture(TQorgScriptData&, const TQorEventScriptLine& line) {
  const auto [x, y] = PicturePosition(System(), line);
  // Shorter lines carry one transparency for both halves.
  const int32_t bottom = line.GetParamCount() > 15 ? line.GetParam(14) : line.GetParam(6);
  TQorgPictureItem* picture = Picture(line.GetParam(0));
  if (picture == nullptr) return;
  picture->Show(line.Text, x, y, line.GetParam(4) != 0, line.GetParam(5), line.GetParam(6), bottom,
                line.GetParam(7) != 0, line.GetParam(8), line.GetParam(9), line.GetParam(10),
                line.GetParam(11), line.GetParam(12), line.GetParam(13));
}

void TQorgBaseScripter::CmdMovePicture(TQorgScriptData&, const TQorEventScriptLine& line) {
  const auto [x, y] = PicturePosition(System(), line);
  const int32_t bottom = line.GetParamCount() > 16 ? line.GetParam(16) : line.GetParam(6);
  const int32_t frames = line.GetParam(14) * FramesPerTenth;
  TQorgPictureItem* picture = Picture(line.GetParam(0));
  if (picture == nullptr) return;
  picture->Move(x, y, line.GetParam(5), line.GetParam(6), bottom, line.GetParam(8),
                line.GetParam(9), line.GetParam(10), line.GetParam(11), line.GetParam(12),
                line.GetParam(13), frames);
  if (line.GetParam(15) != 0) WaitFrames(frames);
}

void TQorgBaseScripter::CmdErasePicture(TQorgScriptData&, const TQorEventScriptLine& line) {
  if (TQorgPictureItem* picture = Picture(line.GetParam(0))) picture->Erase();
}
