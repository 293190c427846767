/// \file RecordingObject.h
/// A script object for tests: members by name, each call recorded with its arguments and
/// line, answers and failures chosen per member.
#pragma once

#include "script/ScriptObject.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

struct RecordedCall {
  std::wstring member;
  std::vector<script::Variant> args;
  int line;
};

class RecordingObject : public script::ScriptObject {
public:
  using Handler = std::function<script::Variant(std::vector<script::Variant>&, int line)>;

  /// Members answer Empty unless a handler is given.
  explicit RecordingObject(std::vector<std::wstring> members) : m_members(std::move(members)) {}

  void on(const std::wstring& member, Handler h) { m_handlers[member] = std::move(h); }

  int memberId(std::wstring_view name) override {
    for (size_t i = 0; i < m_members.size(); ++i)
      if (script::namesEqual(m_members[i], name)) return static_cast<int>(i);
    return -1;
  }

  script::Variant invoke(int id, std::vector<script::Variant>& args, int line) override {
    const std::wstring& name = m_members[static_cast<size_t>(id)];
    calls.push_back(RecordedCall{name, args, line});
    auto it = m_handlers.find(name);
    if (it != m_handlers.end()) return it->second(args, line);
    return script::Variant();
  }

  std::vector<RecordedCall> calls;

private:
  std::vector<std::wstring> m_members;
  std::map<std::wstring, Handler> m_handlers;
};
