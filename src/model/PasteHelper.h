/// \file PasteHelper.h
/// The cut-and-paste helper that element kinds create on first request. The element base
/// only owns and destroys it; its operations belong to the kinds that make one.
#pragma once

class PasteHelper {
public:
  virtual ~PasteHelper();

protected:
  PasteHelper() = default;
};
