/// \file PostSaveAction.h
/// Work a document window runs once a save is over: it receives such actions from the
/// in-place family checks and from the building modules.
#pragma once

class ADocument;

class PostSaveAction {
public:
  virtual ~PostSaveAction() = default;
  virtual void operator()(ADocument*& doc) = 0;
};
