// Something that finishes later (a web request, a load). Routines wait for one with WaitForAsync; other code
// polls IsDone() once per frame.
#pragma once

namespace engine {

class AsyncOperation {
public:
  virtual ~AsyncOperation() = default;
  virtual bool IsDone() const = 0;
  virtual float Progress() const { return IsDone() ? 1.0f : 0.0f; }
};

}  // namespace engine
