/// \file Options.h
/// The application settings: named values (text, whole numbers, switches) read with a
/// default when unset. The settings file comes later; for now they live in memory.
#pragma once

#include "tarnel/AString.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>

class Options {
public:
  /// The program's settings.
  static Options& instance();

  /// The value of `name`, or `fallback` when it is unset or was set as another kind.
  /// Names compare without regard to case, as in a settings file.
  AString getString(std::string_view name, const AString& fallback = AString()) const;
  int getInt(std::string_view name, int fallback = 0) const;
  bool getBool(std::string_view name, bool fallback = false) const;

  void setString(std::string_view name, const AString& value);
  void setInt(std::string_view name, int value);
  void setBool(std::string_view name, bool value);

  bool contains(std::string_view name) const;
  /// True when the name was set.
  bool remove(std::string_view name);
  void clear();

  /// Opening a document's saved windows turns the many-open-views warning off for a while.
  bool getSuppressOpenViewsWarning() const;
  void setSuppressOpenViewsWarning(bool suppress);

private:
  struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using Value = std::variant<AString, int, bool>;

  template <class T> T get(std::string_view name, const T& fallback) const;
  void set(std::string_view name, Value value);

  std::map<std::string, Value, NoCaseLess> m_values;
};
