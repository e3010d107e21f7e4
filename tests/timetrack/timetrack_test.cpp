/*
 * Checks that a TGraphicControl2 can be built and destroyed without crashing.
 */
#include "controls/TimeTrack.h"
#include <gtest/gtest.h>
TEST(TimeTrack, Builds) { TGraphicControl2 t; }
