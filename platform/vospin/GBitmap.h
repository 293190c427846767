/// \file GBitmap.h
/// A bitmap drawn at a model point, at a fixed size on screen: grips and markers. A grip
/// carries a control command that a drag of it runs.
#pragma once

#include "vospin/GNode.h"
#include "vospin/GPoint.h"

#include <cstdint>

/// Node flags of the graphics library that grips set or clear.
namespace GNodeFlags {
inline constexpr uint32_t kGroup = 0x800; ///< a group of grips and crop lines
inline constexpr uint32_t kLeaf = 0x40;   ///< a pickable leaf
inline constexpr uint32_t kHidden = 0x20;
inline constexpr uint32_t kSecret = 0x80;
inline constexpr uint32_t kNoSnap = 0x100;
inline constexpr uint32_t kTitle = 0x400;   ///< a view's title on a sheet
inline constexpr uint32_t kBrowse = 0x1000; ///< a control that browses to what it shows
} // namespace GNodeFlags

class GBitmap : public GNode {
  DECLARE_SERIAL(GBitmap)
public:
  GBitmap() = default;
  GBitmap(int32_t resourceId, const Vec3& at) : m_resourceId(resourceId), m_point(at) {}

  int32_t getResourceId() const { return m_resourceId; }
  Vec3 getPoint() const { return m_point; }
  /// The command a drag of the grip runs; `flag` is kept with it.
  void setControlCommand(int32_t command, bool flag) {
    m_controlCommand = command;
    m_controlFlag = flag;
  }
  int32_t getControlCommand() const { return m_controlCommand; }
  bool isControl() const { return m_controlCommand != 0; }
  uint32_t getFlags() const { return m_flags; }
  void setFlags(uint32_t set, uint32_t clear) { m_flags = (m_flags | set) & ~clear; }

  void addToBox(Outline& box) const override;
  bool hitByRay(const Vec3& origin, const Vec3& direction, double tolerance, double* param,
                Vec3* point) const override;

private:
  int32_t m_resourceId = 0;
  GPoint m_point;
  int32_t m_controlCommand = 0;
  bool m_controlFlag = false;
  uint32_t m_flags = 0;
};

/// A group with the graphics library's group flags.
class GFlagGroup : public GGroup {
  DECLARE_SERIAL(GFlagGroup)
public:
  GFlagGroup() = default;
  explicit GFlagGroup(uint32_t flags) : m_flags(flags) {}
  uint32_t getFlags() const { return m_flags; }

private:
  uint32_t m_flags = 0;
};
