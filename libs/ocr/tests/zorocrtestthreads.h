#pragma once

// Sets the engine's thread count for as long as it lives.

#include <QByteArray>
#include <QtGlobal>

namespace ZorOcrTestThreads {

struct ThreadLimit
{
    explicit ThreadLimit(int threads) { qputenv("ZORBEL_OCR_THREADS", QByteArray::number(threads)); }
    ~ThreadLimit() { qunsetenv("ZORBEL_OCR_THREADS"); }
    ThreadLimit(const ThreadLimit &) = delete;
    ThreadLimit &operator=(const ThreadLimit &) = delete;
};

} // namespace ZorOcrTestThreads
