/// \file MoveHelper.h
/// The move, rotate and mirror helper that element kinds create on first request. The
/// element base only owns and destroys it; its operations belong to the kinds that make one.
#pragma once

class MoveHelper {
public:
  virtual ~MoveHelper();

protected:
  MoveHelper() = default;
};
