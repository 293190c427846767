/// \file BasicWarning.h
/// The general warning about one element, with a fixed message per kind, that the user
/// may ignore; stored with the document's ignored warnings once ignored.
#pragma once

#include "model/ADocWarnings.h"
#include "tarnel/ElementId.h"
#include "tarnel/StoredDomain.h"

#include <cstdint>

/// Which warning; each kind posts one message of the string table. Stored as 32 bits.
enum BasicWarningType : int32_t {
  RoofAboveMaxHeight = 0,    ///< 33333
  StairsStepsIncomplete = 1, ///< 38536
  WallUpToMissingRoof = 2,   ///< 38774
  WallFromMissingRoof = 3,   ///< 38775
};
template <>
struct StoredDomain<BasicWarningType> : StoredRange<RoofAboveMaxHeight, WallFromMissingRoof> {};

class BasicWarning : public PostedWarning {
  DECLARE_SERIAL(BasicWarning)
public:
  BasicWarning(ElementId id, BasicWarningType type) : m_id(id), m_type(type) {}
  ~BasicWarning() override;

  /// The predicate's answer for the warning's element.
  bool shouldDelete(const qel::Closure1<ElementId, bool>& isGone) const override;
  /// A BasicWarning about the same element of the same kind; false for null.
  bool isSame(const PostedWarning* other) const override;
  PostedWarning* copy() const override;
  /// Posts the kind's message as a plain warning about the element, with an ignore
  /// callback (kind 10) owning a copy of this warning. A kind outside 0 to 3 posts nothing.
  Err postWarning(const ControlledDocAccess& access) override;

  ElementId getElementId() const { return m_id; }
  BasicWarningType getType() const { return m_type; }
  /// The message of a kind, or 0 for a kind the program does not know.
  static unsigned messageIdOf(BasicWarningType type);

protected:
  /// For reading: element -1, kind unset until read.
  BasicWarning() = default;

private:
  static AObject* createForReading();

  ElementId m_id;
  BasicWarningType m_type = RoofAboveMaxHeight;
};
