// The registered journal host, with the headless one in its place until the shell
// registers its own.

#include "journal/JournalHost.h"

namespace {
JournalHost s_headless;
JournalHost* s_pHost = nullptr;
} // namespace

JournalHost::~JournalHost() = default;

JournalHost& JournalHost::get() { return s_pHost ? *s_pHost : s_headless; }

void JournalHost::install(JournalHost* host) { s_pHost = host; }
