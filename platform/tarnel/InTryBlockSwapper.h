/// \file InTryBlockSwapper.h
/// The process-wide flag that says a guarded call is running: code whose exceptions a
/// caller catches and reports (regeneration, the making of a view's graphics) sets it for
/// the call and gives back the value it found.
#pragma once

class InTryBlockSwapper {
public:
  /// True while a guarded call runs.
  static inline bool sInTryBlock = false;

  explicit InTryBlockSwapper(bool inTryBlock = true) : m_saved(sInTryBlock) {
    sInTryBlock = inTryBlock;
  }
  ~InTryBlockSwapper() { sInTryBlock = m_saved; }
  InTryBlockSwapper(const InTryBlockSwapper&) = delete;
  InTryBlockSwapper& operator=(const InTryBlockSwapper&) = delete;

private:
  bool m_saved;
};
