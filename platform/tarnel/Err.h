/// \file Err.h
/// The result code of operations that can fail.
#pragma once

enum Err : int {
  ErrSuccess = 0,
  ErrFailure = 1,
  ErrNotSupported = 7,
  ErrNotFound = 11,
  ErrDuplicate = 13,
  ErrEmptyName = 34,
  ErrNameInUse = 35,
};
