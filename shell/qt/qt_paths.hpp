#pragma once

#include <QString>

#include <filesystem>

namespace velorane {

// Paths cross between the core and Qt as UTF-16 on every system, so no name is lost to a code page.
inline QString toQString(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }
inline std::filesystem::path toPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

}  // namespace velorane
