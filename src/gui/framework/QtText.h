#pragma once

#include <QString>

#include <string>
#include <string_view>

// Where internal text meets the widgets: the program keeps code page 932
// bytes, Qt wants UTF-16.
[[nodiscard]] QString QtTextFromCp932(std::string_view cp932);
[[nodiscard]] std::string Cp932FromQtText(const QString& text);
