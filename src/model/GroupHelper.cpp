/*
 * Gives the interface that group kinds implement its out-of-line destructor.
 */
#include "model/GroupHelper.h"

GroupHelper::~GroupHelper() = default;
