#pragma once

// What the manager tells repeated pins apart by: the MD5 of the content a
// user sees (see CalcMimieDataHash). Hashing a large picture takes longer
// than making its pin, so the pin's digest is worked out on the thread pool;
// two digests are only compared in full when their picture sizes and other
// parts already agree, and whoever needs the value first while it is still
// pending works it out on its own thread.

#include <QByteArray>
#include <QSize>

#include <memory>

class QMimeData;

class PinContentDigest
{
public:
    // No content: equal to nothing.
    PinContentDigest() = default;
    // Takes the content's parts (the picture is shared, not copied).
    explicit PinContentDigest(const QMimeData *data);

    // Starts working the value out on the thread pool.
    void computeInBackground() const;
    QByteArray value() const;
    bool isNull() const { return !d; }
    // Same picture size, same other parts and the same MD5.
    bool sameContent(const PinContentDigest &other) const;

private:
    struct State;
    std::shared_ptr<State> d;
};
