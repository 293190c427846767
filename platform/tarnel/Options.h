/// \file Options.h
/// The application settings: named values (text, whole numbers, switches) read with a
/// default when unset, kept in memory and written through the store the program installs
/// (the settings file); without a store they live in memory alone.
#pragma once

#include "tarnel/AString.h"

#include <map>
#include <string>
#include <string_view>
#include <variant>

class Options;

/// Where the options are kept between runs (the settings file). Installed by the program.
class OptionsStore {
public:
  virtual ~OptionsStore() = default;
  /// Reads the stored options into `options`; false when nothing could be read.
  virtual bool load(Options& options) = 0;
  /// Writes every option; false when the store could not be written.
  virtual bool save(const Options& options) = 0;
};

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

  /// Installs the store (null: memory alone); not owned. Returns the previous one.
  static OptionsStore* setStore(OptionsStore* store);
  /// Reads the options from the store (the settings file); false without one or on failure.
  bool loadOptions();
  /// Writes the options to the store; true without a store (nothing to write).
  bool saveOptions() const;
  /// Every option as text, by name, for the store.
  std::map<std::string, std::string> textValues() const;
  /// Sets an option from its stored text: "true"/"false" are switches, digits whole numbers.
  void setFromText(std::string_view name, const std::string& text);

  // --- the named options of the application; each setter writes the store and says
  // whether that worked -----------------------------------------------------------------
  AString getDefaultTemplate() const { return getString("DefaultTemplate"); }
  bool setDefaultTemplate(const AString& path);
  AString getTemplatePath() const { return getString("TemplatePath"); }
  bool setTemplatePath(const AString& path);
  AString getAccuRenderRoot() const { return getString("AccuRenderRoot"); }
  bool setAccuRenderRoot(const AString& path);
  bool getSuppressAccuRenderWarning() const { return getBool("SuppressAccuRenderWarning"); }
  bool setSuppressAccuRenderWarning(bool suppress);
  AString getProjectPath() const { return getString("ProjectPath"); }
  bool setProjectPath(const AString& path);
  int getNumberOfOpenViewsToWarn() const { return getInt("NumberOfOpenViewsToWarn", 10); }
  bool setNumberOfOpenViewsToWarn(int count);
  /// A default template must be an existing file with the extension ".zte" (any case).
  static bool validDefaultTemplate(const AString& path);
  /// The templates path must be an existing folder.
  static bool validTemplatePath(const AString& path);

  /// Graphics switches: hardware acceleration, views in black and white, an inverted
  /// background.
  bool getUseGraphicsHardware() const { return getBool("UseGraphicsHardware", true); }
  bool setUseGraphicsHardware(bool use);
  bool getMonochrome() const { return getBool("Monochrome"); }
  bool setMonochrome(bool monochrome);
  bool getInvertBackground() const { return getBool("InvertBackground"); }
  bool setInvertBackground(bool invert);

  /// The many-open-views warning is off when the user stopped it (kept in the settings) or
  /// while it is paused (opening a document's saved windows pauses it for a while).
  bool getSuppressOpenViewsWarning() const;
  bool setSuppressOpenViewsWarning(bool suppress);
  bool isOpenViewsWarningPaused() const { return m_openViewsWarningPaused; }
  /// In memory only: never written to the settings.
  void pauseOpenViewsWarning(bool paused) { m_openViewsWarningPaused = paused; }

private:
  struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  using Value = std::variant<AString, int, bool>;

  template <class T> T get(std::string_view name, const T& fallback) const;
  void set(std::string_view name, Value value);

  std::map<std::string, Value, NoCaseLess> m_values;
  bool m_openViewsWarningPaused = false;
};
