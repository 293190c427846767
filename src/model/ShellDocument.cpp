/*
 * Gives the abstract shell interface its out-of-line destructor, nothing more.
 */
#include "model/ShellDocument.h"

ShellDocument::~ShellDocument() = default;
