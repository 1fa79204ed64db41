#pragma once

#include <QString>

namespace velmora {

/// Orders names as people count: "clip2" before "clip10", letter case aside; names equal
/// but for case or leading zeros still come in one fixed order, so a sort is repeatable.
bool naturalLess(const QString &a, const QString &b);

} // namespace velmora
