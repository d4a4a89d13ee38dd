// Values the installer may change: the maker's notice on the main screen and
// the telephone number of the ordering notice.
#pragma once

inline constexpr const char* MakerName = "K&V Software Works";
inline constexpr const char* MakerYear = "Copyright (c) 2026";
inline constexpr const char* MakerRights = "All rights reserved";
inline constexpr const char* OrderingTelephone = "555-0100";
