/*
 * Turns numeric results of sound output and ADPCM conversion into the names shown in error
 * messages. General codes go through a switch and sound-facility codes through a table, while
 * conversion codes index two arrays by range. Both functions end in the same fallback text.
 */
#include "media/DirectSound.h"

namespace {

// The system's text for E_FAIL stands for every code without a name.
const char* const UnspecifiedError = "Unspecified error";

} // namespace

std::string DirectSoundErrorName(int32_t code) {
  switch (code) {
  case DS_E_NOTIMPL:
    return "DSERR_UNSUPPORTED";
  case DS_E_FAIL:
    return "DSERR_GENERIC";
  case DS_CLASS_E_NOAGGREGATION:
    return "DSERR_NOAGGREGATION";
  case DS_E_OUTOFMEMORY:
    return "DSERR_OUTOFMEMORY";
  case DS_E_INVALIDARG:
    return "DSERR_INVALIDPARAM";
  default:
    break;
  }
  static const struct {
    int Code;
    const char* Name;
  } facility[] = {{10, "DSERR_ALLOCATED"},           {30, "DSERR_CONTROLUNAVAIL"},
                  {50, "DSERR_INVALIDCALL"},         {70, "DSERR_PRIOLEVELNEEDED"},
                  {100, "DSERR_BADFORMAT"},          {120, "DSERR_NODRIVER"},
                  {130, "DSERR_ALREADYINITIALIZED"}, {150, "DSERR_BUFFERLOST"},
                  {160, "DSERR_OTHERAPPHASPRIO"},    {170, "DSERR_UNINITIALIZED"}};
  // The table holds the low part of each code; DirectSoundCode adds the facility bits, so 10 is
  // compared as 0x8878000A.
  for (const auto& entry : facility)
    if (code == DirectSoundCode(entry.Code)) return entry.Name;
  return UnspecifiedError;
}

std::string AcmErrorName(int32_t code) {
  static const char* const multimedia[] = {
      "ERROR",      "BADDEVICEID", "NOTENABLED",   "ALLOCATED",   "INVALHANDLE",
      "NODRIVER",   "NOMEM",       "NOTSUPPORTED", "BADERRNUM",   "INVALFLAG",
      "INVALPARAM", "HANDLEBUSY",  "INVALIDALIAS", "BADDB",       "KEYNOTFOUND",
      "READERROR",  "WRITEERROR",  "DELETEERROR",  "VALNOTFOUND", "NODRIVERCB"};
  static const char* const acm[] = {"ACMERR_NOTPOSSIBLE", "ACMERR_BUSY", "ACMERR_UNPREPARED",
                                    "ACMERR_CANCELED"};
  // Codes start at 1 and the array at 0: 1 gives MMSYSERR_ERROR and 20 gives MMSYSERR_NODRIVERCB.
  // The bound must match the array's length.
  if (code >= 1 && code <= 20) return std::string("MMSYSERR_") + multimedia[code - 1];
  if (code >= 512 && code <= 515) return acm[code - 512];
  return UnspecifiedError;
}
