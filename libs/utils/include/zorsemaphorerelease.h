#pragma once

// QSemaphore::release as every program of ours runs it, in place of Qt
// 5.15's own (linked into each program and test program as the object
// library ZorSemaphoreRelease; the dynamic loader finds a program's own
// definition first).
//
// Qt 5.15's release adds the tokens and then, when someone waits, clears the
// semaphore's wake-all bit with a second atomic write. A waiter that saw the
// tokens between the two may already have returned, and a semaphore on its
// stack is gone: the second write clears bit 63 of whatever word stands there
// now. Qt GUI's parallel image conversions keep their semaphore on the
// calling thread's stack, so a pool thread held up between the two writes
// (a busy machine) corrupts the GUI thread's stack, most visibly a later
// frame's stack protector canary ("stack smashing detected").
//
// Invariant: release(n) writes the semaphore once, with the atomic add that
// hands the n tokens out; waking the waiters afterwards only names its
// address to the kernel, whose wake operation ORs 0 into the waiters' word
// and so leaves any value there as it was. The wake-all bit a multi-token
// waiter set stays set; it only makes later releases wake (Qt's acquire
// reads the tokens from the low word and ignores it).
//
// Callers: every QSemaphore::release that goes through the dynamic loader:
// Qt GUI's image conversions and colour transforms (QImage::convertToFormat,
// QPixmap::fromImage, painting a picture of another format), our own code
// and tests. Not Qt Core's calls to its own copy, which it binds to itself:
// the caller's semaphore of a Qt::BlockingQueuedConnection is released by
// Qt's release, so a wait for another thread's answer keeps what the answer
// writes on the heap instead (ZorLocalStorage::save()).
// tests: libs/utils/tests/test_zorsemaphorerelease.cpp.

// Whether QSemaphore::release, as the dynamic loader resolves it for Qt's
// libraries, is this copy.
bool zorSemaphoreReleaseIsOurs();
