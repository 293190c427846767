/*
 * Checks how a Variant of each kind converts to an integer, a double, a Boolean and text, and
 * which ScriptError it throws when it cannot. A table sends each value through all four
 * conversions, with attempt() turning a throw into nullopt so that refusals stand beside results.
 * Further tests cover the decimal sign under other locales, the error numbers and numbers that go
 * to text and back.
 */
#include "script/Variant.h"
#include "script/ScriptError.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <optional>

using script::ScriptError;
using script::Variant;

namespace {

struct Conversion {
  Variant value;
  std::optional<int32_t> asInt; // nullopt: type mismatch or overflow
  std::optional<double> asDouble;
  std::optional<bool> asBool;
  std::optional<std::wstring> asString;
};

// Catches only ScriptError; another exception passes through and fails the test instead of looking
// like a refused conversion.
template <class F> auto attempt(F f) -> std::optional<decltype(f())> {
  try {
    return f();
  } catch (const ScriptError&) {
    return std::nullopt;
  }
}

} // namespace

TEST(Variant, ConvertsByTheAutomationRules) {
  // True converts to -1. 2147483647.4 still fits an integer because it rounds down to the largest
  // one, while the text 3000000000 works only as a double or a Boolean. "True" as text is a
  // Boolean but no number. Text converted to text stays as it is, blanks included.
  const Conversion cases[] = {
      {Variant(), 0, 0.0, false, L""},
      {Variant(true), -1, -1.0, true, L"True"},
      {Variant(false), 0, 0.0, false, L"False"},
      {Variant(int32_t{42}), 42, 42.0, true, L"42"},
      {Variant(-0.5), 0, -0.5, true, L"-0.5"},
      {Variant(2.5), 2, 2.5, true, L"2.5"}, // half to even
      {Variant(3.5), 4, 3.5, true, L"3.5"},
      {Variant(-2.5), -2, -2.5, true, L"-2.5"},
      {Variant(0.1), 0, 0.1, true, L"0.1"},
      {Variant(1e20), std::nullopt, 1e20, true, L"1E+20"},
      {Variant(1.5e-7), 0, 1.5e-7, true, L"1.5E-07"},
      {Variant(2147483647.4), 2147483647, 2147483647.4, true, L"2147483647.4"},
      {Variant(L"12"), 12, 12.0, true, L"12"},
      {Variant(L" -3.25 "), -3, -3.25, true, L" -3.25 "},
      {Variant(L"1E3"), 1000, 1000.0, true, L"1E3"},
      {Variant(L"70.00000000000000"), 70, 70.0, true, L"70.00000000000000"},
      {Variant(L"abc"), std::nullopt, std::nullopt, std::nullopt, L"abc"},
      {Variant(L"True"), std::nullopt, std::nullopt, true, L"True"},
      {Variant(L"false"), std::nullopt, std::nullopt, false, L"false"},
      {Variant(L"1,5"), std::nullopt, std::nullopt, std::nullopt, L"1,5"},
      {Variant(L"0x10"), std::nullopt, std::nullopt, std::nullopt, L"0x10"},
      {Variant(L"nan"), std::nullopt, std::nullopt, std::nullopt, L"nan"},
      {Variant(L"inf"), std::nullopt, std::nullopt, std::nullopt, L"inf"},
      {Variant(L""), std::nullopt, std::nullopt, std::nullopt, L""},
      {Variant(L"1e400"), std::nullopt, std::nullopt, std::nullopt, L"1e400"},
      {Variant(L"3000000000"), std::nullopt, 3e9, true, L"3000000000"},
      {Variant::missing(), std::nullopt, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.value.typeName() << " "
                 << (c.value.isString()
                         ? std::string(c.value.stringValue().begin(), c.value.stringValue().end())
                         : std::string()));
    EXPECT_EQ(attempt([&] { return c.value.toInt(); }), c.asInt);
    EXPECT_EQ(attempt([&] { return c.value.toDouble(); }), c.asDouble);
    EXPECT_EQ(attempt([&] { return c.value.toBool(); }), c.asBool);
    EXPECT_EQ(attempt([&] { return c.value.toString(); }), c.asString);
  }
}

TEST(Variant, ReadsNumbersInTheCLocaleWhateverTheUsersLocale) {
  const char* previous = std::setlocale(LC_ALL, nullptr);
  // Copied because a later setlocale call may overwrite the string that the pointer refers to.
  std::string saved = previous ? previous : "C";
  // A locale with a decimal comma, where one is installed.
  bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8");
  EXPECT_DOUBLE_EQ(Variant(L"2.5").toDouble(), 2.5);
  EXPECT_EQ(Variant(0.25).toString(), L"0.25");
  EXPECT_THROW(Variant(L"2,5").toDouble(), ScriptError);
  // The locale belongs to the whole process, so it is put back for the tests that follow.
  std::setlocale(LC_ALL, saved.c_str());
  if (!switched) GTEST_LOG_(INFO) << "no locale with a decimal comma installed";
}

TEST(Variant, ConversionErrorsCarryTheirNumbers) {
  try {
    Variant(L"abc").toDouble();
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), script::errc::kTypeMismatch);
    EXPECT_EQ(e.scode(), script::scode::fromError(script::errc::kTypeMismatch));
  }
  try {
    // 1e12 is far above 2147483647, so this is an overflow and not a type mismatch.
    Variant(1e12).toInt();
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), script::errc::kOverflow);
  }
  try {
    Variant(int32_t{1}).toObject();
    FAIL();
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.number(), script::errc::kObjectRequired);
  }
}

TEST(Variant, NumbersWrittenAsTextReadBackTheSame) {
  // Values such as 1/3 have no exact decimal form, so the allowed difference is relative to the
  // value: for 1/3 it is about 3.3e-15.
  for (double d : {0.1, 1.0 / 3.0, -123456.789, 1e-9, 6.02214076e23, 1e15, 999999999999999.0})
    EXPECT_NEAR(Variant(Variant(d).toString()).toDouble(), d, std::fabs(d) * 1e-14) << d;
}
