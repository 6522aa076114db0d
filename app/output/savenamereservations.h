#pragma once

// Names handed out for writes that have not finished yet. A queued write's
// file does not exist until it is committed, so a second save within the
// same second would otherwise pick the same "free" name and replace the
// first picture. Any thread.

#include <QString>

#include <memory>

// Keeps a path reserved while it lives; copies share the reservation.
using SaveNameHold = std::shared_ptr<const QString>;

namespace SaveNameReservations {
// True when the path is reserved by an unfinished write.
bool isReserved(const QString &path);
// The first name of path, path_1, path_2 ... that neither exists nor is
// reserved, reserved until the returned hold is released.
SaveNameHold reserveFree(const QString &path);
// Reserves the path as it is (it may exist: an overwrite).
SaveNameHold reserve(const QString &path);
} // namespace SaveNameReservations
