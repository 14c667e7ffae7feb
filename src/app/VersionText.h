#pragma once

#include <string>
#include <string_view>

// The version line of the about box, read from the path the build recorded
// for the program's main source file: the folder holding it is named after
// the product, "_r" and three numbers ("Tolvar2_r000_001_002src" gives
// "0.1(build 002)"). Of several folders with that key the last one counts, so
// the folder the source was checked out into cannot stand in for it. Without
// the key the version is "-.-(build -)".
[[nodiscard]] std::string VersionFromSourcePath(std::string_view sourcePath);

// "Tolvar2 version <version>".
[[nodiscard]] std::string VersionLine(std::string_view sourcePath);
