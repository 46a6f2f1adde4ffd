/*
 * Passes the back-end's events to the program's handlers and drives the main loop. Each pass of
 * Run pumps events, calls OnIdle and then waits for a message if no more idle work is wanted.
 * Exceptions from handlers and from idle work meet in HandleException, except EAbort, which is
 * dropped. IsTerminated ends the loop, so it is tested again after each step that can set it.
 */
#include "platform/Application.h"

#include "platform/SysUtils.h"

TApplication Application;

template <typename F> void TApplication::Guarded(F&& handler) {
  try {
    handler();
  } catch (const EAbort&) {
    // The silent exception is never reported.
  } catch (const std::exception&) {
    HandleException(std::current_exception());
  }
}

void TApplication::ProcessMessages() {
  Platform().PumpEvents(*this);
}

void TApplication::KeyDown(int virtualKey, bool repeat, bool alt) {
  if (OnKeyDown) Guarded([&] { OnKeyDown(virtualKey, repeat, alt); });
}

void TApplication::KeyUp(int virtualKey) {
  if (OnKeyUp) Guarded([&] { OnKeyUp(virtualKey); });
}

void TApplication::CloseRequested() {
  Guarded([&] { CloseMainForm(); });
}

void TApplication::ActiveChanged(bool active) {
  if (OnActivate) Guarded([&] { OnActivate(active); });
}

void TApplication::MouseMoved(int clientX, int clientY) {
  if (OnMouseMove) Guarded([&] { OnMouseMove(clientX, clientY); });
}

void TApplication::CloseMainForm() {
  if (IsTerminated) return;
  // An unset OnCloseQuery counts as consent.
  if (OnCloseQuery && !OnCloseQuery()) return;
  Terminate();
}

void TApplication::Run() {
  while (!IsTerminated) {
    ProcessMessages();
    if (IsTerminated) break;
    // Starts true so that the loop waits rather than spins when OnIdle is unset, or when it raises
    // before it has cleared done.
    bool done = true;
    try {
      if (OnIdle) OnIdle(done);
    } catch (const EAbort&) {
    } catch (const std::exception&) {
      HandleException(std::current_exception());
    }
    if (done && !IsTerminated) WaitMessage();
  }
}

void TApplication::HandleException(std::exception_ptr error) {
  if (OnException) {
    OnException(error);
    return;
  }
  // An exception_ptr cannot be read directly; rethrowing it is the way to reach what().
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    ErrorShown = true;
    Platform().ShowMessageBox(Title, e.what(), TMessageBoxIcon::Error);
  }
}

void TApplication::ResetForRun() {
  Title.clear();
  OnIdle = nullptr;
  OnException = nullptr;
  OnKeyDown = nullptr;
  OnKeyUp = nullptr;
  OnActivate = nullptr;
  OnMouseMove = nullptr;
  OnCloseQuery = nullptr;
  IsTerminated = false;
  ErrorShown = false;
}
