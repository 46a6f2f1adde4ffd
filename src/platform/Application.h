// The application object: the message loop with its idle and exception events, the title,
// termination, and the main window's events (keys, close query, activation).
#pragma once

#include "platform/Platform.h"

#include <exception>
#include <functional>
#include <string>

class TApplication : public TPlatformEvents {
public:
  // Game text (CP932): the caption of the error boxes.
  std::string Title;

  // Called whenever the message queue is empty; set done to false to be called again at once
  // instead of waiting for a message first.
  std::function<void(bool& done)> OnIdle;
  // Called for every exception that reaches the application and is a std::exception.
  std::function<void(std::exception_ptr)> OnException;
  // The main window's events.
  std::function<void(int virtualKey, bool repeat, bool alt)> OnKeyDown;
  std::function<void(int virtualKey)> OnKeyUp;
  std::function<void(bool active)> OnActivate;
  std::function<void(int x, int y)> OnMouseMove;
  // Asked when the main window is to be closed; false keeps it open.
  std::function<bool()> OnCloseQuery;

  bool Terminated() const { return IsTerminated; }
  void Terminate() { IsTerminated = true; }
  bool Active() const { return Platform().IsActive(); }

  // Dispatches every pending event. An exception raised by a handler goes to HandleException;
  // the control-flow exceptions that are not std::exceptions pass on to the caller.
  void ProcessMessages();
  void WaitMessage() { Platform().WaitEvent(); }
  // Closes the main window as its close button does: asks OnCloseQuery, then terminates.
  void CloseMainForm();
  // The message loop, until the application terminates.
  void Run();
  void HandleException(std::exception_ptr error);

  // Set once an error box has been shown: the program's exit status is then 1.
  bool ErrorShown = false;

  // TPlatformEvents
  void KeyDown(int virtualKey, bool repeat, bool alt) override;
  void KeyUp(int virtualKey) override;
  void CloseRequested() override;
  void ActiveChanged(bool active) override;
  void MouseMoved(int clientX, int clientY) override;

  // Back to the state of a new program (the shell runs once per process; tests run it often).
  void ResetForRun();

private:
  template <typename F> void Guarded(F&& handler);
  bool IsTerminated = false;
};

extern TApplication Application;
