// SPDX-License-Identifier: MIT
// The busy pointer, shown while the device library keeps the window waiting.
#pragma once

class BusyCursor {
  public:
    virtual ~BusyCursor() = default;
    virtual void Begin() = 0;
    virtual void End() = 0;
};

// Shows the busy pointer for as long as it lives, also when an error leaves.
class BusyScope {
  public:
    explicit BusyScope(BusyCursor& cursor) : cursor_(cursor) { cursor_.Begin(); }
    ~BusyScope() { cursor_.End(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    BusyCursor& cursor_;
};
