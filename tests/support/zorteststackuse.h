#pragma once

// Runs work on a thread of its own whose stack was painted first, and tells
// the deepest the work reached into it and the processor time it took: a
// consumer's own stack and time, whatever else the machine runs. A part of
// the work left out of the measure (setting up its input) runs first and
// gives its depth back before `measured` begins.
//
// Callers: app/tablerec/workbook/tests (test_workbook_formula_bounds).

#include <pthread.h>
#include <sys/mman.h>
#include <time.h>

#include <cstring>
#include <functional>

namespace ZorTestStackUse {

struct Use
{
    size_t stackBytes = 0; // the deepest `measured` went below where it began
    double cpuSeconds = 0; // the processor time of `measured` alone
    bool ran = false;
};

namespace detail {

constexpr unsigned char kPaint = 0xA5;

struct Job
{
    std::function<void()> prepare;
    std::function<void()> measured;
    unsigned char *low = nullptr; // the lowest usable byte of the stack
    Use use;
};

inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Paints the stack below this frame, leaving a margin for the calls below.
__attribute__((noinline)) inline unsigned char *paintBelowHere(unsigned char *low)
{
    unsigned char here = 0;
    unsigned char *top = &here - 4096;
    std::memset(low, kPaint, size_t(top - low));
    return top;
}

inline void *run(void *argument)
{
    auto *job = static_cast<Job *>(argument);
    if (job->prepare)
        job->prepare();
    unsigned char *start = paintBelowHere(job->low);
    const double before = threadSeconds();
    job->measured();
    job->use.cpuSeconds = threadSeconds() - before;
    unsigned char *deepest = job->low;
    while (deepest < start && *deepest == kPaint)
        ++deepest;
    job->use.stackBytes = size_t(start - deepest);
    job->use.ran = true;
    return nullptr;
}

} // namespace detail

// `stackBytes` of stack above a guard page: work that goes deeper ends the
// test program, as it would end the program it comes from.
inline Use measure(size_t stackBytes, const std::function<void()> &prepare, const std::function<void()> &measured)
{
    const size_t page = 4096;
    const size_t size = stackBytes + page;
    void *memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
        return Use();
    mprotect(memory, page, PROT_NONE);
    detail::Job job;
    job.prepare = prepare;
    job.measured = measured;
    job.low = static_cast<unsigned char *>(memory) + page;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, job.low, stackBytes);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, &detail::run, &job) == 0)
        pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    munmap(memory, size);
    return job.use;
}

} // namespace ZorTestStackUse
