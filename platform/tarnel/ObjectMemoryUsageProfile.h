/// \file ObjectMemoryUsageProfile.h
/// Where the memory of an object in memory goes, by class: a tree whose root is the
/// object; under each node, one node per class of the objects that the node's objects own
/// or embed, with how many there are (count), the bytes of their own allocations (size:
/// owned objects count their class's size, embedded ones live in their owner's bytes) and
/// the bytes of everything below them as well (total). Built by a walk of the stored
/// fields, so what no data dictionary names (heap text, containers' spare room) is not
/// counted.
#pragma once

#include "tarnel/AString.h"

#include <map>
#include <memory>
#include <vector>

class ARuntimeClass;

class ObjectMemoryUsageProfile {
public:
  struct Statistics {
    int count = 0;
    int size = 0;
    int total = 0;
  };
  /// A node of the profile, valid while the profile lives.
  using Node = const void*;

  /// Profiles `object` (as the data dictionary takes it) of class `cls`.
  ObjectMemoryUsageProfile(const void* object, const ARuntimeClass& cls);
  ~ObjectMemoryUsageProfile();
  ObjectMemoryUsageProfile(const ObjectMemoryUsageProfile&) = delete;
  ObjectMemoryUsageProfile& operator=(const ObjectMemoryUsageProfile&) = delete;

  Node getRoot(Statistics* stats, AString* name) const;
  int numChildren(Node node) const;
  /// The child by index from 0, or null.
  Node getChild(Node node, int index, Statistics* stats, AString* name) const;
  /// The order of siblings: the larger total first, then by name.
  static bool compare(Node a, Node b);

  struct Entry;

private:
  std::unique_ptr<Entry> m_root;
};

/// Writes the process's memory figures (resident and virtual size) as a diagnostic message
/// of the hooks, and returns them.
AString debugMemUsage();
