/*
 * Turns a presentation result code into its DDERR_ name with one switch; codes without a case
 * share a general text.
 */
#include "media/DirectDraw.h"

std::string DirectDrawErrorName(int32_t code) {
  switch (code) {
  case DD_E_FAIL:
    return "DDERR_GENERIC";
  case DD_E_NOTIMPL:
    return "DDERR_UNSUPPORTED";
  case DD_E_OUTOFMEMORY:
    return "DDERR_OUTOFMEMORY";
  case DD_E_INVALIDARG:
    return "DDERR_INVALIDPARAMS";
  case DD_CO_E_NOTINITIALIZED:
    return "DDERR_NOTINITIALIZED";
  default:
    return "Unspecified error";
  }
}
