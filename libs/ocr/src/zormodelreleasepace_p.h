#pragma once

#include "zorocr2_export.h"

#include <QtGlobal>

namespace ZorOcr {

// How long idle models wait before their sessions go. The runtime keeps a
// few kilobytes of every session it made and ended until the program ends,
// so models wanted again soon after they went stay twice as long the next
// time (up to kMostFactor times the base wait); a rest longer than
// kSoonFactor waits brings the base wait back.
class ZOROCR2_TESTS_EXPORT ZorModelReleasePace
{
public:
    static constexpr int kSoonFactor = 6;
    static constexpr int kMostFactor = 32;

    // The wait for a given base wait.
    int waitMs(int baseMs) const;
    // A task needs the models (at `nowMs` on a steady clock).
    void wanted(qint64 nowMs, int baseMs);
    // The sessions went.
    void released(qint64 nowMs);

private:
    int m_factor = 1;
    qint64 m_releasedAt = -1;
};

} // namespace ZorOcr
