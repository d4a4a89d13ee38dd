// With KV_TEST_FLUSH_MARKER=1 in the environment the terminal backend writes
// this after every flush: a private OSC string that terminals ignore, so that
// a test driving the program knows the screen is complete.
#pragma once
#include <string_view>

constexpr std::string_view FlushMarkerVariable = "KV_TEST_FLUSH_MARKER";
constexpr std::string_view FlushMarker = "\x1b]7766;kv-flush\x1b\\";
