// Marks the inside of a Qt virtual (paint, data, close): the scheduler must
// never be entered from there.
#pragma once

namespace qv::qtui {

class VirtualGuard {
 public:
  VirtualGuard() { ++depth_; }
  ~VirtualGuard() { --depth_; }
  VirtualGuard(const VirtualGuard&) = delete;
  VirtualGuard& operator=(const VirtualGuard&) = delete;
  static int depth() { return depth_; }

 private:
  static int depth_;
};

}  // namespace qv::qtui
